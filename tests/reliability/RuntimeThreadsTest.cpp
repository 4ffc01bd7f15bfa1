// The module's C++ runtime on the module's own thread primitives: once-only
// calls and the guarded start of function-local statics keep the promises
// the language makes, shown through a DLL that links the same runtime.
#include "KernelHandle.h"
#include "StartingLine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using ProbeCall = int (*)();

class RuntimeThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_probe = LoadLibraryW(L"RuntimeProbe.dll");
        ASSERT_TRUE(m_probe);
    }
    void TearDown() override
    {
        if (m_probe)
            FreeLibrary(m_probe);
    }
    ProbeCall Call(const char* name) const
    {
        return reinterpret_cast<ProbeCall>(reinterpret_cast<void (*)()>(GetProcAddress(m_probe, name)));
    }

private:
    HMODULE m_probe = nullptr;
};

TEST_F(RuntimeThreads, AOnceOnlyCallThatThrowsRunsAgainNextTime)
{
    const ProbeCall runs = Call("RuntimeProbeRunsOfOnceAfterThrow");
    ASSERT_TRUE(runs);
    EXPECT_EQ(runs(), 2);
}

DWORD WINAPI CallProbe(LPVOID call)
{
    return static_cast<DWORD>(reinterpret_cast<ProbeCall>(call)());
}

// Eight threads ask for the static at once: one builds it while the others
// wait for it, and all see the one value.
TEST_F(RuntimeThreads, AStaticThatThreadsAskForAtOnceIsBuiltOnce)
{
    const ProbeCall builds = Call("RuntimeProbeSlowStaticBuilds");
    ASSERT_TRUE(builds);
    std::vector<UniqueKernelHandle> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back(CreateThread(nullptr, 0, CallProbe, reinterpret_cast<LPVOID>(builds), 0, nullptr));
        ASSERT_TRUE(threads.back());
    }
    ASSERT_TRUE(WaitForAll(threads, 60000));
    for (const UniqueKernelHandle& thread : threads) {
        DWORD seen = 0;
        GetExitCodeThread(thread.get(), &seen);
        EXPECT_EQ(seen, 1u);
    }
    EXPECT_EQ(builds(), 1);
}

}  // namespace
