#pragma once
#include <windows.h>

#include <utility>

// A move-only owner of one open registry key. The predefined roots
// (HKEY_CLASSES_ROOT and its kind) are process-wide, so they are held but
// never closed.
class UniqueRegKey {
public:
    UniqueRegKey() noexcept = default;
    explicit UniqueRegKey(HKEY key) noexcept : m_key(key) {}
    UniqueRegKey(UniqueRegKey&& other) noexcept : m_key(other.release()) {}
    UniqueRegKey& operator=(UniqueRegKey&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    UniqueRegKey(const UniqueRegKey&) = delete;
    UniqueRegKey& operator=(const UniqueRegKey&) = delete;
    ~UniqueRegKey() { reset(); }

    HKEY get() const noexcept { return m_key; }
    HKEY* put() noexcept
    {
        reset();
        return &m_key;
    }
    explicit operator bool() const noexcept { return m_key != nullptr; }

    HKEY release() noexcept { return std::exchange(m_key, nullptr); }
    void reset(HKEY key = nullptr) noexcept
    {
        if (HKEY old = std::exchange(m_key, key); old && !IsPredefined(old))
            RegCloseKey(old);
    }

private:
    static bool IsPredefined(HKEY key) noexcept
    {
        return reinterpret_cast<ULONG_PTR>(key) >= reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT);
    }

    HKEY m_key = nullptr;
};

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
