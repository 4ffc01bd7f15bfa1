#pragma once
#include <windows.h>

// The module this code is linked into: the DLL when the loader attached it,
// otherwise the process's executable (a test program that links the code).
HINSTANCE AfxGetInstanceHandle() noexcept;
void AfxSetInstanceHandle(HINSTANCE instance) noexcept;

// The application title: the module's file name without its extension.
// Written into a caller buffer so that error reporting never allocates.
void AfxGetAppTitle(wchar_t* title, size_t capacity) noexcept;
