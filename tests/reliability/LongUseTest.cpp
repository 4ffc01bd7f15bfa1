// Many calls in one process, as a page left open all day makes them: memory
// and handles level off after a warm-up. The bounds catch a leak per step
// (one handle, or a couple of hundred bytes, per step adds up past them), not
// noise.
//
// Wine keeps some handles for good, and no bytes (PlatformResidueTest shows
// each with the bare calls): one registry key for every acquisition of a key
// container, after CryptReleaseContext too, and the spooler's mutex for every
// load of winspool.drv, which the module's certificate dialog library brings
// in. Each test allows exactly the handles its steps make Wine keep and
// nothing more: one for a Sign, one for a selection, and for a load of the
// module one for the key store that the XML-security library opens as it
// starts and one for the spooler. The module's statically linked C++ runtime
// keeps nothing (PlatformResidueTest shows it with a DLL that links only that
// runtime).
#include "ControlModule.h"
#include "ControlSigning.h"
#include "ProcessFigures.h"
#include "SignOutcome.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr SIZE_T kPrivateBytesGrowth = 3 * 1024 * 1024;
// Heap bytes are counted to the byte: the slack covers a table of the
// system's libraries that grows once, not a few bytes per call.
constexpr SIZE_T kHeapBytesGrowth = 32 * 1024;
constexpr DWORD kHandleGrowth = 16;

// A 1 KB document.
std::wstring SmallDocument()
{
    std::wstring xml = L"<order xmlns=\"urn:quillforge:test\" id=\"17\">";
    while (xml.size() < 1000)
        xml += L"<line item=\"" + std::to_wstring(xml.size()) + L"\">text &amp; more</line>";
    return xml + L"</order>";
}

// Runs `step` `count` times; measures after `warmUp` steps and at the end,
// printing figures every `every` steps. Each step may keep the handles that
// Wine keeps for it (see above).
void ExpectLevelOff(const char* what, int count, int warmUp, int every, DWORD handlesKeptPerStep,
                    const std::function<void(int)>& step)
{
    const DWORD steps = static_cast<DWORD>(count - warmUp);
    ProcessFigures start;
    for (int i = 0; i < count; ++i) {
        step(i);
        if (::testing::Test::HasFatalFailure())
            return;
        if (i + 1 == warmUp)
            start = CurrentFigures();
        if ((i + 1) % every == 0)
            PrintFigures(what, i + 1, CurrentFigures());
    }
    const ProcessFigures end = CurrentFigures();
    EXPECT_LE(end.privateBytes, start.privateBytes + kPrivateBytesGrowth)
        << what << ": from " << start.privateBytes << " to " << end.privateBytes << " bytes";
    EXPECT_LE(end.heapBytes, start.heapBytes + kHeapBytesGrowth)
        << what << ": from " << start.heapBytes << " to " << end.heapBytes << " bytes in the heaps";
    EXPECT_LE(end.handles, start.handles + kHandleGrowth + handlesKeptPerStep * steps)
        << what << ": from " << start.handles << " to " << end.handles << " handles";
}

class LongUse : public ::testing::Test {
protected:
    void SetUp() override { InstallTestCertificates(); }
    OleSession m_ole;
};

TEST_F(LongUse, TenThousandSignCalls)
{
    ControlModule module;
    ASSERT_TRUE(module.Loaded());
    const ComPtr<IDispatch> control = module.CreateControl();
    ASSERT_TRUE(SelectCertificate(control.get(), Rsa1024Certificate()));
    const std::wstring xml = SmallDocument();
    ASSERT_TRUE(SignText(control.get(), xml.c_str()));
    const SignResults first = ResultsOf(control.get());
    ASSERT_TRUE(IsWellFormed(first.signedXml));
    ExpectLevelOff("sign", 10000, 1000, 1000, 1, [&](int) { ASSERT_TRUE(SignText(control.get(), xml.c_str())); });
    // The same document and key give the same signature every time.
    EXPECT_EQ(ResultsOf(control.get()), first);
}

TEST_F(LongUse, ThousandSelectAndSignCycles)
{
    ControlModule module;
    ASSERT_TRUE(module.Loaded());
    const ComPtr<IDispatch> control = module.CreateControl();
    const std::wstring xml = SmallDocument();
    const TestCertificate* certificates[] = {&Rsa1024Certificate(), &Rsa2048Certificate()};
    ExpectLevelOff("select and sign", 1000, 100, 100, 2, [&](int i) {
        ASSERT_TRUE(SelectCertificate(control.get(), *certificates[i % 2]));
        ASSERT_TRUE(SignText(control.get(), xml.c_str()));
    });
}

// Each cycle loads the module, makes and signs with a control, releases it
// and frees the module, as a browser does on leaving and reopening a page.
// Wine keeps the key store's and the spooler's handles of the load besides
// those of the selection and the Sign.
TEST_F(LongUse, TwoHundredLoadAndUnloadCycles)
{
    const std::wstring xml = SmallDocument();
    ExpectLevelOff("load and unload", 200, 20, 20, 4, [&](int) {
        ControlModule module;
        ASSERT_TRUE(module.Loaded());
        {
            const ComPtr<IDispatch> control = module.CreateControl();
            ASSERT_TRUE(control);
            ASSERT_TRUE(SelectCertificate(control.get(), Rsa1024Certificate()));
            ASSERT_TRUE(SignText(control.get(), xml.c_str()));
        }
        ASSERT_EQ(module.CanUnloadNow(), S_OK);
    });
    EXPECT_EQ(GetModuleHandleW(L"QuillforgePennaLiteAX.dll"), nullptr);
}

}  // namespace
