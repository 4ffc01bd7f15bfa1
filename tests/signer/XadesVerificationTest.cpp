// What a verifier holds XAdES signed properties to, and what it reads of
// them: over what our signer writes (both versions of the signing
// certificate, with and without a policy), over the same with one element
// changed, over issuer names in the forms other signers write, and over a
// hand-written list of the kind other signers make (a chain of two Certs).
#include "DerWriter.h"
#include "IssuerNameMatch.h"
#include "ParsedAsSign.h"
#include "SignerTestSupport.h"
#include "TestCertificates.h"
#include "XadesVerification.h"

#include <windows.h>
#include <wincrypt.h>
#include <bcrypt.h>

#include "BCryptOwners.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace {

const XMLCh kXades[] = u"http://uri.etsi.org/01903/v1.3.2#";
const XMLCh kDsig[] = u"http://www.w3.org/2000/09/xmldsig#";
// CheckSigningCertificate answers with a reason text, empty when it accepts the certificate. These
// are compared in full, so a change of wording in the library must be made here as well.
const wchar_t kAnotherCertificate[] = L"the signed properties name another certificate";
const wchar_t kAnotherIssuerSerial[] = L"the signed properties' issuer and serial number are not the signer's";
const wchar_t kIssuerSerialV2Unreadable[] = L"the signed properties' IssuerSerialV2 cannot be read";
// The chained certificate's issuer, the intermediate CA, as .NET and
// CryptoAPI write it: ", " between RDNs, special values quoted with their
// quotes doubled, S for the state, the UTF-8 as characters.
const wchar_t kIssuerAsCryptoApiWritesIt[] =
    L"CN=Quillforge Test Intermediate CA, OU=\" #lead\", O=\"Quillforge \"\"Tests\"\", Inc.\", L=S\u00e3o Paulo, "
    L"S=SP, C=BR";

// The cast holds because wchar_t and XMLCh are both 16-bit units on Windows. The result points
// into the string's own buffer, so a temporary may be passed only where it is used up within the
// same full expression, as in setTextContent(Xml(...)).
const XMLCh* Xml(const std::wstring& text)
{
    return reinterpret_cast<const XMLCh*>(text.c_str());
}

// A null pointer becomes an empty string, because std::wstring cannot be built from null.
std::wstring Text(const XMLCh* text)
{
    return text ? reinterpret_cast<const wchar_t*>(text) : L"";
}

// Takes the first match in document order, or null when nothing matches. Tests that insert a clone
// before an element rely on this order: from then on the clone is what is found here.
DOMElement* First(DOMDocument* document, const XMLCh* ns, const XMLCh* localName)
{
    return static_cast<DOMElement*>(document->getElementsByTagNameNS(ns, localName)->item(0));
}

DOMElement* FirstXades(DOMDocument* document, const XMLCh* localName)
{
    return First(document, kXades, localName);
}

// removeChild only detaches the node and hands it back. The release frees it, so the pointer
// passed in must not be used afterwards.
void Remove(DOMElement* element)
{
    element->getParentNode()->removeChild(element)->release();
}

// The context keeps its own copy of the encoded bytes, so the local string may go at the return.
// If the bytes do not parse, the owner comes back empty, which the callers assert on.
UniqueCertContext CertificateFile(const wchar_t* name)
{
    const std::string der = ReadTestCertificateFile(std::wstring(name) + L".cert.der");
    return UniqueCertContext(CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                                          static_cast<DWORD>(der.size())));
}

std::wstring Base64(const std::string& bytes)
{
    const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
    const auto length = static_cast<DWORD>(bytes.size());
    DWORD size = 0;
    // With a null buffer the call only reports the size needed, which counts the terminating null:
    // 45 for a 32-byte digest.
    CryptBinaryToStringW(data, length, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, nullptr, &size);
    std::wstring text(size, L'\0');
    if (!CryptBinaryToStringW(data, length, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, text.data(), &size))
        return std::wstring();
    // The second call sets size to the characters written without the null, 44 for a 32-byte
    // digest. Without this resize the string would end in a null character and compare unequal to
    // the same base64 from elsewhere.
    text.resize(size);
    return text;
}

// Broken into lines, as Santuario writes long base64.
std::wstring Wrapped(const std::wstring& base64, size_t width)
{
    // The last line may be shorter and also ends in a line feed: 44 characters at width 16 give
    // lines of 16, 16 and 12. The width must not be zero, or the loop would not advance.
    std::wstring lines;
    for (size_t at = 0; at < base64.size(); at += width)
        lines += base64.substr(at, width) + L"\n";
    return lines;
}

// The certificate's digest by CNG, apart from the library's hash that the check uses.
std::wstring Digest(const wchar_t* algorithm, PCCERT_CONTEXT certificate)
{
    // The algorithm is declared before the hash so that the hash, made from it, is destroyed
    // first.
    UniqueBCryptAlgorithm provider;
    UniqueBCryptHash hash;
    DWORD length = 0;
    DWORD written = 0;
    // NTSTATUS failures are negative, hence the tests for less than zero. The length is asked of
    // the provider (20 bytes for SHA-1, 32 for SHA-256, 48 for SHA-384), so one function serves
    // each algorithm. A null object buffer leaves the hash object's memory to CNG. The hash runs
    // over the whole encoded certificate, and a failed step gives an empty string.
    if (BCryptOpenAlgorithmProvider(provider.put(), algorithm, nullptr, 0) < 0 ||
        BCryptGetProperty(provider.get(), BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&length), sizeof length,
                          &written, 0) < 0 ||
        BCryptCreateHash(provider.get(), hash.put(), nullptr, 0, nullptr, 0, 0) < 0 ||
        BCryptHashData(hash.get(), certificate->pbCertEncoded, certificate->cbCertEncoded, 0) < 0)
        return std::wstring();
    std::string digest(length, '\0');
    if (BCryptFinishHash(hash.get(), reinterpret_cast<PUCHAR>(digest.data()), length, 0) < 0)
        return std::wstring();
    return Base64(digest);
}

std::string NameDer(const CERT_NAME_BLOB& name)
{
    // The length is passed explicitly because DER may hold zero bytes, at which a C string would
    // end.
    return std::string(reinterpret_cast<const char*>(name.pbData), name.cbData);
}

// IssuerSerialV2's text for that issuer name and serial number content.
std::wstring IssuerSerialV2(const std::string& issuer, const std::string& serialContent)
{
    // Builds a SEQUENCE of two parts: the GeneralNames, with the issuer's Name wrapped as a
    // directoryName, and the INTEGER serial number. The serial's content bytes go in just as
    // given, which lets a test write one with an extra leading zero byte.
    const std::string generalNames = DerElement(kDerSequence, DerElement(kDerDirectoryName, issuer));
    return Base64(DerElement(kDerSequence, generalNames + DerElement(kDerInteger, serialContent)));
}

// One way of signing. The certificate is a function so that it is looked up when the form is used.
// The policyId must not be null, because its first character is read to choose between BES and
// EPES.
struct XadesForm {
    const char* name;
    const TestCertificate& (*certificate)();
    const wchar_t* method;
    long version;
    const wchar_t* policyId;  // empty: XAdES-BES
};

// What a signing leaves for the checks: the XML, and the time that the signer itself reports,
// against which the time read back from the XML is compared.
struct SignedForm {
    std::wstring xml;
    std::wstring signingTime;
};

// The result goes out through a parameter because ASSERT macros need a function that returns void.
// A failed assertion leaves this function alone, so callers must test HasFatalFailure before they
// use signedForm.
void SignInForm(const XadesForm& form, SignedForm& signedForm)
{
    CXmlSigner signer;
    ASSERT_TRUE(signer.SetSignatureMethod(form.method));
    ASSERT_TRUE(signer.SetSignatureFormat(*form.policyId ? L"XAdES-EPES" : L"XAdES-BES"));
    ASSERT_TRUE(signer.SetSigningCertificateVersion(form.version));
    // The same test that chose XAdES-EPES above decides here, so the identifier and digest are set
    // just for that format. The tests read back the identifier, not the digest.
    if (*form.policyId) {
        ASSERT_TRUE(signer.SetSignaturePolicyId(form.policyId));
        ASSERT_TRUE(signer.SetSignaturePolicyDigest(L"OESo4uE2ebzOYaG4YazF22/LXFo4ekhPCZ1reagb+sw="));
    }
    Select(signer, form.certificate());
    const Watched call = WatchedSign(signer, L"<invoice><total>12.50</total></invoice>");
    ASSERT_TRUE(call.result) << Describe(call.boxes);
    signedForm = {signer.GetSignedXml().str(), signer.GetSigningTime()};
}

// Signs in each form, then checks the properties once against the signer's certificate and once
// against an unrelated one. The second check shows that an empty answer is not simply what the
// function gives for any certificate.
TEST(XadesVerification, OurSignedPropertiesNameTheSignerAndNoOther)
{
    const XadesForm forms[] = {
        {"v1 rsa-sha1", Rsa2048Certificate, L"rsa-sha1", 1, L""},
        {"v2 rsa-sha256 with an OID policy", Rsa2048Certificate, L"rsa-sha256", 2, L"urn:oid:2.16.724.1.3.1.1.2.1.9"},
        {"v1 rsa-sha512 chained with a policy", ChainedCertificate, L"rsa-sha512", 1, L"http://example.com/policy/3"},
        {"v2 rsa-sha256 chained", ChainedCertificate, L"rsa-sha256", 2, L""},
    };
    // This certificate signs none of the forms above, so it is the wrong one for every row.
    const UniqueCertContext another = FindTestCertificate(Rsa1024Certificate());
    ASSERT_TRUE(another);
    for (const XadesForm& form : forms) {
        SCOPED_TRACE(form.name);
        SignedForm signedForm;
        SignInForm(form, signedForm);
        // Without this return, a signing that failed in the helper would go on to be parsed as an
        // empty document.
        if (HasFatalFailure())
            return;
        ParsedAsSign parsed(signedForm.xml);
        ASSERT_TRUE(parsed.Document());
        const DOMElement* properties = FirstXades(parsed.Document(), u"SignedProperties");
        ASSERT_TRUE(properties);
        const UniqueCertContext signer = FindTestCertificate(form.certificate());
        ASSERT_TRUE(signer);

        EXPECT_EQ(CheckSigningCertificate(properties, signer.get()), L"");
        EXPECT_EQ(CheckSigningCertificate(properties, another.get()), kAnotherCertificate);
        const XadesFacts facts = ReadXadesFacts(properties);
        EXPECT_EQ(facts.signingTime, signedForm.signingTime);
        // The comparison above would also hold if both times were empty. Twenty characters is the
        // length of a time such as 2024-03-05T08:09:10Z.
        EXPECT_EQ(facts.signingTime.size(), 20u);
        EXPECT_EQ(facts.policyId, form.policyId);
    }
}

// The certificates that a change puts into the properties.
struct Certificates {
    // Borrowed pointers: the UniqueCertContext owners in the test must outlive the rows that use
    // them.
    PCCERT_CONTEXT signer;
    PCCERT_CONTEXT another;
    PCCERT_CONTEXT root;  // the issuer of the signer's issuer
};

// One row: the version (1 or 2) picks the signed document to start from, change edits its parsed
// tree in place, and reason is the exact answer expected, empty for acceptance.
struct Change {
    const char* name;
    long version;
    std::function<void(DOMDocument*, const Certificates&)> change;
    std::wstring reason;
};

void SetDigest(DOMDocument* document, const wchar_t* method, const std::wstring& value)
{
    // Edits the first CertDigest in the document. Rows that have inserted a clone before the
    // original thus change the clone and leave the original as signed.
    DOMElement* certDigest = FirstXades(document, u"CertDigest");
    static_cast<DOMElement*>(certDigest->getElementsByTagNameNS(kDsig, u"DigestMethod")->item(0))
        ->setAttributeNS(nullptr, u"Algorithm", reinterpret_cast<const XMLCh*>(method));
    certDigest->getElementsByTagNameNS(kDsig, u"DigestValue")->item(0)->setTextContent(Xml(value));
}

DOMElement* CertDigestValue(DOMDocument* document)
{
    // The search starts inside CertDigest because DigestValue is also the name of the element that
    // holds a signature's reference digests, which a search of the whole document could meet
    // first.
    return static_cast<DOMElement*>(
        FirstXades(document, u"CertDigest")->getElementsByTagNameNS(kDsig, u"DigestValue")->item(0));
}

const wchar_t kSha1[] = L"http://www.w3.org/2000/09/xmldsig#sha1";
const wchar_t kSha256[] = L"http://www.w3.org/2001/04/xmlenc#sha256";
const wchar_t kSha384[] = L"http://www.w3.org/2001/04/xmldsig-more#sha384";

// Each row changes one thing in what our signer wrote for the chained
// certificate (v1 or v2, SHA-256) and says what the check then answers.
TEST(XadesVerification, OneChangedElementDecidesTheAnswer)
{
    // The two rows "as signed" are the controls: they must pass for a refusal elsewhere to be put
    // down to the change. The edits no longer fit the signature value, but that does not matter
    // here, since the check is given the properties and a certificate and no signature.
    const Change changes[] = {
        {"v1 as signed", 1, [](DOMDocument*, const Certificates&) {}, L""},
        {"v1 digest with one character changed", 1,
         [](DOMDocument* d, const Certificates&) {
             DOMElement* value = CertDigestValue(d);
             std::wstring digest = Text(value->getTextContent());
             // Swaps one base64 character for another, so the value still decodes to the same
             // length. The expected answer is therefore that the digest differs, not that it is
             // not base64.
             digest[3] = digest[3] == L'A' ? L'B' : L'A';
             value->setTextContent(Xml(digest));
         },
         kAnotherCertificate},
        {"v1 SHA-1 and the SHA-1 digest", 1,
         [](DOMDocument* d, const Certificates& c) { SetDigest(d, kSha1, Digest(BCRYPT_SHA1_ALGORITHM, c.signer)); },
         L""},
        {"v1 SHA-384 and the SHA-384 digest", 1,
         [](DOMDocument* d, const Certificates& c) {
             SetDigest(d, kSha384, Digest(BCRYPT_SHA384_ALGORITHM, c.signer));
         },
         L""},
        {"v1 SHA-1 named over the SHA-256 digest", 1,
         [](DOMDocument* d, const Certificates& c) { SetDigest(d, kSha1, Digest(BCRYPT_SHA256_ALGORITHM, c.signer)); },
         kAnotherCertificate},
        {"v1 MD5", 1,
         [](DOMDocument* d, const Certificates&) {
             SetDigest(d, L"http://www.w3.org/2001/04/xmldsig-more#md5", L"AAAAAAAAAAAAAAAAAAAAAA==");
         },
         L"the signed properties' certificate digest method 'http://www.w3.org/2001/04/xmldsig-more#md5' is refused"},
        {"v1 SHA-224, which the platform does not make", 1,
         [](DOMDocument* d, const Certificates&) {
             // The value decodes to three bytes, where SHA-224 makes 28. The answer expected is
             // still about the method, so an unsupported method is reported ahead of a digest that
             // does not fit.
             SetDigest(d, L"http://www.w3.org/2001/04/xmldsig-more#sha224", L"AAAA");
         },
         L"the signed properties' certificate digest method 'http://www.w3.org/2001/04/xmldsig-more#sha224' is "
         L"refused"},
        {"v1 digest in lines", 1,
         [](DOMDocument* d, const Certificates&) {
             DOMElement* value = CertDigestValue(d);
             // White space is allowed within base64 in XML, so the leading line feed and spaces
             // and the breaks every 16 characters must not change the answer.
             value->setTextContent(Xml(L"\n  " + Wrapped(Text(value->getTextContent()), 16)));
         },
         L""},
        {"v1 digest not base64", 1,
         [](DOMDocument* d, const Certificates&) { CertDigestValue(d)->setTextContent(u"not base64!"); },
         L"the signed properties' certificate digest is not base64"},
        {"v1 DigestMethod missing", 1,
         [](DOMDocument* d, const Certificates&) {
             // Goes through CertDigest so that the DigestMethod removed is the certificate's and
             // not one of the signature's references.
             Remove(static_cast<DOMElement*>(
                 FirstXades(d, u"CertDigest")->getElementsByTagNameNS(kDsig, u"DigestMethod")->item(0)));
         },
         L"the signed properties' certificate digest is incomplete"},
        {"v1 serial number plus one", 1,
         [](DOMDocument* d, const Certificates&) {
             DOMElement* serial = First(d, kDsig, u"X509SerialNumber");
             std::wstring number = Text(serial->getTextContent());
             // Changes the last digit without a carry: a number ending in 401 then ends in 402,
             // and a final 9 would become 8. The text remains a decimal number of the same length,
             // so only its value can cause the refusal.
             number.back() = number.back() == L'9' ? L'8' : static_cast<wchar_t>(number.back() + 1);
             serial->setTextContent(Xml(number));
         },
         kAnotherIssuerSerial},
        {"v1 serial number with leading zeros and white space", 1,
         [](DOMDocument* d, const Certificates&) {
             DOMElement* serial = First(d, kDsig, u"X509SerialNumber");
             // The serial number is compared as a number: leading zeros and surrounding white
             // space do not alter its value.
             serial->setTextContent(Xml(L"\n 000" + Text(serial->getTextContent()) + L" \n"));
         },
         L""},
        {"v1 serial number in hexadecimal", 1,
         [](DOMDocument* d, const Certificates&) {
             // This is the signer's own serial number written in base 16. X509SerialNumber holds a
             // decimal integer, so the hexadecimal form must not match, and it is answered as a
             // different serial number.
             First(d, kDsig, u"X509SerialNumber")->setTextContent(u"7FEDCBA9876543210FEDCBA9876543210FEDCBA9");
         },
         kAnotherIssuerSerial},
        {"v1 issuer name as CryptoAPI writes it", 1,
         [](DOMDocument* d, const Certificates&) {
             First(d, kDsig, u"X509IssuerName")->setTextContent(Xml(kIssuerAsCryptoApiWritesIt));
         },
         L""},
        {"v1 issuer name of the root", 1,
         [](DOMDocument* d, const Certificates&) {
             // A well-formed name of a different issuer, so the answer is a mismatch. The next row
             // has text with no attribute type, which is reported as unreadable instead.
             First(d, kDsig, u"X509IssuerName")->setTextContent(u"O=Quillforge Tests,CN=Quillforge Test Root CA");
         },
         kAnotherIssuerSerial},
        {"v1 issuer name that is not a name", 1,
         [](DOMDocument* d, const Certificates&) {
             First(d, kDsig, u"X509IssuerName")->setTextContent(u"Quillforge Test Intermediate CA");
         },
         L"the signed properties' issuer name 'Quillforge Test Intermediate CA' cannot be read"},
        {"v1 IssuerSerial missing", 1,
         [](DOMDocument* d, const Certificates&) { Remove(FirstXades(d, u"IssuerSerial")); }, kAnotherIssuerSerial},
        {"v1 SigningCertificate missing", 1,
         [](DOMDocument* d, const Certificates&) { Remove(FirstXades(d, u"SigningCertificate")); }, L""},
        {"v1 no Cert", 1, [](DOMDocument* d, const Certificates&) { Remove(FirstXades(d, u"Cert")); },
         L"the signed properties name no certificate"},
        {"v1 another certificate's Cert before the signer's", 1,
         [](DOMDocument* d, const Certificates& c) {
             // The clone must be made before SetDigest runs and inserted before the original, so
             // that the other certificate's digest lands in the clone. The list then holds a Cert
             // that does not match followed by the signer's untouched one, and one matching Cert
             // is enough.
             DOMElement* cert = FirstXades(d, u"Cert");
             auto* other = static_cast<DOMElement*>(cert->cloneNode(true));
             cert->getParentNode()->insertBefore(other, cert);
             SetDigest(d, kSha256, Digest(BCRYPT_SHA256_ALGORITHM, c.another));
         },
         L""},
        {"v2 as signed", 2, [](DOMDocument*, const Certificates&) {}, L""},
        {"v2 digest of another certificate", 2,
         [](DOMDocument* d, const Certificates& c) {
             // IssuerSerialV2 still names the signer's issuer and serial number, so this row shows
             // that they do not make up for a wrong digest.
             SetDigest(d, kSha256, Digest(BCRYPT_SHA256_ALGORITHM, c.another));
         },
         kAnotherCertificate},
        {"v2 IssuerSerialV2 missing", 2,
         [](DOMDocument* d, const Certificates&) { Remove(FirstXades(d, u"IssuerSerialV2")); }, L""},
        {"v2 IssuerSerialV2 in lines", 2,
         [](DOMDocument* d, const Certificates&) {
             DOMElement* issuerSerial = FirstXades(d, u"IssuerSerialV2");
             issuerSerial->setTextContent(Xml(Wrapped(Text(issuerSerial->getTextContent()), 64)));
         },
         L""},
        {"v2 IssuerSerialV2 of another serial number", 2,
         [](DOMDocument* d, const Certificates& c) {
             std::string serial = SerialNumberContent(c.signer);
             // Flips the lowest bit of the last content byte, for example A9 to A8. The length and
             // sign stay as they were, so the DER is still well formed and only the number
             // differs.
             serial.back() = static_cast<char>(serial.back() ^ 1);
             FirstXades(d, u"IssuerSerialV2")
                 ->setTextContent(Xml(IssuerSerialV2(NameDer(c.signer->pCertInfo->Issuer), serial)));
         },
         kAnotherIssuerSerial},
        {"v2 IssuerSerialV2 of another issuer", 2,
         [](DOMDocument* d, const Certificates& c) {
             // The root's subject is a valid name but not the signer's issuer, which is the
             // intermediate CA. The serial number is left right so that the name alone decides.
             FirstXades(d, u"IssuerSerialV2")
                 ->setTextContent(
                     Xml(IssuerSerialV2(NameDer(c.root->pCertInfo->Subject), SerialNumberContent(c.signer))));
         },
         kAnotherIssuerSerial},
        {"v2 IssuerSerialV2 with the serial's sign byte", 2,
         [](DOMDocument* d, const Certificates& c) {
             // The serial's first byte is 7F, whose top bit is clear, so the added zero byte is
             // not needed to keep the number positive. The value is unchanged, and the row expects
             // the longer form to match.
             FirstXades(d, u"IssuerSerialV2")
                 ->setTextContent(Xml(IssuerSerialV2(NameDer(c.signer->pCertInfo->Issuer),
                                                     std::string(1, '\0') + SerialNumberContent(c.signer))));
         },
         L""},
        {"v2 IssuerSerialV2 that is not DER", 2,
         [](DOMDocument* d, const Certificates&) { FirstXades(d, u"IssuerSerialV2")->setTextContent(u"AAAA"); },
         kIssuerSerialV2Unreadable},
        {"v2 a second SigningCertificateV2 naming another certificate", 2,
         [](DOMDocument* d, const Certificates& c) {
             // As with the cloned Cert above, the clone comes first and takes the other
             // certificate's digest. Here the answer is a refusal: a second Cert in one list is
             // tolerated, but a second list that names another certificate is not, even though the
             // original list still names the signer.
             DOMElement* list = FirstXades(d, u"SigningCertificateV2");
             list->getParentNode()->insertBefore(list->cloneNode(true), list);
             SetDigest(d, kSha256, Digest(BCRYPT_SHA256_ALGORITHM, c.another));
         },
         kAnotherCertificate},
    };

    // Signing is done once per version, and the rows share the text.
    SignedForm signedForms[2];
    SignInForm({"v1", ChainedCertificate, L"rsa-sha256", 1, L""}, signedForms[0]);
    SignInForm({"v2", ChainedCertificate, L"rsa-sha256", 2, L""}, signedForms[1]);
    if (HasFatalFailure())
        return;
    const UniqueCertContext signer = FindTestCertificate(ChainedCertificate());
    const UniqueCertContext another = FindTestCertificate(Rsa2048Certificate());
    const UniqueCertContext root = CertificateFile(L"chainroot");
    ASSERT_TRUE(signer && another && root);
    const Certificates certificates{signer.get(), another.get(), root.get()};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // Each row parses the text afresh, so its edits do not reach the next one. The version
        // less one is the index into signedForms.
        ParsedAsSign parsed(signedForms[c.version - 1].xml);
        ASSERT_TRUE(parsed.Document());
        c.change(parsed.Document(), certificates);
        EXPECT_EQ(CheckSigningCertificate(FirstXades(parsed.Document(), u"SignedProperties"), signer.get()), c.reason);
    }
}

enum class Match { Same, Different, Unreadable };

// Turns the exception for text that cannot be read as a name into a third outcome, so the table
// can tell it from a mismatch. Any other exception passes through and fails the test.
Match Compare(const std::wstring& text, const CERT_NAME_BLOB& name)
{
    try {
        return SameDistinguishedName(text, name.pbData, name.cbData) ? Match::Same : Match::Different;
    } catch (const std::invalid_argument&) {
        return Match::Unreadable;
    }
}

// The intermediate CA's name (escaped quotes and comma, a leading space and
// "#", UTF-8) and the one with a multi-valued RDN, a type of no name, a
// control character and characters outside the BMP, in the forms that
// signers write, and names that differ from them.
TEST(IssuerNameMatch, ComparesNamesNotStrings)
{
    // The rows fix what counts as equal. Case, runs of spaces, the spelling of attribute types and
    // the string type do not matter: #0C0378797A, #130378797A and xyz are one value, while
    // #020103, an INTEGER, is not. The order of RDNs matters, but the order within a multi-valued
    // RDN does not: OU=multi+CN=\#hash equals CN=\#hash + OU=multi. Joining two RDNs with a plus
    // makes a different name.
    const struct {
        const wchar_t* certificate;
        std::wstring text;
        Match expected;
    } cases[] = {
        {L"chainca",
         L"CN=Quillforge Test Intermediate CA,OU=\\ #lead,O=Quillforge \\\"Tests\\\"\\, Inc.,"
         L"L=S\\C3\\A3o Paulo,ST=SP,C=BR",
         Match::Same},
        {L"chainca", kIssuerAsCryptoApiWritesIt, Match::Same},
        {L"chainca",
         L" CN = Quillforge Test Intermediate CA ; OU = \\ #lead ; O = \"Quillforge \\\"Tests\\\", Inc.\" ;"
         L" L = S\\c3\\a3o Paulo ; ST = SP ; C = BR ",
         Match::Same},
        {L"chainca",
         L"2.5.4.3=Quillforge Test Intermediate CA,OID.2.5.4.11=\\ #lead,organizationName=Quillforge "
         L"\\\"Tests\\\"\\, Inc.,localityName=S\u00e3o Paulo,stateOrProvinceName=#13025350,c=#0C024252",
         Match::Same},
        {L"chainca",
         L"cn=QUILLFORGE   test intermediate ca,ou=\\#lead,o=quillforge \\\"tests\\\"\\, inc.,"
         L"l=S\u00c3O PAULO,st=sp,c=br",
         Match::Same},
        {L"chainca",
         L"C=BR,ST=SP,L=S\u00e3o Paulo,O=Quillforge \\\"Tests\\\"\\, Inc.,OU=\\ #lead,"
         L"CN=Quillforge Test Intermediate CA",
         Match::Different},
        {L"chainca",
         L"CN=Quillforge Test Intermediate CA,OU=\\ #lead,O=Quillforge \\\"Tests\\\"\\, Inc.,"
         L"L=S\u00e3o Paulo,ST=RJ,C=BR",
         Match::Different},
        {L"chainca",
         L"CN=Quillforge Test Intermediate CA,O=\\ #lead,OU=Quillforge \\\"Tests\\\"\\, Inc.,"
         L"L=S\u00e3o Paulo,ST=SP,C=BR",
         Match::Different},
        {L"chainca",
         L"CN=Quillforge Test Intermediate CA,OU=\\ #lead,O=Quillforge \\\"Tests\\\"\\, Inc.,"
         L"L=S\u00e3o Paulo,ST=SP",
         Match::Different},
        {L"chainca",
         L"CN=Quillforge Test Intermediate CA+OU=\\ #lead,O=Quillforge \\\"Tests\\\"\\, Inc.,"
         L"L=S\u00e3o Paulo,ST=SP,C=BR",
         Match::Different},
        {L"names",
         L"L=eq=ok,ST=tab\\01x,1.3.6.1.4.1.99999.1=#0C0378797A,O=\\CE\\A9mega \\F0\\9F\\98\\80,"
         L"OU=multi+CN=\\#hash",
         Match::Same},
        {L"names",
         L"L=eq=ok, ST=\"tab\x01x\", OID.1.3.6.1.4.1.99999.1=xyz, O=\u03a9mega \U0001F600, "
         L"CN=\\#hash + OU=multi",
         Match::Same},
        {L"names",
         L"L=eq=ok,ST=tab\\01x,1.3.6.1.4.1.99999.1=#130378797A,O=\u03a9mega \U0001F600,"
         L"OU=multi+CN=\\#hash",
         Match::Same},
        {L"names", L"L=eq=ok,ST=tab\\01x,1.3.6.1.4.1.99999.1=xyz,O=\u03a9mega \U0001F600,OU=multi", Match::Different},
        {L"names", L"L=eq=ok,ST=tab\\01x,1.3.6.1.4.1.99999.2=xyz,O=\u03a9mega \U0001F600,OU=multi+CN=\\#hash",
         Match::Different},
        {L"names", L"L=eq=ok,ST=tab\\01x,1.3.6.1.4.1.99999.1=#020103,O=\u03a9mega \U0001F600,OU=multi+CN=\\#hash",
         Match::Different},
        {L"chainca", L"Quillforge Test Intermediate CA", Match::Unreadable},
        {L"chainca", L"CN=a,", Match::Unreadable},
        {L"chainca", L"quillforgeTestAttribute=xyz", Match::Unreadable},
        {L"chainca", L"CN=#123", Match::Unreadable},
        {L"chainca", L"CN=\"open", Match::Unreadable},
        {L"chainca", L"CN=a\\", Match::Unreadable},
        {L"chainca", L"CN=\\C3", Match::Unreadable},
        {L"chainca", L"CN=\"a\"b", Match::Unreadable},
        {L"chainca", L"2.5..4=a", Match::Unreadable},
    };
    for (const auto& c : cases) {
        // PrintToString shows control and non-ASCII characters as escapes, so a failing row can be
        // recognised in the log.
        SCOPED_TRACE(testing::PrintToString(c.text));
        const UniqueCertContext certificate = CertificateFile(c.certificate);
        ASSERT_TRUE(certificate);
        // The file's subject is the name compared with; the certificate's own issuer plays no part
        // here.
        EXPECT_EQ(Compare(c.text, certificate.get()->pCertInfo->Subject), c.expected);
    }
}

// The values go into the markup unescaped, so an ampersand or a less-than sign in them would break
// the document. The double quotes in the issuer's name do no harm in element text.
std::wstring CertElement(const wchar_t* digestMethod, const std::wstring& digest, const std::wstring& issuer,
                         const std::wstring& serial)
{
    return L"<xades:Cert><xades:CertDigest><ds:DigestMethod Algorithm=\"" + std::wstring(digestMethod) +
           L"\"/><ds:DigestValue>" + digest +
           L"</ds:DigestValue></xades:CertDigest><xades:IssuerSerial>"
           L"<ds:X509IssuerName>" +
           issuer + L"</ds:X509IssuerName><ds:X509SerialNumber>" + serial +
           L"</ds:X509SerialNumber></xades:IssuerSerial></xades:Cert>\n";
}

// Signed properties as another signer writes them: the ds prefix, the
// certificate and its CA in the list, the issuer's name in CryptoAPI's
// form, SHA-384 in lines, an implied policy, a time with fractions and an
// offset.
std::wstring OtherSignersProperties(const std::wstring& certs, const XMLCh* listNamespace = kXades)
{
    // The list declares the xades prefix again, so listNamespace moves SigningCertificate and the
    // Certs in it to another namespace while the elements around it stay in 1.3.2. The ds prefix
    // is declared on the root for the Certs to use. Line feeds between elements leave text nodes
    // that a reader must step over.
    return L"<doc xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">\n"
           L"<xades:QualifyingProperties xmlns:xades=\"http://uri.etsi.org/01903/v1.3.2#\" Target=\"#id-1\">\n"
           L"<xades:SignedProperties Id=\"xades-id-1\">\n<xades:SignedSignatureProperties>\n"
           L"<xades:SigningTime> 2024-03-05T08:09:10.123+01:00 </xades:SigningTime>\n"
           L"<xades:SigningCertificate xmlns:xades=\"" +
           Text(listNamespace) + L"\">\n" + certs +
           L"</xades:SigningCertificate>\n"
           L"<xades:SignaturePolicyIdentifier><xades:SignaturePolicyImplied/></xades:SignaturePolicyIdentifier>\n"
           L"</xades:SignedSignatureProperties>\n</xades:SignedProperties>\n</xades:QualifyingProperties>\n</doc>";
}

// The documents are written by hand and carry no signature. The lists vary in order, content and
// namespace, while the signing time and the implied policy are the same in each case.
TEST(XadesVerification, ReadsTheListsThatOtherSignersWrite)
{
    const UniqueCertContext signer = FindTestCertificate(ChainedCertificate());
    const UniqueCertContext ca = CertificateFile(L"chainca");
    ASSERT_TRUE(signer && ca);
    const std::wstring signersCert =
        CertElement(kSha384, Wrapped(Digest(BCRYPT_SHA384_ALGORITHM, signer.get()), 60), kIssuerAsCryptoApiWritesIt,
                    L"730344845988415097185401048072226831495695551401");
    const std::wstring caCert =
        CertElement(kSha1, Digest(BCRYPT_SHA1_ALGORITHM, ca.get()), L"CN=Quillforge Test Root CA, O=Quillforge Tests",
                    L"5377552139962122173746157903305274157202219845");
    // The order of the Certs does not matter, but one must be the signer's. A list in the 1.4.1
    // namespace is still read, so the CA alone is refused there too. In a foreign namespace the
    // same list is not taken for one, and the answer is the same as when SigningCertificate is
    // missing: empty.
    const struct {
        const char* name;
        std::wstring properties;
        std::wstring reason;
    } cases[] = {
        {"the signer's Cert, then its CA's", OtherSignersProperties(signersCert + caCert), L""},
        {"the CA's Cert, then the signer's", OtherSignersProperties(caCert + signersCert), L""},
        {"the CA's Cert alone", OtherSignersProperties(caCert), kAnotherCertificate},
        {"the CA's Cert alone, in the 1.4.1 namespace",
         OtherSignersProperties(caCert, u"http://uri.etsi.org/01903/v1.4.1#"), kAnotherCertificate},
        {"the list in a namespace that is not XAdES", OtherSignersProperties(caCert, u"http://example.com/other#"),
         L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParsedAsSign parsed(c.properties);
        ASSERT_TRUE(parsed.Document());
        const DOMElement* properties = FirstXades(parsed.Document(), u"SignedProperties");
        ASSERT_TRUE(properties);
        EXPECT_EQ(CheckSigningCertificate(properties, signer.get()), c.reason);
        const XadesFacts facts = ReadXadesFacts(properties);
        // The spaces around the time are dropped, but the fraction and the offset stay as written:
        // the time is not converted to UTC.
        EXPECT_EQ(facts.signingTime, L"2024-03-05T08:09:10.123+01:00");
        // An implied policy has no identifier, so it reads the same as no policy at all.
        EXPECT_EQ(facts.policyId, L"");
    }
}

// The identifier stands on its own line, beside a Description. It must come back without the white
// space and without the description's text, and with its urn:oid: prefix kept.
TEST(XadesVerification, ReadsThePolicyIdentifierAsWritten)
{
    ParsedAsSign parsed(
        L"<xades:SignedProperties xmlns:xades=\"http://uri.etsi.org/01903/v1.3.2#\">"
        L"<xades:SignedSignatureProperties><xades:SignaturePolicyIdentifier><xades:SignaturePolicyId>"
        L"<xades:SigPolicyId><xades:Identifier Qualifier=\"OIDAsURN\">\n  urn:oid:2.16.724.1.3.1.1.2.1.9\n"
        L"</xades:Identifier><xades:Description>Pol\u00edtica</xades:Description></xades:SigPolicyId>"
        L"</xades:SignaturePolicyId></xades:SignaturePolicyIdentifier></xades:SignedSignatureProperties>"
        L"</xades:SignedProperties>");
    ASSERT_TRUE(parsed.Document());
    // SignedProperties is the root element here, so it is passed directly.
    const XadesFacts facts = ReadXadesFacts(parsed.Document()->getDocumentElement());
    EXPECT_EQ(facts.policyId, L"urn:oid:2.16.724.1.3.1.1.2.1.9");
    // There is no SigningTime in this document, which gives an empty string and not an error.
    EXPECT_EQ(facts.signingTime, L"");
}

}  // namespace
