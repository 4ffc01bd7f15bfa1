// The first loads of the module in a user's profile, in many processes at
// the same moment: each one starts without a box. The XML-security library
// makes a key container of its own on its first start in a profile, so each
// round begins by deleting it. The suite runs this program in a profile of
// its own.
#include "KernelHandle.h"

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

bool LibraryKeyStoreExists()
{
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, kLibraryKeyStore, nullptr, PROV_RSA_AES, 0))
        return false;
    CryptReleaseContext(provider, 0);
    return true;
}

void DeleteLibraryKeyStore()
{
    HCRYPTPROV provider = 0;
    CryptAcquireContextW(&provider, kLibraryKeyStore, nullptr, PROV_RSA_AES, CRYPT_DELETEKEYSET);
}

std::wstring ProbePath()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text(path, length);
    return text.substr(0, text.find_last_of(L'\\') + 1) + L"module_load_probe.exe";
}

UniqueKernelHandle StartProbe(const std::wstring& readyName, const std::wstring& startName)
{
    std::wstring commandLine = L"\"" + ProbePath() + L"\" " + readyName + L" " + startName;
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
    const std::wstring tag = std::to_wstring(GetCurrentProcessId());
    const std::wstring readyName = L"Local\\QuillforgeProbeReady." + tag;
    const std::wstring startName = L"Local\\QuillforgeProbeStart." + tag;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        DeleteLibraryKeyStore();
        ASSERT_FALSE(LibraryKeyStoreExists());

        const UniqueKernelHandle ready(CreateSemaphoreW(nullptr, 0, kProcesses, readyName.c_str()));
        const UniqueKernelHandle start(CreateEventW(nullptr, TRUE, FALSE, startName.c_str()));
        ASSERT_TRUE(ready && start);
        std::vector<UniqueKernelHandle> probes;
        for (int i = 0; i < kProcesses; ++i) {
            probes.push_back(StartProbe(readyName, startName));
            ASSERT_TRUE(probes.back()) << GetLastError();
        }
        for (int i = 0; i < kProcesses; ++i)
            ASSERT_EQ(WaitForSingleObject(ready.get(), kReadyTimeoutMs), WAIT_OBJECT_0);
        SetEvent(start.get());

        std::vector<HANDLE> waitable;
        for (const UniqueKernelHandle& probe : probes)
            waitable.push_back(probe.get());
        ASSERT_EQ(WaitForMultipleObjects(kProcesses, waitable.data(), TRUE, kFinishTimeoutMs), WAIT_OBJECT_0);
        for (int i = 0; i < kProcesses; ++i) {
            DWORD exitCode = 0;
            GetExitCodeProcess(waitable[i], &exitCode);
            EXPECT_EQ(exitCode, 0u) << "process " << i << " (1: not loaded, 2: a box)";
        }
        EXPECT_TRUE(LibraryKeyStoreExists());
    }
}

}  // namespace
