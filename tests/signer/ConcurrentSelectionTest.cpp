// First selections in a user's profile on many threads at once: each one
// selects without a box. A selection opens the user's default key container
// and makes it when it is missing, so each round begins by deleting it. The
// suite runs this program in a profile of its own.
#include "BoxWatcher.h"
#include "KernelHandle.h"
#include "TestCertificates.h"
#include "XmlSigner.h"

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kThreads = 12;
constexpr int kRounds = 15;
constexpr DWORD kTimeoutMs = 60000;

bool DefaultContainerExists()
{
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, 0))
        return false;
    CryptReleaseContext(provider, 0);
    return true;
}

void DeleteDefaultContainer()
{
    HCRYPTPROV provider = 0;
    CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_DELETEKEYSET);
}

struct Selection {
    HANDLE ready = nullptr;
    HANDLE start = nullptr;
    bool selected = false;
    std::vector<ShownBox> boxes;
};

DWORD WINAPI SelectOnThisThread(LPVOID parameter)
{
    auto& selection = *static_cast<Selection*>(parameter);
    CXmlSigner signer;
    BoxWatcher boxes;
    ReleaseSemaphore(selection.ready, 1, nullptr);
    WaitForSingleObject(selection.start, INFINITE);
    selection.selected = signer.SelectCertificateByThumbprint(Rsa1024Certificate().thumbprint);
    selection.boxes = boxes.Boxes();
    return 0;
}

TEST(ConcurrentSelection, FirstSelectionsOnManyThreadsAtOnceEachSucceedWithoutABox)
{
    ASSERT_NO_THROW(InstallTestCertificates());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        DeleteDefaultContainer();
        ASSERT_FALSE(DefaultContainerExists());

        const UniqueKernelHandle ready(CreateSemaphoreW(nullptr, 0, kThreads, nullptr));
        const UniqueKernelHandle start(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ASSERT_TRUE(ready && start);
        std::vector<Selection> selections(kThreads);
        std::vector<UniqueKernelHandle> threads;
        for (Selection& selection : selections) {
            selection.ready = ready.get();
            selection.start = start.get();
            threads.emplace_back(CreateThread(nullptr, 0, SelectOnThisThread, &selection, 0, nullptr));
            ASSERT_TRUE(threads.back()) << GetLastError();
        }
        for (int i = 0; i < kThreads; ++i)
            ASSERT_EQ(WaitForSingleObject(ready.get(), kTimeoutMs), WAIT_OBJECT_0);
        SetEvent(start.get());

        std::vector<HANDLE> waitable;
        for (const UniqueKernelHandle& thread : threads)
            waitable.push_back(thread.get());
        ASSERT_EQ(WaitForMultipleObjects(kThreads, waitable.data(), TRUE, kTimeoutMs), WAIT_OBJECT_0);
        for (int i = 0; i < kThreads; ++i) {
            EXPECT_TRUE(selections[i].selected) << "thread " << i;
            EXPECT_TRUE(selections[i].boxes.empty()) << "thread " << i << ": " << Describe(selections[i].boxes);
        }
        EXPECT_TRUE(DefaultContainerExists());
    }
}

}  // namespace
