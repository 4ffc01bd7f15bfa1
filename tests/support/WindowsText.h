#pragma once
#include <windows.h>

#include <string>
#include <vector>

// A window's text; empty for no window.
std::wstring WindowText(HWND window);
std::wstring WindowClass(HWND window);
// The titles of the tabs of the window's tab control, first to last; none
// when it has no tab control.
std::vector<std::wstring> TabTitles(HWND window);
std::string ToUtf8(const std::wstring& text);
// Throws std::runtime_error for bytes that are not UTF-8.
std::wstring FromUtf8(const std::string& bytes);
