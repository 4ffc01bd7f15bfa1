#pragma once
#include <windows.h>

#include <string>

// The module's message box: modal, titled with the application title and
// owned by the calling thread's active window. An OK box that asks for no
// icon gets the warning icon, as the framework's boxes always have.
int AfxMessageBox(const wchar_t* text, UINT type = MB_OK) noexcept;

// "<prefix>0x<code>" with the code in upper-case hexadecimal, no leading zeros.
std::wstring WithErrorCode(const wchar_t* prefix, DWORD code);
