// A certificate whose private key is a CNG key signs through NCryptSignHash:
// RSA PKCS #1 v1.5 in each signature method, the same bytes as the same key
// signs through CryptoAPI, written out for xmlsec1 and Santuario to verify.
// The key reaches the signer at the step after acquisition (Wine's crypt32
// reaches no CNG key from a certificate); everything after it is the
// signer's own CNG branch over Wine's real ncrypt.
#include "CngKeySource.h"
#include "CngTestKeys.h"
#include "SignerTestSupport.h"

#include <gtest/gtest.h>

#include <bcrypt.h>

#include <string>

namespace {

constexpr wchar_t kKeyMismatch[] = L"Certificate's private key does not match its public key.";
constexpr wchar_t kKeyDidNotSign[] = L"Can't sign with certificate's private key. Error code: 0x";

struct Method {
    const wchar_t* name;
    const wchar_t* caseName;
};
const Method kMethods[] = {
    {L"rsa-sha1", L"CngRsaSha1"},
    {L"rsa-sha256", L"CngRsaSha256"},
    {L"rsa-sha512", L"CngRsaSha512"},
};

const std::wstring kOrder = L"<order xmlns:p=\"urn:p\" id=\"7\"><p:line>one</p:line><line>two</line></order>";

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// PKCS #1 v1.5 is deterministic: the CNG key and the CSP key of one
// certificate make the same three texts, and what the CNG key made verifies.
TEST(CngKey, SignsEachMethodAsTheSameKeyDoesThroughCryptoApi)
{
    for (const Method& method : kMethods) {
        for (const TestCertificate& certificate : {Rsa1024Certificate(), Rsa2048Certificate(), Rsa4096Certificate()}) {
            SCOPED_TRACE(Narrow(method.name) + " " + Narrow(certificate.name));
            CXmlSigner csp;
            ASSERT_TRUE(csp.SetSignatureMethod(method.name));
            Select(csp, certificate);
            ASSERT_TRUE(WatchedSign(csp, kOrder).result);

            CngKeySource source(certificate.name + L".key.blob");
            CXmlSigner cng;
            cng.SetKeyAcquisition(AcquiringFrom(source));
            ASSERT_TRUE(cng.SetSignatureMethod(method.name));
            Select(cng, certificate);
            const Watched call = WatchedSign(cng, kOrder);
            ASSERT_TRUE(call.result);
            EXPECT_TRUE(call.boxes.empty()) << Describe(call.boxes);
            EXPECT_EQ(source.acquisitions, 1);
            EXPECT_EQ(ResultsOf(cng), ResultsOf(csp));
            EXPECT_EQ(Base64Decode(ElementText(cng.GetSignature().str(), L"SignatureValue")).size(),
                      static_cast<size_t>(certificate.bits) / 8);
            WriteSignedOutput(cng, method.caseName, certificate, kOrder, L"</order>");
        }
    }
}

// A CNG key that is not the certificate's, or that gives the certificate's
// public key but cannot sign: one box each, FALSE, the earlier results kept.
TEST(CngKey, KeysThatCannotSignForTheCertificateFailWithOneBox)
{
    CXmlSigner signer;
    Select(signer, Rsa2048Certificate());
    ASSERT_TRUE(WatchedSign(signer, L"<r>first</r>").result);
    const Results before = ResultsOf(signer);

    CngKeySource otherKey(L"other.key.blob");
    signer.SetKeyAcquisition(AcquiringFrom(otherKey));
    const Watched mismatched = WatchedSign(signer, L"<r>again</r>");
    EXPECT_FALSE(mismatched.result);
    ASSERT_EQ(mismatched.boxes.size(), 1u) << Describe(mismatched.boxes);
    EXPECT_EQ(mismatched.boxes[0].text, kKeyMismatch);
    EXPECT_EQ(mismatched.boxes[0].icon, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(signer.Errors().LastError(), kKeyMismatch);
    EXPECT_EQ(ResultsOf(signer), before);

    signer.SetKeyAcquisition([](PCCERT_CONTEXT certificate, DWORD&) {
        UniqueNCryptHandle key = ImportCngPublicKey(Rsa2048Certificate().name + L".key.blob");
        return SigningKeyHandle(key.release(), CERT_NCRYPT_KEY_SPEC, true, certificate);
    });
    const Watched publicOnly = WatchedSign(signer, L"<r>again</r>");
    EXPECT_FALSE(publicOnly.result);
    ASSERT_EQ(publicOnly.boxes.size(), 1u) << Describe(publicOnly.boxes);
    EXPECT_EQ(publicOnly.boxes[0].text.rfind(kKeyDidNotSign, 0), 0u) << Narrow(publicOnly.boxes[0].text);
    EXPECT_EQ(ResultsOf(signer), before);
}

// A key that acquisition lends (the caller-free flag false) stays its
// lender's: the signer neither frees it on a new selection nor when it goes.
TEST(CngKey, LentKeyIsNeverFreedBySigner)
{
    CngKeySource source(Rsa2048Certificate().name + L".key.blob", CngKeySource::Lent);
    {
        CXmlSigner signer;
        signer.SetKeyAcquisition(AcquiringFrom(source));
        Select(signer, Rsa2048Certificate());
        ASSERT_TRUE(WatchedSign(signer, L"<r>lent</r>").result);
        Select(signer, Rsa2048Certificate());
        ASSERT_TRUE(WatchedSign(signer, L"<r>lent</r>").result);
    }
    ASSERT_EQ(source.lent.size(), 2u);
    BYTE digest[32] = {1, 2, 3};
    for (const UniqueNCryptHandle& key : source.lent) {
        BCRYPT_PKCS1_PADDING_INFO padding{BCRYPT_SHA256_ALGORITHM};
        BYTE signature[256];
        DWORD size = 0;
        EXPECT_EQ(NCryptSignHash(key.get(), &padding, digest, sizeof digest, signature, sizeof signature, &size,
                                 BCRYPT_PAD_PKCS1),
                  ERROR_SUCCESS);
        EXPECT_EQ(size, sizeof signature);
    }
}

}  // namespace
