/*
 * Reads text out of Win32 windows and converts strings between UTF-16 and UTF-8, holding no state
 * between calls.
 */
#include "WindowsText.h"

#include <commctrl.h>

#include <stdexcept>

std::wstring WindowText(HWND window)
{
    if (!window)
        return {};
    // The extra character leaves room for the terminator: a four-letter title gets a buffer of 5,
    // and the resize to the copied count, 4, drops the null again.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring WindowClass(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::vector<std::wstring> TabTitles(HWND window)
{
    std::vector<std::wstring> titles;
    // Searches direct children only, so a tab control nested deeper yields no titles.
    const HWND tabs = FindWindowExW(window, nullptr, WC_TABCONTROLW, nullptr);
    const int count = tabs ? static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[128] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 128;
        // The item carries pointers into this process, so the window must belong to it.
        SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        titles.emplace_back(text);
    }
    return titles;
}

std::string ToUtf8(const std::wstring& text)
{
    // An empty text returns early because the conversion call treats a length of 0 as an error.
    if (text.empty())
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::wstring FromUtf8(const std::string& bytes)
{
    if (bytes.empty())
        return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    // Empty input has already returned, so 0 here means that the conversion failed.
    if (size == 0)
        throw std::runtime_error("a text that is not valid UTF-8");
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    return text;
}
