#pragma once
#include <windows.h>
#include <oleauto.h>

#include <cstddef>

// A new BSTR of exactly length characters for the caller to free; raises the
// framework's out-of-memory exception where it cannot be allocated.
BSTR AfxAllocSysString(const wchar_t* text, size_t length);
