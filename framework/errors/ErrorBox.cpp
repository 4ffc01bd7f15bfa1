#include "ErrorBox.h"

#include "ModuleInstance.h"

#include <cwchar>

int AfxMessageBox(const wchar_t* text, UINT type) noexcept
{
    if ((type & MB_ICONMASK) == 0 && (type & MB_TYPEMASK) == MB_OK)
        type |= MB_ICONEXCLAMATION;
    wchar_t title[MAX_PATH];
    AfxGetAppTitle(title, MAX_PATH);
    return MessageBoxW(GetActiveWindow(), text ? text : L"", title, type);
}

std::wstring WithErrorCode(const wchar_t* prefix, DWORD code)
{
    wchar_t hex[16];
    swprintf(hex, 16, L"0x%X", static_cast<unsigned>(code));
    return std::wstring(prefix) + hex;
}
