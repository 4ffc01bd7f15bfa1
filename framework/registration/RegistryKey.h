#pragma once
#include <windows.h>

#include "UniqueHandle.h"

namespace detail {
// The predefined roots (HKEY_CLASSES_ROOT and its kind) are process-wide:
// held, never closed.
inline void CloseRegKey(HKEY key) noexcept
{
    if (reinterpret_cast<ULONG_PTR>(key) < reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT))
        RegCloseKey(key);
}
}  // namespace detail

using UniqueRegKey = UniqueHandle<HKEY, detail::CloseRegKey>;

// Small registry operations on top of the owner; each reports success as bool.
namespace registry {

// Creates (or opens) parent\subKey for writing.
UniqueRegKey CreateKey(HKEY parent, const wchar_t* subKey) noexcept;
// Writes a REG_SZ value; a null name is the key's default value.
bool SetString(HKEY key, const wchar_t* name, const wchar_t* data) noexcept;
// Creates parent\subKey and sets its default value.
bool SetKeyDefault(HKEY parent, const wchar_t* subKey, const wchar_t* data) noexcept;
bool KeyExists(HKEY parent, const wchar_t* subKey) noexcept;
// Removes parent\subKey with everything below it; an absent key counts as removed.
bool DeleteTree(HKEY parent, const wchar_t* subKey) noexcept;

}  // namespace registry
