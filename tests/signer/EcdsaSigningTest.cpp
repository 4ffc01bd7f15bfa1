// Signing with elliptic-curve keys in CNG key storage. The program runs with
// the test's stand-in key storage provider (named keys kept as files, every
// operation Wine's bcrypt), and the signer is handed the key in place of
// acquisition: under Wine, crypt32 never reaches a CNG key from a
// certificate. What it writes, xmlsec1 and Santuario verify.
#include "EcCurve.h"
#include "EcTestKeys.h"
#include "KeyAcquisition.h"
#include "KeptKeyBatch.h"
#include "NCryptEcKey.h"
#include "SignerTestSupport.h"

#include <bcrypt.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

const OutputDirectory& EcdsaOutput()
{
    static const OutputDirectory directory(ECDSA_OUTPUT_DIR);
    return directory;
}

// A certificate in "MY" with the CNG key that belongs to it.
struct EcKeyPair {
    std::wstring name;  // in the names of the output files
    UniqueNCryptHandle key;
    UniqueCertContext certificate;
    DWORD keyBytes;
    const wchar_t* curveUri;
    std::unique_ptr<CertificateInStore> inStore;  // for a certificate made here
    std::wstring thumbprint;
};

// P-256: openssl made the key and its certificate; the key goes into the
// provider's storage under a name and is opened again by that name.
const EcKeyPair& P256()
{
    static const EcKeyPair pair{L"ecdsa256",
                                ImportAndOpenNamedKey(L"ecdsa256.key.eccblob", L"Quillforge test key ecdsa256"),
                                CertificateFromFile(L"ecdsa256.cert.der"),
                                32,
                                L"urn:oid:1.2.840.10045.3.1.7",
                                nullptr,
                                EcdsaCertificate().thumbprint};
    return pair;
}
// P-384: Wine's bcrypt makes such keys but imports none, so the key is made
// here and its certificate with it. (It has no P-521 keys at all: a P-521
// key signs through the same code, proven only on Windows.)
EcKeyPair MadeInProcess(const wchar_t* name, const wchar_t* algorithm, const char* curveOid, const wchar_t* subject,
                        DWORD keyBytes, const wchar_t* curveUri)
{
    UniqueNCryptHandle key = MakeKey(algorithm);
    UniqueCertContext certificate = SelfSignedEcCertificate(key.get(), curveOid, subject);
    auto inStore = std::make_unique<CertificateInStore>(certificate.get());
    const std::wstring thumbprint = inStore->Thumbprint();
    return {name, std::move(key), std::move(certificate), keyBytes, curveUri, std::move(inStore), thumbprint};
}

// One key for the program, so that every file names the certificate whose key signed it.
const EcKeyPair& P384()
{
    static const EcKeyPair pair =
        MadeInProcess(L"ecdsa384", BCRYPT_ECDSA_P384_ALGORITHM, szOID_ECC_CURVE_P384,
                      L"CN=Quillforge Test ECDSA P-384, O=Quillforge Tests", 48, L"urn:oid:1.3.132.0.34");
    return pair;
}

// The acquisition step that lends the signer this key, whatever certificate it asks about.
KeyAcquisition Lending(NCRYPT_KEY_HANDLE key)
{
    return [key](PCCERT_CONTEXT certificate, DWORD&) {
        return SigningKeyHandle(key, CERT_NCRYPT_KEY_SPEC, false, certificate);
    };
}

// Selects the pair's certificate and signs with the key handed in place of acquisition.
Watched SelectAndSign(CXmlSigner& signer, const std::wstring& xml, const EcKeyPair& certificateOf,
                      NCRYPT_KEY_HANDLE key)
{
    Watched selected = WatchedSelectByThumbprint(signer, certificateOf.thumbprint);
    if (!selected.result)
        return selected;
    signer.SetKeyAcquisition(Lending(key));
    return WatchedSign(signer, xml);
}

std::wstring AlgorithmOf(const std::wstring& xml, const std::wstring& element)
{
    const size_t start = xml.find(L"<" + element + L" Algorithm=\"");
    if (start == std::wstring::npos)
        return {};
    const size_t value = xml.find(L'"', start) + 1;
    return xml.substr(value, xml.find(L'"', value) - value);
}

std::wstring Base64OfPoint(PCCERT_CONTEXT certificate)
{
    const CRYPT_BIT_BLOB& point = certificate->pCertInfo->SubjectPublicKeyInfo.PublicKey;
    DWORD size = 0;
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    CryptBinaryToStringW(point.pbData, point.cbData, flags, nullptr, &size);
    std::wstring text(size, L'\0');
    CryptBinaryToStringW(point.pbData, point.cbData, flags, text.data(), &size);
    text.resize(size);
    return text;
}

// Writes the three forms as the xmlsec1 check reads them, with the certificate beside them.
void WriteOutput(const Results& results, const std::wstring& caseName, const EcKeyPair& pair,
                 const std::wstring& original)
{
    const std::wstring stem = caseName + L"." + pair.name + L".";
    EcdsaOutput().Write(pair.name + L".cert.pem", CertificatePem(pair.certificate.get()));
    EcdsaOutput().Write(stem + L"signed.xml", results.signedXml);
    const size_t end = original.rfind(L"</");
    std::wstring withSignature = original;
    withSignature.insert(end, results.signature);
    EcdsaOutput().Write(stem + L"signature-in-document.xml", withSignature);
    std::wstring withoutKeyInfo = original;
    withoutKeyInfo.insert(end, results.withoutKeyInfo);
    EcdsaOutput().Write(stem + L"without-keyinfo-in-document.xml", withoutKeyInfo);
}

struct EcdsaCase {
    const char* name;
    const EcKeyPair& (*pair)();
    const wchar_t* method;  // as the host writes it
    const wchar_t* signatureMethod;
    const wchar_t* digestMethod;
};

const wchar_t kEcdsaSha256[] = L"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256";
const wchar_t kEcdsaSha384[] = L"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha384";
const wchar_t kEcdsaSha512[] = L"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha512";
const wchar_t kSha256[] = L"http://www.w3.org/2001/04/xmlenc#sha256";
const wchar_t kSha384[] = L"http://www.w3.org/2001/04/xmldsig-more#sha384";
const wchar_t kSha512[] = L"http://www.w3.org/2001/04/xmlenc#sha512";

const EcdsaCase kEcdsaCases[] = {
    {"P256Sha256", P256, L"ecdsa-sha256", kEcdsaSha256, kSha256},
    {"P256Sha384", P256, kEcdsaSha384, kEcdsaSha384, kSha384},
    {"P256Sha512", P256, L"ecdsa-sha512", kEcdsaSha512, kSha512},
    {"P384Sha384", P384, L"ecdsa-sha384", kEcdsaSha384, kSha384},
    {"P384Sha256", P384, kEcdsaSha256, kEcdsaSha256, kSha256},
    {"P384Sha512", P384, L"ecdsa-sha512", kEcdsaSha512, kSha512},
};

class EcdsaSigning : public testing::TestWithParam<EcdsaCase> {};

TEST_P(EcdsaSigning, SignsWithTheRawSignatureAndTheCurveInKeyValue)
{
    const EcdsaCase& c = GetParam();
    const EcKeyPair& pair = c.pair();
    ASSERT_TRUE(pair.certificate);
    CXmlSigner signer;
    ASSERT_TRUE(signer.SetSignatureMethod(c.method));
    const std::wstring xml = L"<invoice xmlns:q=\"urn:q\"><q:total>12.50</q:total></invoice>";
    const Watched call = SelectAndSign(signer, xml, pair, pair.key.get());
    const std::wstring lastError = signer.Errors().LastError();
    ASSERT_TRUE(call.result) << std::string(lastError.begin(), lastError.end());
    EXPECT_TRUE(call.boxes.empty());

    const std::wstring signature = signer.GetSignature().str();
    EXPECT_EQ(AlgorithmOf(signature, L"SignatureMethod"), c.signatureMethod);
    EXPECT_EQ(AlgorithmOf(signature, L"DigestMethod"), c.digestMethod);
    // r || s, each half the curve's size (not DER), on one line.
    const std::wstring value = ElementText(signature, L"SignatureValue");
    EXPECT_EQ(value.find_first_of(L"\r\n"), std::wstring::npos);
    EXPECT_EQ(Base64Decode(value).size(), 2 * pair.keyBytes);
    const std::wstring keyValue = std::wstring(L"<KeyInfo><KeyValue><dsig11:ECKeyValue ") +
                                  L"xmlns:dsig11=\"http://www.w3.org/2009/xmldsig11#\"><dsig11:NamedCurve URI=\"" +
                                  pair.curveUri + L"\"/><dsig11:PublicKey>" + Base64OfPoint(pair.certificate.get()) +
                                  L"</dsig11:PublicKey></dsig11:ECKeyValue></KeyValue><X509Data><X509Certificate>";
    EXPECT_NE(signature.find(keyValue), std::wstring::npos) << std::string(signature.begin(), signature.end());
    WriteOutput(ResultsOf(signer), std::wstring(c.name, c.name + strlen(c.name)), pair, xml);
}

INSTANTIATE_TEST_SUITE_P(Curves, EcdsaSigning, testing::ValuesIn(kEcdsaCases),
                         [](const testing::TestParamInfo<EcdsaCase>& info) { return std::string(info.param.name); });

// KeepKey with the P-256 key stored under a name: in each ecdsa- method the
// kept key signs again after the stored key was deleted, one acquisition for
// the batch. ECDSA signs differently each time: both signatures are written
// out for xmlsec1 and Santuario.
TEST(EcdsaKeepKey, KeptKeySignsAgainAfterItsStoredKeyIsDeleted)
{
    const std::wstring name = L"Quillforge kept test key ecdsa256";
    const std::wstring xml = L"<batch><invoice>12.50</invoice></batch>";
    const struct {
        const wchar_t* method;
        const wchar_t* caseName;
    } methods[] = {
        {L"ecdsa-sha256", L"KeptKeySha256"},
        {L"ecdsa-sha384", L"KeptKeySha384"},
        {L"ecdsa-sha512", L"KeptKeySha512"},
    };
    for (const auto& m : methods) {
        SCOPED_TRACE(std::string(m.caseName, m.caseName + wcslen(m.caseName)));
        ImportAndOpenNamedKey(L"ecdsa256.key.eccblob", name);
        const KeptKeyBatchResults batch = SignAcrossRemoval(
            {P256().thumbprint, m.method,
             [&name](PCCERT_CONTEXT certificate, DWORD& error) {
                 SECURITY_STATUS status = ERROR_SUCCESS;
                 UniqueNCryptHandle key = OpenNamedKey(name, status);
                 error = static_cast<DWORD>(status);
                 return key ? SigningKeyHandle(key.release(), CERT_NCRYPT_KEY_SPEC, true, certificate)
                            : SigningKeyHandle();
             },
             [&name] { DeleteNamedKey(name); }},
            xml);
        EXPECT_EQ(batch.acquisitions, 1);
        EXPECT_EQ(AlgorithmOf(batch.second.signature, L"SignatureMethod"),
                  std::wstring(L"http://www.w3.org/2001/04/xmldsig-more#") + m.method);
        WriteOutput(batch.first, m.caseName + std::wstring(L"First"), P256(), xml);
        WriteOutput(batch.second, m.caseName + std::wstring(L"AfterDeletion"), P256(), xml);
    }
}

// A method and a key of different kinds, and keys that are not the
// certificate's: one box each, naming what does not fit, and no signature.
struct RefusalCase {
    const char* name;
    const wchar_t* method;  // null: the default, never set
    std::function<Watched(CXmlSigner&)> sign;
    std::wstring box;
};

Watched SignEcCertificateWith(CXmlSigner& signer, const EcKeyPair& certificateOf, NCRYPT_KEY_HANDLE key)
{
    return SelectAndSign(signer, L"<doc>text</doc>", certificateOf, key);
}

const std::wstring kMismatch = L"Certificate's private key does not match its public key.";

std::vector<RefusalCase> RefusalCases()
{
    return {
        {"EcKeyWithDefaultMethod", nullptr,
         [](CXmlSigner& s) { return SignEcCertificateWith(s, P256(), P256().key.get()); },
         L"The certificate's key is an elliptic-curve key (P-256), which cannot sign with the default signature "
         L"method rsa-sha1. Set SignatureMethod to ecdsa-sha256, ecdsa-sha384 or ecdsa-sha512."},
        {"EcKeyWithRsaMethod", L"rsa-sha256",
         [](CXmlSigner& s) { return SignEcCertificateWith(s, P384(), P384().key.get()); },
         L"Signature method http://www.w3.org/2001/04/xmldsig-more#rsa-sha256 needs an RSA key, but the "
         L"certificate's key is an elliptic-curve key (P-384). Choose ecdsa-sha256, ecdsa-sha384 or ecdsa-sha512."},
        {"RsaKeyWithEcMethod", L"ecdsa-sha384",
         [](CXmlSigner& s) {
             Select(s, Rsa2048Certificate());
             return WatchedSign(s, L"<doc>text</doc>");
         },
         L"Signature method http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha384 needs an elliptic-curve key, but the "
         L"certificate's key is an RSA key. Choose rsa-sha1, rsa-sha256 or rsa-sha512."},
        {"AnotherKeyOfTheCurve", L"ecdsa-sha256",
         [](CXmlSigner& s) {
             const UniqueNCryptHandle other = MakeKey(BCRYPT_ECDSA_P256_ALGORITHM);
             return SignEcCertificateWith(s, P256(), other.get());
         },
         kMismatch},
        {"KeyOfAnotherCurve", L"ecdsa-sha256",
         [](CXmlSigner& s) { return SignEcCertificateWith(s, P256(), P384().key.get()); }, kMismatch},
        // What crypt32 gives for this certificate is an RSA key in a CryptoAPI
        // provider, which no elliptic-curve certificate can have.
        {"KeyLinkToCryptoApiKey", L"ecdsa-sha256",
         [](CXmlSigner& s) {
             Select(s, EcdsaCertificate());
             return WatchedSign(s, L"<doc>text</doc>");
         },
         kMismatch},
    };
}

TEST(EcdsaRefusal, EachMismatchShowsOneBoxAndSignsNothing)
{
    for (const RefusalCase& c : RefusalCases()) {
        SCOPED_TRACE(c.name);
        CXmlSigner signer;
        if (c.method) {
            ASSERT_TRUE(signer.SetSignatureMethod(c.method));
        }
        const Watched call = c.sign(signer);
        EXPECT_FALSE(call.result);
        ASSERT_EQ(call.boxes.size(), 1u) << Describe(call.boxes);
        EXPECT_EQ(call.boxes[0].text, c.box);
        EXPECT_EQ(ResultsOf(signer), Results{});
    }
}

// The EC key's own verification (the library's interface asks for it) takes
// what it signed and refuses a changed digest or signature.
TEST(NCryptEcKey, VerifiesWhatItSignedAndNothingElse)
{
    const EcKeyPair& pair = P384();
    const EcCurve* curve = CertificateCurve(pair.certificate.get());
    ASSERT_NE(curve, nullptr);
    CNCryptEcKey key(pair.key.get(), *curve);
    unsigned char digest[48] = {1, 2, 3, 4, 5};
    char signature[512] = {};
    const unsigned int length = key.signBase64SignatureDSA(digest, sizeof(digest), signature, sizeof(signature));
    ASSERT_GT(length, 0u);
    EXPECT_TRUE(key.verifyBase64SignatureDSA(digest, sizeof(digest), signature, length));
    digest[0] ^= 1;
    EXPECT_FALSE(key.verifyBase64SignatureDSA(digest, sizeof(digest), signature, length));
    digest[0] ^= 1;
    signature[3] = signature[3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(key.verifyBase64SignatureDSA(digest, sizeof(digest), signature, length));
}

}  // namespace
