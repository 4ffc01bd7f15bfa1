#pragma once
#include <windows.h>

#include "UniqueHandle.h"

namespace detail {
inline void CloseKernelHandle(HANDLE handle) noexcept
{
    CloseHandle(handle);
}
}  // namespace detail

// A kernel object: mutex, event, semaphore, process or thread. The calls
// that make these answer NULL on failure.
using UniqueKernelHandle = UniqueHandle<HANDLE, detail::CloseKernelHandle>;
