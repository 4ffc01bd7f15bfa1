#pragma once
#include <windows.h>

#include <string>

// A window's text; empty for no window.
std::wstring WindowText(HWND window);
std::wstring WindowClass(HWND window);
std::string ToUtf8(const std::wstring& text);
