#pragma once
#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

#include <utility>

#include "UniqueHandle.h"

// Move-only owners for COM interface pointers, BSTRs and VARIANTs: each
// releases what it holds exactly once, when reset, reassigned or destroyed.

template <class Interface>
class ComPtr {
public:
    ComPtr() noexcept = default;
    // Takes over a reference the caller already owns.
    explicit ComPtr(Interface* owned) noexcept : m_pointer(owned) {}
    ComPtr(ComPtr&& other) noexcept : m_pointer(other.release()) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() { reset(); }

    // Adds a reference of its own to a borrowed pointer.
    static ComPtr Borrow(Interface* borrowed) noexcept
    {
        if (borrowed)
            borrowed->AddRef();
        return ComPtr(borrowed);
    }

    Interface* get() const noexcept { return m_pointer; }
    Interface* operator->() const noexcept { return m_pointer; }
    explicit operator bool() const noexcept { return m_pointer != nullptr; }

    Interface* release() noexcept { return std::exchange(m_pointer, nullptr); }
    void reset(Interface* owned = nullptr) noexcept
    {
        if (Interface* old = std::exchange(m_pointer, owned))
            old->Release();
    }
    // For out parameters: empties the owner first.
    Interface** put() noexcept
    {
        reset();
        return &m_pointer;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

    // A new reference for an out parameter.
    Interface* copy() const noexcept
    {
        if (m_pointer)
            m_pointer->AddRef();
        return m_pointer;
    }

    template <class Other>
    ComPtr<Other> query(REFIID iid) const noexcept
    {
        ComPtr<Other> result;
        if (m_pointer)
            m_pointer->QueryInterface(iid, result.put_void());
        return result;
    }

private:
    Interface* m_pointer = nullptr;
};

namespace detail {
inline void FreeBstr(BSTR text) noexcept
{
    SysFreeString(text);
}
}  // namespace detail

using UniqueBstr = UniqueHandle<BSTR, detail::FreeBstr>;

class UniqueVariant {
public:
    UniqueVariant() noexcept { VariantInit(&m_value); }
    UniqueVariant(UniqueVariant&& other) noexcept : m_value(other.release()) {}
    UniqueVariant& operator=(UniqueVariant&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_value = other.release();
        }
        return *this;
    }
    UniqueVariant(const UniqueVariant&) = delete;
    UniqueVariant& operator=(const UniqueVariant&) = delete;
    ~UniqueVariant() { reset(); }

    VARIANT* get() noexcept { return &m_value; }
    const VARIANT* get() const noexcept { return &m_value; }
    // For out parameters: cleared first.
    VARIANT* put() noexcept
    {
        reset();
        return &m_value;
    }
    // Hands the value over, leaving VT_EMPTY.
    VARIANT release() noexcept
    {
        VARIANT value = m_value;
        VariantInit(&m_value);
        return value;
    }
    void reset() noexcept
    {
        VariantClear(&m_value);
        VariantInit(&m_value);
    }

private:
    VARIANT m_value;
};

namespace detail {
inline void FreeTaskMem(void* block) noexcept
{
    CoTaskMemFree(block);
}
}  // namespace detail

// Memory from the COM task allocator, as out parameters hand it to callers.
using UniqueCoTaskMem = UniqueHandle<void*, detail::FreeTaskMem>;
