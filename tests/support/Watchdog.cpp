/*
 * A second thread waits on an event that the destructor sets; if the timeout passes first, it
 * names the guarded call on stderr and ends the process with code 3.
 */
#include "Watchdog.h"

#include <cstdio>
#include <utility>

// The thread starts last because it reads the other members.
Watchdog::Watchdog(DWORD timeoutMs, std::string what)
    : m_timeoutMs(timeoutMs),
      m_what(std::move(what)),
      m_returned(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_thread(CreateThread(nullptr, 0, Watch, this, 0, nullptr))
{
}

Watchdog::~Watchdog()
{
    SetEvent(m_returned.get());
    // Members must outlive the thread.
    WaitForSingleObject(m_thread.get(), INFINITE);
}

DWORD WINAPI Watchdog::Watch(void* self)
{
    const auto* watchdog = static_cast<const Watchdog*>(self);
    if (WaitForSingleObject(watchdog->m_returned.get(), watchdog->m_timeoutMs) == WAIT_OBJECT_0)
        return 0;
    fprintf(stderr, "FAILED: %s did not return within %lu ms\n", watchdog->m_what.c_str(),
            static_cast<unsigned long>(watchdog->m_timeoutMs));
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return 1;
}
