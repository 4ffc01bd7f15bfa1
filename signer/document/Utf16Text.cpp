/*
 * Scans the code units once and stops at the first surrogate without its partner.
 */
#include "Utf16Text.h"

namespace {
bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
}  // namespace

bool HasOnlyPairedSurrogates(const char16_t* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (IsHighSurrogate(text[i])) {
            // The length is tested first, so nothing past the end is read.
            if (i + 1 == length || !IsLowSurrogate(text[i + 1]))
                return false;
            ++i;
        } else if (IsLowSurrogate(text[i])) {
            return false;
        }
    }
    return true;
}
