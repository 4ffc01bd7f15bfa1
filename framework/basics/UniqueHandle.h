#pragma once
#include <utility>

// Move-only owner of one platform handle: it releases the handle exactly
// once, when it is reset, reassigned or destroyed. One alias per handle kind;
// a kind with steps of its own (a store's certificates) derives from it.
template <class Handle, void (*Close)(Handle) noexcept>
class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Handle handle) noexcept : m_handle(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    Handle get() const noexcept { return m_handle; }
    explicit operator bool() const noexcept { return m_handle != Handle{}; }
    // For out parameters: what was held is released first.
    Handle* put() noexcept
    {
        reset();
        return &m_handle;
    }

    Handle release() noexcept { return std::exchange(m_handle, Handle{}); }
    void reset(Handle handle = Handle{}) noexcept
    {
        // The member is emptied before the close, so no path can close it twice.
        if (Handle old = std::exchange(m_handle, handle))
            Close(old);
    }

private:
    Handle m_handle{};
};
