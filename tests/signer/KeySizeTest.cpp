// Signing with 1024, 2048, 4096 and 8192-bit keys: every base64 value is one
// unbroken line and says what it should.
#include "SignerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class KeySize : public testing::TestWithParam<TestCertificate> {};

// GoogleTest takes only ASCII letters, digits and underscores in a case name, and no name twice,
// so the certificates' names must keep to that; each wide character is narrowed as it stands.
std::string CaseName(const testing::TestParamInfo<TestCertificate>& info)
{
    return std::string(info.param.name.begin(), info.param.name.end());
}

bool IsBase64Line(const std::wstring& text)
{
    // A line break or a space inside the value fails the character test. Empty text is refused by
    // itself, because all_of accepts an empty range and 0 % 4 is 0.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) {
        return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'+' ||
               c == L'/' || c == L'=';
    }) && text.size() % 4 == 0;
}

TEST_P(KeySize, Base64ValuesAreSingleLinesOfTheRightContent)
{
    const TestCertificate& certificate = GetParam();
    const std::wstring xml = L"<order id=\"1\"><line>one</line><line>two</line></order>";
    CXmlSigner signer;
    Select(signer, certificate);
    // Stops the test on failure, as the checks below read the signature that this call makes.
    ASSERT_TRUE(WatchedSign(signer, xml).result);
    const std::wstring signature = signer.GetSignature().str();

    for (const wchar_t* name : {L"DigestValue", L"SignatureValue", L"Modulus", L"Exponent", L"X509Certificate"}) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        EXPECT_TRUE(IsBase64Line(ElementText(signature, name)));
    }
    const size_t keyBytes = static_cast<size_t>(certificate.bits) / 8;
    // Base64 writes each started group of 3 bytes as 4 characters: 1024 bits are 128 bytes, (128 +
    // 2) / 3 = 43 groups, 172 characters.
    const size_t modulusChars = (keyBytes + 2) / 3 * 4;  // 172, 344, 684, 1368
    EXPECT_EQ(ElementText(signature, L"Modulus").size(), modulusChars);
    EXPECT_EQ(Base64Decode(ElementText(signature, L"Modulus")), CertificateModulus(certificate));
    // Base64 of the bytes 01 00 01, the exponent 65537.
    EXPECT_EQ(ElementText(signature, L"Exponent"), L"AQAB");
    EXPECT_EQ(Base64Decode(ElementText(signature, L"X509Certificate")), CertificateDer(certificate));
    // An RSA signature is as long as the modulus, leading zero bytes included.
    EXPECT_EQ(Base64Decode(ElementText(signature, L"SignatureValue")).size(), keyBytes);
    EXPECT_EQ(Base64Decode(ElementText(signature, L"DigestValue")).size(), 20u);

    WriteSignedOutput(signer, L"KeySize", certificate, xml, L"</order>");
}

INSTANTIATE_TEST_SUITE_P(Certificates, KeySize, testing::ValuesIn(SigningCertificates()), CaseName);

}  // namespace
