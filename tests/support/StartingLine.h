#pragma once
#include "KernelHandle.h"

#include <string>
#include <vector>

// Many threads or processes that are to take one step at the same moment:
// each runner signals Ready() and waits for Start(), which is set once all
// of them are ready. With a name, the two objects are named for runners in
// other processes to open (ReadyName(), StartName()).
class StartingLine {
public:
    explicit StartingLine(int runners, const std::wstring& name = L"");

    bool IsOpen() const { return m_ready && m_start; }
    HANDLE Ready() const { return m_ready.get(); }
    HANDLE Start() const { return m_start.get(); }
    const std::wstring& ReadyName() const { return m_readyName; }
    const std::wstring& StartName() const { return m_startName; }

    // False when not every runner was ready in time; then none is started.
    bool StartWhenAllReady(DWORD timeoutMs);

private:
    int m_runners;
    std::wstring m_readyName;
    std::wstring m_startName;
    UniqueKernelHandle m_ready;
    UniqueKernelHandle m_start;
};

// Waits until every thread or process has ended; false on the time-out.
bool WaitForAll(const std::vector<UniqueKernelHandle>& handles, DWORD timeoutMs);
