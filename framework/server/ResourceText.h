#pragma once
#include <windows.h>
#include <objbase.h>

#include <string>

// A string resource of the module; empty where the module has none.
std::wstring AfxLoadString(UINT id);

// A copy in COM task memory, as out parameters hand text to the caller.
HRESULT AfxCopyToTaskMem(const std::wstring& text, LPOLESTR* copy) noexcept;
