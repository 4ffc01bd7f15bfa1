/*
 * Holds runners at a common start with a semaphore that counts those ready and an event that
 * releases them. StartWhenAllReady takes one count for each runner before it sets the event.
 */
#include "StartingLine.h"

namespace {

const wchar_t* NameOrNull(const std::wstring& name)
{
    return name.empty() ? nullptr : name.c_str();
}

}  // namespace

// The event is manual-reset, so one SetEvent releases all waiting runners and also lets through
// one that begins to wait later.
StartingLine::StartingLine(int runners, const std::wstring& name)
    : m_runners(runners),
      m_readyName(name.empty() ? L"" : name + L".Ready"),
      m_startName(name.empty() ? L"" : name + L".Start"),
      m_ready(CreateSemaphoreW(nullptr, 0, runners, NameOrNull(m_readyName))),
      m_start(CreateEventW(nullptr, TRUE, FALSE, NameOrNull(m_startName)))
{
}

bool StartingLine::StartWhenAllReady(DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (int i = 0; i < m_runners; ++i) {
        const ULONGLONG now = GetTickCount64();
        // All waits share one deadline: of 5000 ms, a first runner ready after 2000 leaves 3000
        // for the others. Testing the deadline first keeps the unsigned subtraction from wrapping.
        if (now >= deadline || WaitForSingleObject(m_ready.get(), static_cast<DWORD>(deadline - now)) != WAIT_OBJECT_0)
            return false;
    }
    return SetEvent(m_start.get());
}

bool WaitForAll(const std::vector<UniqueKernelHandle>& handles, DWORD timeoutMs)
{
    std::vector<HANDLE> waitable;
    waitable.reserve(handles.size());
    for (const UniqueKernelHandle& handle : handles)
        waitable.push_back(handle.get());
    // WaitForMultipleObjects takes 1 to 64 handles; outside that range it fails, and the answer is
    // false as on a time-out.
    return WaitForMultipleObjects(static_cast<DWORD>(waitable.size()), waitable.data(), TRUE, timeoutMs) ==
           WAIT_OBJECT_0;
}
