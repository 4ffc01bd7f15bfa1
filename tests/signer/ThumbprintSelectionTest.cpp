// Selection by thumbprint: letter case, white space, colons and the invisible
// marks that certificate viewers put into a copied thumbprint are ignored;
// any other character keeps the thumbprint from matching.
#include "SignerTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Works on the by-value parameter, so the caller's thumbprint keeps its case. Digits pass through
// towlower unchanged; only the letters A to F of a hexadecimal thumbprint differ.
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
    // The separator goes in front of every pair but the first, so none trails: "A1B2C3" with ":"
    // gives "A1:B2:C3". A case that wants something at the ends adds it itself.
    for (size_t i = 0; i < thumbprint.size(); i += 2)
        text += (i ? separator : L"") + thumbprint.substr(i, 2);
    return text;
}

// A case holds a recipe and not a finished text, because the thumbprint is passed in only when the
// test body runs. A plain function pointer takes just lambdas without captures, so each form must
// be built from its argument alone.
struct ThumbprintCase {
    const char* name;
    std::wstring (*make)(const std::wstring& thumbprint);
};

// GoogleTest appends this to the test's name, so the names must be unique within one suite and
// hold only letters, digits and underscores.
std::string CaseName(const testing::TestParamInfo<ThumbprintCase>& info)
{
    return info.param.name;
}

// The two fixtures add nothing to TestWithParam; they exist so that each expectation gets its own
// list of forms.
class MatchingThumbprint : public testing::TestWithParam<ThumbprintCase> {};
class NonMatchingThumbprint : public testing::TestWithParam<ThumbprintCase> {};

TEST_P(MatchingThumbprint, SelectsTheCertificateWithoutABox)
{
    const TestCertificate& wanted = Rsa1024Certificate();
    CXmlSigner signer;
    const Watched selected = WatchedSelectByThumbprint(signer, GetParam().make(wanted.thumbprint));
    EXPECT_TRUE(selected.result);
    EXPECT_TRUE(selected.boxes.empty());
    // Stops here on failure, since the signing below needs a held certificate.
    ASSERT_TRUE(signer.IsCertificateSelected());

    // The held certificate is the one asked for: its certificate is what gets signed in.
    const Watched signedText = WatchedSign(signer, L"<r/>");
    ASSERT_TRUE(signedText.result);
    // Comparing the whole DER encoding, not the thumbprint again, shows that the key material in
    // use belongs to the wanted certificate.
    EXPECT_EQ(Base64Decode(ElementText(signer.GetSignature().str(), L"X509Certificate")), CertificateDer(wanted));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, MatchingThumbprint,
    testing::Values(
        ThumbprintCase{"Exact", [](const std::wstring& t) { return t; }},
        ThumbprintCase{"LowerCase", [](const std::wstring& t) { return Lower(t); }},
        ThumbprintCase{"SpacesBetweenPairs", [](const std::wstring& t) { return Joined(t, L" "); }},
        ThumbprintCase{"LeadingAndTrailingSpaces", [](const std::wstring& t) { return L"   " + Lower(t) + L"  "; }},
        ThumbprintCase{"SpacesEverywhere", [](const std::wstring& t) { return Joined(t, L"  ") + L" "; }},
        // Windows' certificate dialog, Details, Thumbprint, copied.
        ThumbprintCase{"FromTheCertificateDialog",
                       [](const std::wstring& t) { return L"\u200E" + Joined(Lower(t), L" "); }},
        ThumbprintCase{"RightToLeftMark", [](const std::wstring& t) { return L"\u200F" + t; }},
        ThumbprintCase{"ByteOrderMark", [](const std::wstring& t) { return L"\uFEFF" + t + L"\uFEFF"; }},
        ThumbprintCase{"ZeroWidthSpaces", [](const std::wstring& t) { return Joined(t, L"\u200B"); }},
        ThumbprintCase{"Colons", [](const std::wstring& t) { return Joined(t, L":"); }},
        ThumbprintCase{"Tabs", [](const std::wstring& t) { return Joined(t, L"\t"); }},
        ThumbprintCase{"LineBreaks",
                       [](const std::wstring& t) { return t.substr(0, 20) + L"\r\n" + t.substr(20) + L"\n"; }},
        ThumbprintCase{"NoBreakSpaces", [](const std::wstring& t) { return Joined(t, L"\u00A0"); }},
        ThumbprintCase{"NarrowNoBreakSpaces", [](const std::wstring& t) { return Joined(t, L"\u202F"); }},
        ThumbprintCase{"FigureSpaces", [](const std::wstring& t) { return Joined(t, L"\u2007"); }},
        ThumbprintCase{"IdeographicSpaces", [](const std::wstring& t) { return Joined(t, L"\u3000"); }},
        ThumbprintCase{"MarksAndColonsTogether",
                       [](const std::wstring& t) {
                           // Mixes everything at once: an embedding mark, a left-to-right mark and
                           // a space in front, a colon with a no-break space between the pairs,
                           // and the closing mark at the end. "A1B2" has "a1", colon, no-break
                           // space, "b2" in its middle.
                           return L"\u202A\u200E " + Joined(Lower(t), L":\u00A0") + L"\u202C";
                       }}),
    CaseName);

TEST_P(NonMatchingThumbprint, GivesFalseWithoutABoxAndHoldsNothing)
{
    CXmlSigner signer;
    // An earlier selection is given up, too.
    Select(signer, Rsa2048Certificate());
    // The text is made from the thumbprint of the certificate already selected. If a form were
    // wrongly accepted, that certificate would be found again and the checks below would fail.
    const Watched selected = WatchedSelectByThumbprint(signer, GetParam().make(Rsa2048Certificate().thumbprint));
    EXPECT_FALSE(selected.result);
    EXPECT_TRUE(selected.boxes.empty());
    // The failure is silent but still recorded: the same message is expected for each form, the
    // empty one included.
    EXPECT_EQ(signer.Errors().LastError(), L"No certificate in the 'Personal' store has this thumbprint.");
    EXPECT_FALSE(signer.IsCertificateSelected());
}

// Besides foreign characters, the list holds near misses in length: a thumbprint has 40 digits, so
// 39 or 41 must fail and neither a prefix nor a suffix may count as a match. "MarksOnly" and
// "Empty" leave no digits to compare, and must not select whatever certificate comes first.
INSTANTIATE_TEST_SUITE_P(
    Forms, NonMatchingThumbprint,
    testing::Values(ThumbprintCase{"Hyphens", [](const std::wstring& t) { return Joined(t, L"-"); }},
                    ThumbprintCase{"Commas", [](const std::wstring& t) { return Joined(t, L","); }},
                    ThumbprintCase{"HexPrefix", [](const std::wstring& t) { return L"0x" + t; }},
                    // Characters that look like hexadecimal digits are not taken for them.
                    ThumbprintCase{"FullwidthForms",
                                   [](const std::wstring& t) {
                                       std::wstring wide = t;
                                       // Shifts each character by the fixed distance between ASCII
                                       // and the fullwidth block: "!" (0x21) becomes U+FF01, so
                                       // "0" (0x30) becomes U+FF10 and "A" (0x41) becomes U+FF21.
                                       for (wchar_t& c : wide)
                                           c = static_cast<wchar_t>(c - L'!' + L'\uFF01');
                                       return wide;
                                   }},
                    ThumbprintCase{"ExtraCharacterAtEnd", [](const std::wstring& t) { return t + L"0"; }},
                    ThumbprintCase{"ExtraCharacterAtStart", [](const std::wstring& t) { return L"0" + t; }},
                    ThumbprintCase{"LastDigitMissing", [](const std::wstring& t) { return t.substr(0, 39); }},
                    ThumbprintCase{"MarksOnly", [](const std::wstring&) { return std::wstring(L"\u200E :\u00A0"); }},
                    ThumbprintCase{"Empty", [](const std::wstring&) { return std::wstring(); }}),
    CaseName);

}  // namespace
