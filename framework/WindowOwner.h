/*
 * A move-only owner of a window handle, in which moving, resetting and destruction all go through
 * reset. DestroyWindow works only on the thread that created the window, so the owner must be
 * reset or destroyed there.
 */
#pragma once
#include <windows.h>

#include <utility>

// Owns one window: destroys it exactly once, when reset or destroyed.
class UniqueWindow {
public:
    UniqueWindow() noexcept = default;
    explicit UniqueWindow(HWND owned) noexcept : m_window(owned) {}
    UniqueWindow(UniqueWindow&& other) noexcept : m_window(std::exchange(other.m_window, nullptr)) {}
    UniqueWindow& operator=(UniqueWindow&& other) noexcept
    {
        reset(std::exchange(other.m_window, nullptr));
        return *this;
    }
    UniqueWindow(const UniqueWindow&) = delete;
    UniqueWindow& operator=(const UniqueWindow&) = delete;
    ~UniqueWindow() { reset(); }

    HWND get() const noexcept { return m_window; }
    explicit operator bool() const noexcept { return m_window != nullptr; }
    void reset(HWND owned = nullptr) noexcept
    {
        // The member is replaced before DestroyWindow, which sends messages synchronously: a
        // window procedure that reaches this owner again finds the new handle, not the dying one.
        if (HWND old = std::exchange(m_window, owned))
            DestroyWindow(old);
    }

private:
    HWND m_window = nullptr;
};
