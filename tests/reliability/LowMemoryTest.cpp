// A document too large for what a 32-bit host has left: the control fails
// with one box and FALSE, the host goes on, and the earlier results stay.
#include "ControlModule.h"
#include "ControlSigning.h"
#include "SignOutcome.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>

namespace {

// 240 MB of UTF-16 text: the dispatch layer's copy, the control's own copy
// and the parser's buffers each need as much again, past what is left of
// 2 GB of address space. (At 300 MB the dispatch layer's copy of the
// argument already fails; at 160 MB the libraries did not fail within
// minutes: signing time grows with the square of the text.)
constexpr UINT kCharacters = 120u * 1024 * 1024;
// 300 MB: the dispatch layer cannot copy it.
constexpr UINT kUncopyableCharacters = 150u * 1024 * 1024;

// Built in place, so that the test itself holds only one copy.
UniqueVariant HugeDocument(UINT characters = kCharacters)
{
    const UINT kCharacters = characters;
    UniqueVariant value;
    BSTR text = SysAllocStringLen(nullptr, kCharacters);
    if (!text)
        return value;
    const wchar_t open[] = L"<r>";
    const wchar_t close[] = L"</r>";
    std::wmemcpy(text, open, 3);
    std::wmemset(text + 3, L'x', kCharacters - 7);
    std::wmemcpy(text + kCharacters - 4, close, 4);
    V_VT(value.get()) = VT_BSTR;
    V_BSTR(value.get()) = text;
    return value;
}

TEST(LowMemory, TooLargeADocumentFailsWithOneBox)
{
    OleSession ole;
    InstallTestCertificates();
    ControlModule module;
    ASSERT_TRUE(module.Loaded());
    const ComPtr<IDispatch> control = module.CreateControl();
    ASSERT_TRUE(SelectCertificate(control.get(), Rsa2048Certificate()));
    ASSERT_TRUE(SignText(control.get(), L"<doc>before</doc>"));
    const SignResults before = ResultsOf(control.get());

    SignOutcome outcome;
    {
        const UniqueVariant huge = HugeDocument();
        ASSERT_EQ(V_VT(huge.get()), VT_BSTR) << "the test could not allocate its input";
        outcome = WatchedSign(control.get(), *huge.get());
    }
    EXPECT_FALSE(outcome.result);
    EXPECT_TRUE(KeptPromise(outcome, before));
    for (const ShownBox& box : outcome.boxes)
        std::printf("box: %s\n", Narrow(box.text).c_str());

    // The host goes on: the control still signs.
    const SignOutcome after = WatchedSign(control.get(), std::wstring(L"<doc>after</doc>"));
    EXPECT_TRUE(KeptPromise(after, before));
    EXPECT_TRUE(after.result);
}

// An argument that cannot even be copied never reaches Sign: the host hears
// of the lack of memory, not of a wrong type.
TEST(LowMemory, UncopyableArgumentIsOutOfMemory)
{
    OleSession ole;
    ControlModule module;
    ASSERT_TRUE(module.Loaded());
    const ComPtr<IDispatch> control = module.CreateControl();
    const UniqueVariant huge = HugeDocument(kUncopyableCharacters);
    ASSERT_EQ(V_VT(huge.get()), VT_BSTR) << "the test could not allocate its input";
    EXPECT_EQ(CallMethod(control.get(), L"Sign", {huge.get()}).hr, E_OUTOFMEMORY);
}

}  // namespace
