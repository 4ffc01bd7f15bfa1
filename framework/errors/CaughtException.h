#pragma once
#include <windows.h>

// Inside a catch block: the HRESULT that tells a COM caller about the
// exception being handled. Running out of memory (std::bad_alloc or the
// framework's CMemoryException) is E_OUTOFMEMORY, anything else E_FAIL. A
// framework exception is deleted: the caller's catch block cannot see it.
HRESULT ResultFromCaughtException() noexcept;
