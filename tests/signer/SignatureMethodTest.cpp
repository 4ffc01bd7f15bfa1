// The signature method chosen on the signer decides SignatureMethod, the
// reference's DigestMethod and the hash behind both; RSA-SHA1 stays the
// default and its output what it always was. Every key size signs with
// every method, and xmlsec1 verifies what was written (Linux side).
#include "SignerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Method {
    const wchar_t* name;
    const wchar_t* signatureMethod;
    const wchar_t* digestMethod;
    size_t digestBytes;
    const wchar_t* caseName;
};

const Method kMethods[] = {
    {L"rsa-sha1", L"http://www.w3.org/2000/09/xmldsig#rsa-sha1", L"http://www.w3.org/2000/09/xmldsig#sha1", 20,
     L"MethodRsaSha1"},
    {L"rsa-sha256", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", L"http://www.w3.org/2001/04/xmlenc#sha256",
     32, L"MethodRsaSha256"},
    {L"rsa-sha512", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512", L"http://www.w3.org/2001/04/xmlenc#sha512",
     64, L"MethodRsaSha512"},
};

std::wstring AlgorithmOf(const std::wstring& xml, const std::wstring& element)
{
    const std::wstring start = L"<" + element + L" Algorithm=\"";
    const size_t at = xml.find(start);
    if (at == std::wstring::npos)
        return std::wstring();
    const size_t begin = at + start.size();
    return xml.substr(begin, xml.find(L'"', begin) - begin);
}

TEST(SignatureMethod, EachMethodWithEachKeySize)
{
    const std::wstring xml = L"<order id=\"7\"><line>one</line><line>two</line></order>";
    for (const Method& method : kMethods) {
        for (const TestCertificate& certificate : SigningCertificates()) {
            SCOPED_TRACE(testing::Message()
                         << std::string(method.name, method.name + wcslen(method.name)) << " " << certificate.bits);
            CXmlSigner signer;
            ASSERT_TRUE(signer.SetSignatureMethod(method.name));
            EXPECT_STREQ(signer.GetSignatureMethod(), method.signatureMethod);
            Select(signer, certificate);
            const Watched call = WatchedSign(signer, xml);
            ASSERT_TRUE(call.result);
            EXPECT_TRUE(call.boxes.empty()) << Describe(call.boxes);

            const std::wstring signature = signer.GetSignature().str();
            EXPECT_EQ(AlgorithmOf(signature, L"SignatureMethod"), method.signatureMethod);
            EXPECT_EQ(AlgorithmOf(signature, L"DigestMethod"), method.digestMethod);
            EXPECT_EQ(Base64Decode(ElementText(signature, L"DigestValue")).size(), method.digestBytes);
            EXPECT_EQ(Base64Decode(ElementText(signature, L"SignatureValue")).size(),
                      static_cast<size_t>(certificate.bits) / 8);
            WriteSignedOutput(signer, method.caseName, certificate, xml, L"</order>");
        }
    }
}

// Naming RSA-SHA1 changes nothing of today's output; its digest is the same
// whatever the method, since the document is the same.
TEST(SignatureMethod, DefaultIsRsaSha1ByteForByte)
{
    const std::wstring xml = L"<a xmlns:p=\"urn:p\"><p:b>text</p:b></a>";
    CXmlSigner byDefault;
    EXPECT_STREQ(byDefault.GetSignatureMethod(), L"http://www.w3.org/2000/09/xmldsig#rsa-sha1");
    Select(byDefault, Rsa2048Certificate());
    ASSERT_TRUE(WatchedSign(byDefault, xml).result);
    EXPECT_EQ(Masked(byDefault.GetSignature().str()), ExpectedMaskedSignature(L" xmlns:p=\"urn:p\""));

    CXmlSigner named;
    ASSERT_TRUE(named.SetSignatureMethod(L"http://www.w3.org/2000/09/xmldsig#rsa-sha1"));
    Select(named, Rsa2048Certificate());
    ASSERT_TRUE(WatchedSign(named, xml).result);
    EXPECT_EQ(ResultsOf(named), ResultsOf(byDefault));
}

// A later method applies to the next signing of the same signer, and the
// earlier results stay what they were until then.
TEST(SignatureMethod, ChangesApplyToTheNextSigning)
{
    CXmlSigner signer;
    Select(signer, Rsa1024Certificate());
    ASSERT_TRUE(WatchedSign(signer, L"<r/>").result);
    const Results sha1 = ResultsOf(signer);
    ASSERT_TRUE(signer.SetSignatureMethod(L"rsa-sha512"));
    EXPECT_EQ(ResultsOf(signer), sha1);
    ASSERT_TRUE(WatchedSign(signer, L"<r/>").result);
    EXPECT_EQ(AlgorithmOf(signer.GetSignature().str(), L"DigestMethod"), L"http://www.w3.org/2001/04/xmlenc#sha512");
    ASSERT_TRUE(signer.SetSignatureMethod(L"rsa-sha1"));
    ASSERT_TRUE(WatchedSign(signer, L"<r/>").result);
    EXPECT_EQ(ResultsOf(signer), sha1);
}

// A key whose provider makes no SHA-2 hash signs RSA-SHA1 as before, and
// fails an RSA-SHA256 or RSA-SHA512 signing with one box of its own; the
// earlier results stay.
TEST(SignatureMethod, ProviderWithoutSha2FailsWithItsOwnBox)
{
    CXmlSigner signer;
    Select(signer, Sha1OnlyProviderCertificate());
    ASSERT_TRUE(WatchedSign(signer, L"<r>sha1</r>").result);
    const Results before = ResultsOf(signer);
    for (const wchar_t* method : {L"rsa-sha256", L"rsa-sha512"}) {
        SCOPED_TRACE(std::string(method, method + wcslen(method)));
        ASSERT_TRUE(signer.SetSignatureMethod(method));
        const Watched call = WatchedSign(signer, L"<r>sha2</r>");
        EXPECT_FALSE(call.result);
        ASSERT_EQ(call.boxes.size(), 1u) << Describe(call.boxes);
        EXPECT_EQ(call.boxes[0].text.rfind(L"The certificate's key provider cannot sign with SHA-", 0), 0u);
        EXPECT_NE(call.boxes[0].text.find(L". Error code: 0x"), std::wstring::npos);
        EXPECT_EQ(call.boxes[0].icon, static_cast<UINT>(MB_ICONERROR));
        EXPECT_EQ(ResultsOf(signer), before);
    }
}

}  // namespace
