// Selection by thumbprint: U+0020 and letter case are ignored, nothing else is.
#include "SignerTestSupport.h"

#include <gtest/gtest.h>

namespace {

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

// The byte pairs of the thumbprint joined by the separator.
std::wstring Joined(const std::wstring& thumbprint, const std::wstring& separator)
{
    std::wstring text;
    for (size_t i = 0; i < thumbprint.size(); i += 2)
        text += (i ? separator : L"") + thumbprint.substr(i, 2);
    return text;
}

struct ThumbprintCase {
    const char* name;
    // A plain function pointer, so the lambdas in the case lists must not capture anything.
    std::wstring (*make)(const std::wstring& thumbprint);
};

std::string CaseName(const testing::TestParamInfo<ThumbprintCase>& info)
{
    // The name becomes part of the test's name, so it must be unique within its list and contain
    // no spaces or punctuation.
    return info.param.name;
}

// Two fixtures, because a parameterized test runs with every case instantiated for its fixture,
// and the two groups expect opposite results.
class MatchingThumbprint : public testing::TestWithParam<ThumbprintCase> {};
class NonMatchingThumbprint : public testing::TestWithParam<ThumbprintCase> {};

TEST_P(MatchingThumbprint, SelectsTheCertificateWithoutABox)
{
    const TestCertificate& wanted = Rsa1024Certificate();
    CXmlSigner signer;
    const Watched selected = WatchedSelectByThumbprint(signer, GetParam().make(wanted.thumbprint));
    EXPECT_TRUE(selected.result);
    EXPECT_TRUE(selected.boxes.empty());
    // Fatal, because the signing below needs a selected certificate.
    ASSERT_TRUE(signer.IsCertificateSelected());

    // The held certificate is the one asked for: its certificate is what gets signed in.
    const Watched signedText = WatchedSign(signer, L"<r/>");
    ASSERT_TRUE(signedText.result);
    // IsCertificateSelected tells only that some certificate is held. Comparing the DER bytes
    // embedded in the signature shows which one it is.
    EXPECT_EQ(Base64Decode(ElementText(signer.GetSignature().str(), L"X509Certificate")), CertificateDer(wanted));
}

// The forms differ in spaces and letter case only. For a thumbprint of 40 digits, SpacesEverywhere
// puts two spaces into each of the 19 gaps and one at the end, 79 characters in all.
INSTANTIATE_TEST_SUITE_P(
    Forms, MatchingThumbprint,
    testing::Values(ThumbprintCase{"Exact", [](const std::wstring& t) { return t; }},
                    ThumbprintCase{"LowerCase", [](const std::wstring& t) { return Lower(t); }},
                    ThumbprintCase{"SpacesBetweenPairs", [](const std::wstring& t) { return Joined(t, L" "); }},
                    ThumbprintCase{"LeadingAndTrailingSpaces",
                                   [](const std::wstring& t) { return L"   " + Lower(t) + L"  "; }},
                    ThumbprintCase{"SpacesEverywhere", [](const std::wstring& t) { return Joined(t, L"  ") + L" "; }}),
    CaseName);

TEST_P(NonMatchingThumbprint, GivesFalseWithoutABoxAndHoldsNothing)
{
    CXmlSigner signer;
    // An earlier selection is given up, too.
    Select(signer, Rsa2048Certificate());
    // The text is derived from the thumbprint of the certificate just selected, so only its
    // altered form can make the selection fail, and the last check shows that the earlier
    // selection was dropped.
    const Watched selected = WatchedSelectByThumbprint(signer, GetParam().make(Rsa2048Certificate().thumbprint));
    EXPECT_FALSE(selected.result);
    EXPECT_TRUE(selected.boxes.empty());
    EXPECT_FALSE(signer.IsCertificateSelected());
}

// Colons, tabs and no-break spaces keep all the digits and change only the separator. The other
// cases change the length: 41 characters with an extra one, 39 with the last digit missing, and 0
// for Empty.
INSTANTIATE_TEST_SUITE_P(
    Forms, NonMatchingThumbprint,
    testing::Values(ThumbprintCase{"Colons", [](const std::wstring& t) { return Joined(t, L":"); }},
                    ThumbprintCase{"Tabs", [](const std::wstring& t) { return Joined(t, L"\t"); }},
                    ThumbprintCase{"NoBreakSpaces", [](const std::wstring& t) { return Joined(t, L"\u00A0"); }},
                    ThumbprintCase{"ExtraCharacterAtEnd", [](const std::wstring& t) { return t + L"0"; }},
                    ThumbprintCase{"ExtraCharacterAtStart", [](const std::wstring& t) { return L"0" + t; }},
                    ThumbprintCase{"LastDigitMissing", [](const std::wstring& t) { return t.substr(0, 39); }},
                    ThumbprintCase{"Empty", [](const std::wstring&) { return std::wstring(); }}),
    CaseName);

}  // namespace
