#pragma once
#include <windows.h>
#include <objbase.h>

// A GUID as the registry spells it: "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
struct GuidText {
    static constexpr int kLength = 39;  // braces, 32 digits, 4 hyphens and the terminator
    wchar_t text[kLength];
};

// False when the platform writes anything but the whole form.
inline bool GuidToText(REFGUID guid, GuidText& out) noexcept
{
    return StringFromGUID2(guid, out.text, GuidText::kLength) == GuidText::kLength;
}
