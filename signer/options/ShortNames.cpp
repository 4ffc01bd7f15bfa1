/*
 * Compares two short names for equality, folding only the letters A to Z.
 */
#include "ShortNames.h"

namespace {

wchar_t AsciiLower(wchar_t c) noexcept
{
    // Any other character, accented letters included, passes unchanged and must match exactly.
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

}  // namespace

bool SameShortName(std::wstring_view text, std::wstring_view name) noexcept
{
    if (text.size() != name.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (AsciiLower(text[i]) != AsciiLower(name[i]))
            return false;
    return true;
}
