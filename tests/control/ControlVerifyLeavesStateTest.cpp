// Verify reads a document and reports on it; it changes nothing that Sign
// left (the three texts, SigningTime), nor which certificate is selected,
// whatever the checked document carries and however its check ends.
#include "ControlSigning.h"
#include "ControlTest.h"
#include "ControlVerifying.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ControlState {
    SignResults results;
    std::wstring signingTime;
    bool selected = false;
    bool operator==(const ControlState& other) const
    {
        return results == other.results && signingTime == other.signingTime && selected == other.selected;
    }
};

ControlState StateOf(IDispatch* control)
{
    const DispatchCall selected = GetProperty(control, L"IsCertificateSelected");
    return {ResultsOf(control), TextOf(*GetProperty(control, L"SigningTime").result.get()),
            V_VT(selected.result.get()) == VT_BOOL && V_BOOL(selected.result.get()) == VARIANT_TRUE};
}

// The base64 of the first X509Certificate in a text: whose certificate signed it.
std::wstring CertificateIn(const std::wstring& xml)
{
    const size_t start = xml.find(L"<X509Certificate>");
    const size_t end = xml.find(L"</X509Certificate>", start);
    return start == std::wstring::npos || end == std::wstring::npos ? std::wstring() : xml.substr(start, end - start);
}

class ControlVerifyLeavesState : public SigningControlTest {
protected:
    void SetUp() override
    {
        SigningControlTest::SetUp();
        if (HasFatalFailure())
            return;
        // Another signer's XAdES document, made a second before the test's own so that their SigningTimes differ.
        const ComPtr<IDispatch> other = m_module.CreateControl();
        ASSERT_TRUE(other);
        ASSERT_TRUE(SelectCertificate(other.get(), Rsa4096Certificate()));
        ASSERT_EQ(PutProperty(other.get(), L"SignatureFormat", *StringValue(L"XAdES-BES").get()), S_OK);
        ASSERT_TRUE(SignText(other.get(), L"<other>document</other>"));
        m_others = ResultsOf(other.get()).signedXml;
        m_othersTime = TextOf(*GetProperty(other.get(), L"SigningTime").result.get());
        Sleep(1100);
        ASSERT_EQ(PutProperty(m_control.get(), L"VerifyTrust", *BoolValue(false).get()), S_OK);
        ASSERT_EQ(PutProperty(m_control.get(), L"ShowErrors", *BoolValue(false).get()), S_OK);
    }

    // The other signer's document, and a copy with one signed character changed.
    void VerifyBoth()
    {
        const VerifyOutcome valid = WatchedVerify(m_control.get(), m_others, 20000);
        EXPECT_TRUE(valid.result) << testing::PrintToString(valid.lastError);
        EXPECT_EQ(TextOf(*GetProperty(m_control.get(), L"SignerThumbprint").result.get()),
                  Rsa4096Certificate().thumbprint);
        std::wstring tampered = m_others;
        tampered.replace(tampered.find(L">document<"), 10, L">Document<");
        EXPECT_FALSE(WatchedVerify(m_control.get(), tampered, 20000).result);
    }

    std::wstring m_others;
    std::wstring m_othersTime;
};

TEST_F(ControlVerifyLeavesState, AfterASignTheResultsAndTheCertificateStay)
{
    ASSERT_TRUE(SelectCertificate(m_control.get(), Rsa2048Certificate()));
    ASSERT_EQ(PutProperty(m_control.get(), L"SignatureFormat", *StringValue(L"XAdES-BES").get()), S_OK);
    ASSERT_TRUE(SignText(m_control.get(), L"<mine>document</mine>"));
    const ControlState before = StateOf(m_control.get());
    ASSERT_FALSE(before.signingTime.empty());
    ASSERT_NE(before.signingTime, m_othersTime);
    ASSERT_TRUE(before.selected);

    VerifyBoth();
    EXPECT_EQ(StateOf(m_control.get()), before);

    // The next Sign is still by the selected certificate, not by the checked document's.
    ASSERT_TRUE(SignText(m_control.get(), L"<mine>again</mine>"));
    const std::wstring next = ResultsOf(m_control.get()).signedXml;
    EXPECT_FALSE(CertificateIn(next).empty());
    EXPECT_EQ(CertificateIn(next), CertificateIn(before.results.signedXml));
    EXPECT_NE(CertificateIn(next), CertificateIn(m_others));
}

// A document that carries a certificate does not select it.
TEST_F(ControlVerifyLeavesState, WithoutASelectionNoneIsTaken)
{
    const ControlState before = StateOf(m_control.get());
    ASSERT_FALSE(before.selected);

    VerifyBoth();
    EXPECT_EQ(StateOf(m_control.get()), before);

    EXPECT_FALSE(SignText(m_control.get(), L"<mine>document</mine>"));
    EXPECT_EQ(TextOf(*GetProperty(m_control.get(), L"LastError").result.get()),
              L"You must select valid certificate before signing!");
}

}  // namespace
