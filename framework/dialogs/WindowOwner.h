#pragma once
#include <windows.h>

#include "UniqueHandle.h"

namespace detail {
inline void DestroyOwnedWindow(HWND window) noexcept
{
    DestroyWindow(window);
}
}  // namespace detail

// Owns one window: destroys it exactly once, when reset or destroyed.
using UniqueWindow = UniqueHandle<HWND, detail::DestroyOwnedWindow>;
