// First selections in a user's profile on many threads at once: each one
// selects without a box. A selection opens the user's default key container
// and makes it when it is missing, so each round begins by deleting it. The
// suite runs this program in a profile of its own.
#include "BoxWatcher.h"
#include "KernelHandle.h"
#include "KeyContainers.h"
#include "StartingLine.h"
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

struct Selection {
    const StartingLine* line = nullptr;
    bool selected = false;
    std::vector<ShownBox> boxes;
};

DWORD WINAPI SelectOnThisThread(LPVOID parameter)
{
    auto& selection = *static_cast<Selection*>(parameter);
    CXmlSigner signer;
    BoxWatcher boxes;
    ReleaseSemaphore(selection.line->Ready(), 1, nullptr);
    WaitForSingleObject(selection.line->Start(), INFINITE);
    selection.selected = signer.SelectCertificateByThumbprint(Rsa1024Certificate().thumbprint);
    selection.boxes = boxes.Boxes();
    return 0;
}

TEST(ConcurrentSelection, FirstSelectionsOnManyThreadsAtOnceEachSucceedWithoutABox)
{
    ASSERT_NO_THROW(InstallTestCertificates());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        DeleteKeyContainer(nullptr, PROV_RSA_FULL);
        ASSERT_FALSE(KeyContainerExists(nullptr, PROV_RSA_FULL));

        StartingLine line(kThreads);
        ASSERT_TRUE(line.IsOpen());
        std::vector<Selection> selections(kThreads);
        std::vector<UniqueKernelHandle> threads;
        for (Selection& selection : selections) {
            selection.line = &line;
            threads.emplace_back(CreateThread(nullptr, 0, SelectOnThisThread, &selection, 0, nullptr));
            ASSERT_TRUE(threads.back()) << GetLastError();
        }
        ASSERT_TRUE(line.StartWhenAllReady(kTimeoutMs));
        ASSERT_TRUE(WaitForAll(threads, kTimeoutMs));
        for (int i = 0; i < kThreads; ++i) {
            EXPECT_TRUE(selections[i].selected) << "thread " << i;
            EXPECT_TRUE(selections[i].boxes.empty()) << "thread " << i << ": " << Describe(selections[i].boxes);
        }
        EXPECT_TRUE(KeyContainerExists(nullptr, PROV_RSA_FULL));
    }
}

}  // namespace
