#include "Base64Text.h"

#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>
#include <cstring>

namespace {
template <class Char>
bool IsLineBreak(Char c)
{
    return c == '\r' || c == '\n';
}
}  // namespace

std::string Base64OnOneLine(const char* text, size_t length)
{
    std::string line(text, length);
    line.erase(std::remove_if(line.begin(), line.end(), IsLineBreak<char>), line.end());
    return line;
}

size_t Base64Capacity(size_t bytes)
{
    // The provider's own bound for one number: twice its length plus four.
    return bytes * 2 + 4;
}

void JoinBase64Lines(XERCES_CPP_NAMESPACE::DOMElement* element)
{
    const XMLCh* content = element->getTextContent();
    std::u16string line(content ? content : u"");
    line.erase(std::remove_if(line.begin(), line.end(), IsLineBreak<char16_t>), line.end());
    element->setTextContent(line.c_str());
}

namespace {
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(wchar_t c)
{
    const char* found = c > 0 && c < 0x80 ? strchr(kBase64Alphabet, static_cast<char>(c)) : nullptr;
    return found && *found ? static_cast<int>(found - kBase64Alphabet) : -1;
}
}  // namespace

std::string EncodeBase64(const unsigned char* bytes, size_t length)
{
    std::string text;
    text.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        const size_t left = length - i;
        const unsigned long group = (static_cast<unsigned long>(bytes[i]) << 16) |
                                    (left > 1 ? static_cast<unsigned long>(bytes[i + 1]) << 8 : 0) |
                                    (left > 2 ? bytes[i + 2] : 0);
        text += kBase64Alphabet[(group >> 18) & 63];
        text += kBase64Alphabet[(group >> 12) & 63];
        text += left > 1 ? kBase64Alphabet[(group >> 6) & 63] : '=';
        text += left > 2 ? kBase64Alphabet[group & 63] : '=';
    }
    return text;
}

bool DecodeBase64(std::wstring_view text, std::string& bytes)
{
    if (text.size() % 4 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const size_t padding = last ? (text[i + 3] == L'=') + (text[i + 2] == L'=' && text[i + 3] == L'=') : 0;
        unsigned long group = 0;
        for (size_t j = 0; j < 4 - padding; ++j) {
            const int value = Base64Value(text[i + j]);
            if (value < 0)
                return false;
            group = (group << 6) | static_cast<unsigned long>(value);
        }
        group <<= 6 * padding;
        bytes += static_cast<char>((group >> 16) & 0xFF);
        if (padding < 2)
            bytes += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1)
            bytes += static_cast<char>(group & 0xFF);
    }
    return true;
}
