// The first loads of the module in a user's profile, in many processes at
// the same moment: each one starts without a box. The XML-security library
// makes a key container of its own on its first start in a profile, so each
// round begins by deleting it. The suite runs this program in a profile of
// its own.
#include "KernelHandle.h"
#include "KeyContainers.h"
#include "ProgramDirectory.h"
#include "StartingLine.h"

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr wchar_t kLibraryKeyStore[] = L"ApacheXML-SecurityKeyStore";
constexpr int kProcesses = 12;
constexpr int kRounds = 15;
constexpr DWORD kReadyTimeoutMs = 60000;
constexpr DWORD kFinishTimeoutMs = 120000;

UniqueKernelHandle StartProbe(const std::wstring& readyName, const std::wstring& startName)
{
    std::wstring commandLine = L"\"" + ProgramDirectory() + L"module_load_probe.exe\" " + readyName + L" " + startName;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return UniqueKernelHandle();
    CloseHandle(process.hThread);
    return UniqueKernelHandle(process.hProcess);
}

TEST(ConcurrentStart, FirstLoadsInManyProcessesAtOnceEachStartWithoutABox)
{
    const std::wstring lineName = L"Local\\QuillforgeProbes." + std::to_wstring(GetCurrentProcessId());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        DeleteKeyContainer(kLibraryKeyStore, PROV_RSA_AES);
        ASSERT_FALSE(KeyContainerExists(kLibraryKeyStore, PROV_RSA_AES));

        StartingLine line(kProcesses, lineName);
        ASSERT_TRUE(line.IsOpen());
        std::vector<UniqueKernelHandle> probes;
        for (int i = 0; i < kProcesses; ++i) {
            probes.push_back(StartProbe(line.ReadyName(), line.StartName()));
            ASSERT_TRUE(probes.back()) << GetLastError();
        }
        ASSERT_TRUE(line.StartWhenAllReady(kReadyTimeoutMs));
        ASSERT_TRUE(WaitForAll(probes, kFinishTimeoutMs));
        for (int i = 0; i < kProcesses; ++i) {
            DWORD exitCode = 0;
            GetExitCodeProcess(probes[i].get(), &exitCode);
            EXPECT_EQ(exitCode, 0u) << "process " << i << " (1: not loaded, 2: a box)";
        }
        EXPECT_TRUE(KeyContainerExists(kLibraryKeyStore, PROV_RSA_AES));
    }
}

}  // namespace
