// Failures inside Sign, called through IDispatch: the user sees one error box,
// the page gets VARIANT_FALSE and the results of the last good signing stay.
#include "BoxWatcher.h"
#include "ControlTest.h"
#include "ControlSigning.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row starts with a good signing and keeps its results, then switches to the row's
// certificate and calls Sign with the row's text, so a failure has something it could disturb.
// Both rows run on the fixture's one control, which is why the good certificate is selected again
// at the top of the loop.
class ControlSignFailure : public SigningControlTest {};

TEST_F(ControlSignFailure, ShowsOneErrorAndKeepsTheEarlierResults)
{
    const struct {
        const char* name;
        const TestCertificate& (*certificate)();
        const wchar_t* xml;
        const wchar_t* message;
        bool messageIsPrefix;  // an error code follows
    } cases[] = {
        {"not well-formed", Rsa2048Certificate, L"<doc><open></doc>", L"Error parsing XML document!", false},
        {"unusable private key", UnusableKeyCertificate, L"<doc>second</doc>",
         L"Can't acquire private key from certificate. Error code: 0x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoxWatcher boxes;
        ASSERT_TRUE(SelectCertificate(m_control.get(), Rsa2048Certificate()));
        ASSERT_TRUE(SignText(m_control.get(), L"<doc>first</doc>"));
        const SignResults before = ResultsOf(m_control.get());
        ASSERT_FALSE(before.signedXml.empty());
        ASSERT_TRUE(SelectCertificate(m_control.get(), c.certificate()));
        // Shows that the setup raised no box, so the one counted after the call comes from Sign
        // itself.
        ASSERT_TRUE(boxes.Boxes().empty());

        DispatchCall call = CallMethod(m_control.get(), L"Sign", {StringValue(c.xml).get()});
        ASSERT_EQ(call.hr, S_OK);
        ASSERT_EQ(V_VT(call.result.get()), VT_BOOL);
        EXPECT_EQ(V_BOOL(call.result.get()), VARIANT_FALSE);
        const auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].icon, static_cast<UINT>(MB_ICONERROR));
        EXPECT_EQ(shown[0].title, L"QuillforgePennaLiteAX");
        if (c.messageIsPrefix) {
            const std::wstring prefix = c.message;
            EXPECT_EQ(shown[0].text.rfind(prefix, 0), 0u) << std::string(shown[0].text.begin(), shown[0].text.end());
            EXPECT_GT(shown[0].text.size(), prefix.size());
            // The code differs between systems, so the test asks only that something follows the
            // prefix and that it is not a lone 0, which would report ERROR_SUCCESS as the reason
            // for a failure.
            EXPECT_NE(shown[0].text, prefix + L"0");
        } else {
            EXPECT_EQ(shown[0].text, c.message);
        }
        EXPECT_EQ(ResultsOf(m_control.get()), before);
    }
}

}  // namespace
