#include "RegistryKey.h"

#include <cwchar>

namespace registry {

UniqueRegKey CreateKey(HKEY parent, const wchar_t* subKey) noexcept
{
    UniqueRegKey key;
    if (RegCreateKeyExW(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        key.release();
    return key;
}

bool SetString(HKEY key, const wchar_t* name, const wchar_t* data) noexcept
{
    // NOLINTNEXTLINE(bugprone-misplaced-widening-cast): one width on 32-bit; a registry string is far below 4 GB
    const DWORD bytes = static_cast<DWORD>((wcslen(data) + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), bytes) == ERROR_SUCCESS;
}

bool SetKeyDefault(HKEY parent, const wchar_t* subKey, const wchar_t* data) noexcept
{
    const UniqueRegKey key = CreateKey(parent, subKey);
    return key && SetString(key.get(), nullptr, data);
}

bool KeyExists(HKEY parent, const wchar_t* subKey) noexcept
{
    UniqueRegKey key;
    if (RegOpenKeyExW(parent, subKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        key.release();
        return false;
    }
    return true;
}

bool DeleteTree(HKEY parent, const wchar_t* subKey) noexcept
{
    const LSTATUS status = RegDeleteTreeW(parent, subKey);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace registry
