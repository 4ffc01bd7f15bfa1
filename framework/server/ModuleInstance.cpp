#include "ModuleInstance.h"

#include <cwchar>

namespace {
HINSTANCE g_instance = nullptr;
}

HINSTANCE AfxGetInstanceHandle() noexcept
{
    return g_instance ? g_instance : GetModuleHandleW(nullptr);
}

void AfxSetInstanceHandle(HINSTANCE instance) noexcept
{
    g_instance = instance;
}

void AfxGetAppTitle(wchar_t* title, size_t capacity) noexcept
{
    if (capacity == 0)
        return;
    title[0] = L'\0';
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(AfxGetInstanceHandle(), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/')
            name = p + 1;
    size_t end = wcslen(name);
    if (const wchar_t* dot = wcsrchr(name, L'.'))
        end = static_cast<size_t>(dot - name);
    if (end >= capacity)
        end = capacity - 1;
    wmemcpy(title, name, end);
    title[end] = L'\0';
}
