/*
 * Reads the module's string resources and copies text into memory that the receiver frees with
 * CoTaskMemFree.
 */
#include "ResourceText.h"

#include "ModuleInstance.h"

#include <objbase.h>

#include <cstring>

std::wstring AfxLoadString(UINT id)
{
    // With no buffer, LoadStringW points into the resource itself.
    const wchar_t* text = nullptr;
    // Resource strings carry no guaranteed terminator, so the returned length bounds the copy.
    const int length = LoadStringW(AfxGetInstanceHandle(), id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

HRESULT AfxCopyToTaskMem(const std::wstring& text, LPOLESTR* copy) noexcept
{
    if (!copy)
        return E_POINTER;
    // One more character for the terminator: "abc" takes (3 + 1) * 2 = 8 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!*copy)
        return E_OUTOFMEMORY;
    std::memcpy(*copy, text.c_str(), bytes);
    return S_OK;
}
