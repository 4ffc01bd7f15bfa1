// Eight single-threaded apartments, each with its own control, signing at
// the same time: every result is the one that signing the same document
// alone gives (the signature of a document and key never varies), and every
// thread finishes.
#include "BoxWatcher.h"
#include "ControlModule.h"
#include "ControlSigning.h"
#include "OutputDirectory.h"
#include "SignOutcome.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kDocuments = 6;
constexpr int kRounds = 5;  // each thread signs every document this often
// Long enough for a slow machine; only a deadlock runs past it.
constexpr DWORD kJoinTimeoutMs = 5 * 60 * 1000;

std::wstring Document(int n)
{
    return L"<doc xmlns:p=\"urn:p\" n=\"" + std::to_wstring(n) + L"\"><p:item>" + std::wstring(50 * (n + 1), L'x') +
           L"</p:item></doc>";
}

struct Worker {
    int index = 0;
    const std::vector<SignResults>* expected = nullptr;
    int calls = 0;
    int mismatches = 0;
    int boxes = 0;
    bool started = false;
};

DWORD WINAPI SignInApartment(void* parameter)
{
    Worker& worker = *static_cast<Worker*>(parameter);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    {
        BoxWatcher boxes;
        ControlModule module;
        const ComPtr<IDispatch> control = module.CreateControl();
        worker.started = control && SelectCertificate(control.get(), Rsa1024Certificate());
        for (int round = 0; worker.started && round < kRounds; ++round) {
            for (int k = 0; k < kDocuments; ++k) {
                // Each thread walks the documents from its own starting point.
                const int n = (k + worker.index) % kDocuments;
                ++worker.calls;
                if (!SignText(control.get(), Document(n).c_str()) ||
                    !(ResultsOf(control.get()) == (*worker.expected)[n]))
                    ++worker.mismatches;
            }
        }
        worker.boxes = static_cast<int>(boxes.Boxes().size());
    }
    CoUninitialize();
    return 0;
}

TEST(ApartmentThreads, EightControlsSignAtTheSameTime)
{
    OleSession ole;
    InstallTestCertificates();
    ControlModule module;
    ASSERT_TRUE(module.Loaded());
    std::vector<SignResults> expected;
    {
        const ComPtr<IDispatch> control = module.CreateControl();
        ASSERT_TRUE(SelectCertificate(control.get(), Rsa1024Certificate()));
        const OutputDirectory output(RELIABILITY_SIGNED_OUTPUT_DIR);
        for (int n = 0; n < kDocuments; ++n) {
            ASSERT_TRUE(SignText(control.get(), Document(n).c_str()));
            expected.push_back(ResultsOf(control.get()));
            ASSERT_TRUE(IsWellFormed(expected.back().signedXml));
            output.Write(L"thread-document-" + std::to_wstring(n) + L".rsa1024.signed.xml", expected.back().signedXml);
        }
    }

    std::vector<Worker> workers(kThreads);
    std::vector<HANDLE> threads;
    for (int i = 0; i < kThreads; ++i) {
        workers[i].index = i;
        workers[i].expected = &expected;
        const HANDLE thread = CreateThread(nullptr, 0, SignInApartment, &workers[i], 0, nullptr);
        ASSERT_NE(thread, nullptr);
        threads.push_back(thread);
    }
    const DWORD waited = WaitForMultipleObjects(kThreads, threads.data(), TRUE, kJoinTimeoutMs);
    // A thread still running owns the workers: the process cannot go on safely.
    if (waited == WAIT_TIMEOUT) {
        ADD_FAILURE() << "signing threads did not finish: deadlock";
        std::fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    ASSERT_EQ(waited, WAIT_OBJECT_0);
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(i);
        DWORD code = 1;
        GetExitCodeThread(threads[i], &code);
        CloseHandle(threads[i]);
        EXPECT_EQ(code, 0u);
        EXPECT_TRUE(workers[i].started);
        EXPECT_EQ(workers[i].calls, kRounds * kDocuments);
        EXPECT_EQ(workers[i].mismatches, 0);
        EXPECT_EQ(workers[i].boxes, 0);
    }
}

}  // namespace
