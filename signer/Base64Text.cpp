/*
 * Converts between bytes and base64 through CryptoAPI and takes line breaks out of existing base64
 * text. Each conversion calls the platform twice, first for the size and then for the data; a
 * refusal of either call gives an empty result, not an exception.
 */
#include "Base64Text.h"

#include <wincrypt.h>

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
    // Only CR and LF go: QUJD, CR, LF, REVG becomes QUJDREVG, while a space would stay.
    line.erase(std::remove_if(line.begin(), line.end(), IsLineBreak<char>), line.end());
    return line;
}

size_t Base64Capacity(size_t bytes)
{
    // The provider's own bound for one number: twice its length plus four.
    return bytes * 2 + 4;
}

std::string Base64OfBytes(const BYTE* bytes, size_t length)
{
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    DWORD size = 0;
    if (!CryptBinaryToStringA(bytes, static_cast<DWORD>(length), flags, nullptr, &size))
        return {};
    std::string text(size, '\0');
    if (!CryptBinaryToStringA(bytes, static_cast<DWORD>(length), flags, text.data(), &size))
        return {};
    // The size first reported counts the terminating null, so the text is cut there: three bytes
    // ask for 5 characters and leave 4.
    text.resize(strnlen(text.data(), size));
    return Base64OnOneLine(text.data(), text.size());
}

std::vector<BYTE> BytesOfBase64(const char* text, size_t length)
{
    DWORD size = 0;
    const DWORD textLength = static_cast<DWORD>(length);
    if (!CryptStringToBinaryA(text, textLength, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr))
        return {};
    std::vector<BYTE> bytes(size);
    if (!CryptStringToBinaryA(text, textLength, CRYPT_STRING_BASE64, bytes.data(), &size, nullptr, nullptr))
        return {};
    bytes.resize(size);
    return bytes;
}

void JoinBase64Lines(XERCES_CPP_NAMESPACE::DOMElement* element)
{
    const XMLCh* content = element->getTextContent();
    // Null content counts as empty, since a string cannot be built from a null pointer.
    std::u16string line(content ? content : u"");
    line.erase(std::remove_if(line.begin(), line.end(), IsLineBreak<char16_t>), line.end());
    element->setTextContent(line.c_str());
}
