/*
 * Encodes through the XML-security library but decodes with a strict decoder of its own. Both
 * forms of DecodeSpacedBase64 go through DecodeWithoutSpace, which widens the text, drops XML
 * white space and hands the rest to DecodeBase64. Encoding needs the library's global crypto
 * provider to be set up beforehand.
 */
#include "Base64Text.h"

#include <xsec/enc/XSECCryptoBase64.hpp>
#include <xsec/enc/XSECCryptoProvider.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include <cstring>
#include <memory>
#include <type_traits>

namespace {
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(wchar_t c)
{
    // The range is tested before the narrowing cast: 0x0141 would otherwise be cut to 0x41 and
    // pass for the letter A.
    const char* found = c > 0 && c < 0x80 ? strchr(kBase64Alphabet, static_cast<char>(c)) : nullptr;
    return found && *found ? static_cast<int>(found - kBase64Alphabet) : -1;
}

bool IsXmlSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

template <class Char>
bool DecodeWithoutSpace(std::basic_string_view<Char> text, std::string& bytes)
{
    std::wstring packed;
    packed.reserve(text.size());
    for (const Char c : text) {
        // Bytes of a narrow text above 0x7F stay outside the alphabet.
        const auto wide = static_cast<wchar_t>(static_cast<std::make_unsigned_t<Char>>(c));
        if (!IsXmlSpace(wide))
            packed += wide;
    }
    return DecodeBase64(packed, bytes);
}
}  // namespace

std::string EncodeBase64(const unsigned char* bytes, size_t length)
{
    const std::unique_ptr<XSECCryptoBase64> base64(XSECPlatformUtils::g_cryptoProvider->base64());
    // Four characters for each three bytes begun, and four to spare: 5 bytes get 12 places, of
    // which the text fills 8. The final resize cuts the string to what was written.
    std::string text((length + 2) / 3 * 4 + 4, '\0');
    auto* out = reinterpret_cast<unsigned char*>(text.data());
    const auto room = static_cast<unsigned int>(text.size());
    base64->encodeInit();
    unsigned int written = base64->encode(bytes, static_cast<unsigned int>(length), out, room);
    written += base64->encodeFinish(out + written, room - written);
    text.resize(written);
    return text;
}

bool DecodeBase64(std::wstring_view text, std::string& bytes)
{
    // An empty text passes and gives no bytes. A bad length leaves the caller's bytes as they
    // were, while a bad character further down leaves the groups decoded before it.
    if (text.size() % 4 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding counts only at the end of the last group; an equals sign anywhere else reaches
        // Base64Value, gets -1 and fails the text.
        const size_t padding = last ? (text[i + 3] == L'=') + (text[i + 2] == L'=' && text[i + 3] == L'=') : 0;
        unsigned long group = 0;
        for (size_t j = 0; j < 4 - padding; ++j) {
            const int value = Base64Value(text[i + j]);
            if (value < 0)
                return false;
            group = (group << 6) | static_cast<unsigned long>(value);
        }
        // Fills the places of the padding with zero bits: AQ== reads 0 and 16, the group 16
        // becomes 0x010000, and the single byte 01 comes out.
        group <<= 6 * padding;
        bytes += static_cast<char>((group >> 16) & 0xFF);
        if (padding < 2)
            bytes += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1)
            bytes += static_cast<char>(group & 0xFF);
    }
    return true;
}

bool DecodeSpacedBase64(std::wstring_view text, std::string& bytes)
{
    return DecodeWithoutSpace(text, bytes);
}

bool DecodeSpacedBase64(std::string_view text, std::string& bytes)
{
    return DecodeWithoutSpace(text, bytes);
}
