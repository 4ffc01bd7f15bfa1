// Every failure of Sign shows exactly one box with its own text and leaves
// the previous results in place.
#include "SignerTestSupport.h"
#include "XmlTexts.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

constexpr wchar_t kParseError[] = L"Error parsing XML document!";
constexpr wchar_t kNoCertificate[] = L"You must select valid certificate before signing!";

void ExpectOneErrorBox(const Watched& call, const std::wstring& text)
{
    EXPECT_FALSE(call.result);
    ASSERT_EQ(call.boxes.size(), 1u) << Describe(call.boxes);
    EXPECT_EQ(call.boxes[0].text, text);
    EXPECT_EQ(call.boxes[0].icon, static_cast<UINT>(MB_ICONERROR));
}

TEST(SignFailure, WithoutCertificateShowsSelectionMessage)
{
    CXmlSigner signer;
    ExpectOneErrorBox(WatchedSign(signer, L"<r>text</r>"), kNoCertificate);
    EXPECT_EQ(ResultsOf(signer), Results{});
}

struct BadText {
    const char* name;
    std::wstring xml;
};

class NotWellFormed : public testing::TestWithParam<BadText> {};

// The parse comes before the certificate check.
TEST_P(NotWellFormed, ShowsParseErrorEvenWithoutCertificate)
{
    CXmlSigner signer;
    ExpectOneErrorBox(WatchedSign(signer, GetParam().xml), kParseError);
}

TEST_P(NotWellFormed, ShowsParseErrorAndKeepsResults)
{
    CXmlSigner signer;
    Select(signer, Rsa1024Certificate());
    ASSERT_TRUE(WatchedSign(signer, L"<r>first</r>").result);
    const Results before = ResultsOf(signer);
    ExpectOneErrorBox(WatchedSign(signer, GetParam().xml), kParseError);
    EXPECT_EQ(ResultsOf(signer), before);
}

std::string CaseName(const testing::TestParamInfo<BadText>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Texts, NotWellFormed,
                         testing::Values(BadText{"Empty", L""}, BadText{"PlainText", L"not xml at all"},
                                         BadText{"Unclosed", L"<r><a></a>"}, BadText{"MismatchedTags", L"<r></s>"},
                                         BadText{"TwoRoots", L"<r/><s/>"}, BadText{"UnboundPrefix", L"<p:r/>"},
                                         BadText{"UndeclaredEntity", L"<r>&nothing;</r>"},
                                         BadText{"BillionLaughs", BillionLaughs()}),
                         CaseName);

// A file that exists and whose content is well-formed: had the parser read
// it, the text would parse and be signed.
std::wstring WriteEntityFile()
{
    SignedOutput().Write(L"external-entity.txt", L"<secret>read from disk</secret>");
    return SignedOutput().Path() + L"/external-entity.txt";
}

TEST(SignFailure, ExternalEntityIsNeverRead)
{
    const std::wstring path = WriteEntityFile();
    std::wstring url = L"file:///" + path;
    for (const std::wstring& systemId : {path, url}) {
        SCOPED_TRACE(std::string(systemId.begin(), systemId.end()));
        CXmlSigner signer;
        Select(signer, Rsa1024Certificate());
        const std::wstring xml = L"<!DOCTYPE r [<!ENTITY e SYSTEM \"" + systemId + L"\">]><r>&e;</r>";
        ExpectOneErrorBox(WatchedSign(signer, xml), kParseError);
        EXPECT_EQ(ResultsOf(signer), Results{});
    }
}

TEST(SignFailure, ExternalDtdSubsetIsNotRead)
{
    // The subset names a file that does not exist; reading it would fail.
    CXmlSigner signer;
    Select(signer, Rsa1024Certificate());
    const Watched call = WatchedSign(signer, L"<!DOCTYPE r SYSTEM \"Z:/no/such/file.dtd\"><r>x</r>");
    EXPECT_TRUE(call.result);
    EXPECT_TRUE(call.boxes.empty());
}

// The message carries the code that the platform gives for this key.
std::wstring ExpectedAcquisitionMessage(const TestCertificate& certificate)
{
    const UniqueCertContext inStore = FindTestCertificate(certificate);
    HCRYPTPROV provider = 0;
    DWORD keySpec = 0;
    EXPECT_FALSE(CryptAcquireCertificatePrivateKey(inStore.get(), 0, nullptr, &provider, &keySpec, nullptr));
    wchar_t code[16];
    swprintf(code, 16, L"%X", static_cast<unsigned>(GetLastError()));
    return std::wstring(L"Can't acquire private key from certificate. Error code: 0x") + code;
}

TEST(SignFailure, UnusableKeyShowsAcquisitionMessageAndKeepsResults)
{
    const std::wstring expected = ExpectedAcquisitionMessage(UnusableKeyCertificate());
    // Not a code that would pass for success.
    EXPECT_NE(expected, L"Can't acquire private key from certificate. Error code: 0x0");

    CXmlSigner signer;
    Select(signer, Rsa1024Certificate());
    ASSERT_TRUE(WatchedSign(signer, L"<r>first</r>").result);
    const Results before = ResultsOf(signer);

    Select(signer, UnusableKeyCertificate());
    ExpectOneErrorBox(WatchedSign(signer, L"<r>second</r>"), expected);
    EXPECT_EQ(ResultsOf(signer), before);
    EXPECT_TRUE(signer.IsCertificateSelected());

    // The same certificate fails the same way again: nothing was left half done.
    ExpectOneErrorBox(WatchedSign(signer, L"<r>third</r>"), expected);
}

TEST(SignFailure, ResultsSurviveFailuresAndNewSelections)
{
    CXmlSigner signer;
    Select(signer, Rsa1024Certificate());
    ASSERT_TRUE(WatchedSign(signer, L"<r>kept</r>").result);
    const Results first = ResultsOf(signer);
    const SharedText copy = signer.GetSignedXml();

    ExpectOneErrorBox(WatchedSign(signer, L"<r>"), kParseError);
    EXPECT_EQ(ResultsOf(signer), first);

    Select(signer, Rsa2048Certificate());
    EXPECT_EQ(ResultsOf(signer), first);

    EXPECT_FALSE(WatchedSelectByThumbprint(signer, L"00").result);
    ExpectOneErrorBox(WatchedSign(signer, L"<r>other</r>"), kNoCertificate);
    EXPECT_EQ(ResultsOf(signer), first);

    // A later success replaces the members, not a copy handed out before.
    Select(signer, Rsa2048Certificate());
    ASSERT_TRUE(WatchedSign(signer, L"<r>replaced</r>").result);
    EXPECT_NE(ResultsOf(signer).signedXml, first.signedXml);
    EXPECT_EQ(copy.str(), first.signedXml);
}

}  // namespace
