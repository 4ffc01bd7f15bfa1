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

// 500 MB of UTF-16 text. The dispatch layer lends the host's string to the
// control, which parses it in place; the parser's buffer for the text, the
// document's copy of it and the signed text do not fit beside it in what is
// left of the address space.
constexpr UINT kCharacters = 250u * 1024 * 1024;

// Built in place, so that the test itself holds only one copy.
UniqueVariant HugeDocument()
{
    UniqueVariant value;
    BSTR text = SysAllocStringLen(nullptr, kCharacters);
    if (!text)
        return value;
    const wchar_t open[] = L"<r>";
    const wchar_t close[] = L"</r>";
    // NOLINTBEGIN(bugprone-not-null-terminated-result): SysAllocStringLen put the terminator after kCharacters
    std::wmemcpy(text, open, 3);
    std::wmemset(text + 3, L'x', kCharacters - 7);
    std::wmemcpy(text + kCharacters - 4, close, 4);
    // NOLINTEND(bugprone-not-null-terminated-result)
    V_VT(value.get()) = VT_BSTR;
    V_BSTR(value.get()) = text;
    return value;
}

// Passed directly and by reference (as VBScript passes a variable), the
// text reaches Sign, which runs out of memory: FALSE, one box, the standard
// exception's text; the host goes on and the earlier results stay. With
// ShowErrors false the box is left out and LastError has its text.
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

    UniqueVariant huge = HugeDocument();
    ASSERT_EQ(V_VT(huge.get()), VT_BSTR) << "the test could not allocate its input";
    const VARIANT byReference = StringReference(huge);

    const VARIANT* const arguments[] = {huge.get(), &byReference};
    for (const VARIANT* argument : arguments) {
        const SignOutcome outcome = WatchedSign(control.get(), *argument);
        EXPECT_EQ(outcome.hr, S_OK);
        EXPECT_TRUE(RefusedWith(outcome, before, L"std::bad_alloc"));
        for (const ShownBox& box : outcome.boxes)
            std::printf("box: %s\n", Narrow(box.text).c_str());
    }
    // Unattended, the same failure shows no box; LastError has the box's text.
    ASSERT_EQ(PutProperty(control.get(), L"ShowErrors", *BoolValue(false).get()), S_OK);
    const SignOutcome quiet = WatchedSign(control.get(), *huge.get());
    EXPECT_EQ(quiet.hr, S_OK);
    EXPECT_FALSE(quiet.result);
    EXPECT_TRUE(quiet.boxes.empty());
    EXPECT_EQ(quiet.after, before);
    EXPECT_EQ(TextOf(*GetProperty(control.get(), L"LastError").result.get()), L"std::bad_alloc");
    ASSERT_EQ(PutProperty(control.get(), L"ShowErrors", *BoolValue(true).get()), S_OK);
    huge.reset();

    const SignOutcome after = WatchedSign(control.get(), std::wstring(L"<doc>after</doc>"));
    EXPECT_TRUE(KeptPromise(after, before));
    EXPECT_TRUE(after.result);
}

}  // namespace
