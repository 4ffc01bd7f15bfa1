#pragma once
#include "KernelHandle.h"

#include <string>

// Fails the test program when the call it guards has not returned in time:
// a call that never returns would otherwise hold the whole run until ctest's
// own limit, and say nothing about which call it was. The bound is far above
// what the call needs on a slow machine; it catches hangs, not slowness.
class Watchdog {
public:
    Watchdog(DWORD timeoutMs, std::string what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static DWORD WINAPI Watch(void* self);

    DWORD m_timeoutMs;
    std::string m_what;
    UniqueKernelHandle m_returned;
    UniqueKernelHandle m_thread;
};
