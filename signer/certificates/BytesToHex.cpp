/*
 * Writes a byte's high nibble before its low one, so 0x3A gives 3A.
 */
#include "BytesToHex.h"

namespace {
// The value must be below 16; 10 plus 0x37 is 0x41, A.
wchar_t HexDigit(unsigned value)
{
    return static_cast<wchar_t>(value < 10 ? value + 0x30 : value + 0x37);
}
}  // namespace

std::wstring BytesToHex(const BYTE* data, DWORD length)
{
    std::wstring text;
    text.reserve(static_cast<size_t>(length) * 2);
    for (DWORD i = 0; i < length; ++i) {
        text.push_back(HexDigit(data[i] >> 4));
        text.push_back(HexDigit(data[i] & 0x0F));
    }
    return text;
}
