#include "DialogTemplate.h"

#include "ModuleInstance.h"

#include <cwchar>

namespace {

// What the size depends on: the size in dialog units and the font.
struct TemplateLayout {
    short cx = 0;
    short cy = 0;
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = FW_NORMAL;
    BYTE italic = 0;
    BYTE charset = DEFAULT_CHARSET;
    const wchar_t* face = nullptr;
};

// A sz_Or_Ord field: 0, 0xFFFF plus an ordinal, or a NUL-terminated string.
const WORD* SkipNameOrOrdinal(const WORD* field) noexcept
{
    if (*field == 0)
        return field + 1;
    if (*field == 0xFFFF)
        return field + 2;
    return field + wcslen(reinterpret_cast<const wchar_t*>(field)) + 1;
}

bool Parse(const BYTE* data, DWORD size, TemplateLayout& layout) noexcept
{
    if (size < sizeof(DLGTEMPLATE))
        return false;
    const auto* words = reinterpret_cast<const WORD*>(data);
    const bool extended = words[0] == 1 && words[1] == 0xFFFF;
    DWORD style;
    const WORD* cursor;
    if (extended) {
        // dlgVer, signature, helpID, exStyle, style, cDlgItems, x, y, cx, cy
        style = *reinterpret_cast<const DWORD*>(data + 12);
        layout.cx = *reinterpret_cast<const short*>(data + 22);
        layout.cy = *reinterpret_cast<const short*>(data + 24);
        cursor = reinterpret_cast<const WORD*>(data + 26);
    } else {
        const auto* header = reinterpret_cast<const DLGTEMPLATE*>(data);
        style = header->style;
        layout.cx = header->cx;
        layout.cy = header->cy;
        cursor = reinterpret_cast<const WORD*>(data + 18);
    }
    cursor = SkipNameOrOrdinal(cursor);                              // menu
    cursor = SkipNameOrOrdinal(cursor);                              // window class
    cursor += wcslen(reinterpret_cast<const wchar_t*>(cursor)) + 1;  // title
    if (!(style & DS_SETFONT))
        return true;
    layout.hasFont = true;
    layout.pointSize = *cursor++;
    if (extended) {
        layout.weight = *cursor++;
        const auto* bytes = reinterpret_cast<const BYTE*>(cursor);
        layout.italic = bytes[0];
        layout.charset = bytes[1];
        ++cursor;
    }
    layout.face = reinterpret_cast<const wchar_t*>(cursor);
    return true;
}

// The dialog manager's base units: the font's average character width and its height.
SIZE BaseUnits(const TemplateLayout& layout) noexcept
{
    const LONG units = GetDialogBaseUnits();
    SIZE base{LOWORD(units), HIWORD(units)};
    if (!layout.hasFont)
        return base;
    HDC screen = GetDC(nullptr);
    if (!screen)
        return base;
    const int height = -MulDiv(layout.pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
    HFONT font = CreateFontW(height, 0, 0, 0, layout.weight, layout.italic, FALSE, FALSE, layout.charset,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, layout.face);
    if (font) {
        HGDIOBJ previous = SelectObject(screen, font);
        TEXTMETRICW metrics;
        SIZE extent;
        static const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        if (GetTextMetricsW(screen, &metrics) && GetTextExtentPoint32W(screen, kAlphabet, 52, &extent))
            base = SIZE{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
        SelectObject(screen, previous);
        DeleteObject(font);
    }
    ReleaseDC(nullptr, screen);
    return base;
}

}  // namespace

bool AfxGetDialogTemplateSize(UINT templateId, SIZE& pixels) noexcept
{
    HINSTANCE instance = AfxGetInstanceHandle();
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(instance, found);
    const auto* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    TemplateLayout layout;
    if (!data || !Parse(data, SizeofResource(instance, found), layout))
        return false;
    const SIZE base = BaseUnits(layout);
    pixels.cx = MulDiv(layout.cx, base.cx, 4);
    pixels.cy = MulDiv(layout.cy, base.cy, 8);
    return true;
}
