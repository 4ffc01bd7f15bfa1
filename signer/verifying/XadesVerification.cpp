/*
 * Reads the signing time and policy from XAdES signed properties, and compares the signing
 * certificate they name with the one whose key verified the signature. The comparison goes through
 * each SigningCertificate and SigningCertificateV2 list, matches the digest of a Cert with that of
 * the signer's encoded bytes, and looks at issuer and serial number only where the digest matches.
 * Digests are kept by method and shared between the lists. The checks return empty text when they
 * pass and otherwise the reason.
 */
#include "XadesVerification.h"

#include "Base64Text.h"
#include "DecimalSerial.h"
#include "DistinguishedName.h"
#include "IssuerNameMatch.h"
#include "SignatureProfile.h"
#include "XadesNames.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/enc/XSECCryptoHash.hpp>
#include <xsec/enc/XSECCryptoProvider.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace {

const wchar_t kAnotherCertificate[] = L"the signed properties name another certificate";
const wchar_t kAnotherIssuerSerial[] = L"the signed properties' issuer and serial number are not the signer's";

// The view points into the text it is given and owns nothing, so it must not be kept longer than
// that text.
std::wstring_view AsText(const XMLCh* text)
{
    return text ? std::wstring_view(reinterpret_cast<const wchar_t*>(text)) : std::wstring_view();
}

bool IsXmlSpace(wchar_t c) noexcept
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

std::wstring Trimmed(std::wstring_view text)
{
    while (!text.empty() && IsXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back()))
        text.remove_suffix(1);
    return std::wstring(text);
}

// The element's text without the white space around it.
std::wstring TextOf(const DOMElement* element)
{
    // A missing element and an empty one both read as empty text. The text of nested elements is
    // included, as DOM's getTextContent gathers it.
    return element ? Trimmed(AsText(element->getTextContent())) : std::wstring();
}

// The properties are read in XAdES 1.3.2's namespace, where EN 319 132-1
// keeps them too, and in 1.4.1's: a signing certificate found there is
// checked rather than passed over.
bool IsXades(const DOMElement* element, const XMLCh* localName)
{
    // The prefix plays no part: an XML name is its namespace and local name, so any prefix bound
    // to either namespace is accepted.
    const XMLCh* ns = element->getNamespaceURI();
    return XMLString::equals(element->getLocalName(), localName) &&
           (XMLString::equals(ns, kXadesNamespace) || XMLString::equals(ns, kXades141Namespace));
}

bool IsDsig(const DOMElement* element, const XMLCh* localName)
{
    return XMLString::equals(element->getLocalName(), localName) &&
           XMLString::equals(element->getNamespaceURI(), DSIGConstants::s_unicodeStrURIDSIG);
}

std::vector<const DOMElement*> XadesChildren(const DOMElement* parent, const XMLCh* localName)
{
    // The parent must not be null here, unlike in XadesChild.
    std::vector<const DOMElement*> children;
    for (const DOMElement* child = parent->getFirstElementChild(); child; child = child->getNextElementSibling())
        if (IsXades(child, localName))
            children.push_back(child);
    return children;
}

const DOMElement* XadesChild(const DOMElement* parent, const XMLCh* localName)
{
    // A null parent gives null, so lookups can be nested, as in ReadXadesFacts, without testing
    // each level.
    if (!parent)
        return nullptr;
    for (const DOMElement* child = parent->getFirstElementChild(); child; child = child->getNextElementSibling())
        if (IsXades(child, localName))
            return child;
    return nullptr;
}

const DOMElement* DsigChild(const DOMElement* parent, const XMLCh* localName)
{
    if (!parent)
        return nullptr;
    for (const DOMElement* child = parent->getFirstElementChild(); child; child = child->getNextElementSibling())
        if (IsDsig(child, localName))
            return child;
    return nullptr;
}

// A structure of CryptoAPI decoded from DER; empty when CryptoAPI does not read it.
std::vector<BYTE> Decoded(LPCSTR type, const BYTE* der, DWORD length)
{
    DWORD size = 0;
    // The first call only asks how large the decoded structure will be, and the second fills the
    // buffer.
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, type, der, length, 0, nullptr, nullptr, &size))
        return {};
    std::vector<BYTE> decoded(size);
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, type, der, length, 0, nullptr, decoded.data(), &size))
        return {};
    // The structure holds pointers into this same buffer. Returning the vector in place or by move
    // keeps its address and so the pointers; a copy would still point into the old buffer.
    // Whatever is read through the structure is valid only while the vector lives.
    return decoded;
}

// The certificate's digest in each method asked for, made once by the
// library's hash, as the signer makes it.
class CertificateDigests {
public:
    // The certificate is borrowed without adding a reference, so it has to outlive this object.
    // CheckSigningCertificate keeps the object within one call.
    explicit CertificateDigests(PCCERT_CONTEXT certificate) : m_certificate(certificate) {}

    const std::string& Of(const std::wstring& method)
    {
        const auto found = m_digests.find(method);
        if (found != m_digests.end())
            return found->second;
        const std::unique_ptr<XSECCryptoHash> hash(
            XSECPlatformUtils::g_cryptoProvider->hash(reinterpret_cast<const XMLCh*>(method.c_str())));
        // The digest is taken over the certificate's whole DER encoding.
        hash->hash(m_certificate->pbCertEncoded, m_certificate->cbCertEncoded);
        unsigned char digest[64];  // SHA-512's
        const unsigned int length = hash->finish(digest, sizeof digest);
        // Only the bytes that finish reports are kept, 32 of the 64 for SHA-256, so that the text
        // can equal a decoded DigestValue. The reference returned stays valid when other methods
        // are added, because a map does not move its entries.
        return m_digests[method] = std::string(reinterpret_cast<const char*>(digest), length);
    }

private:
    PCCERT_CONTEXT m_certificate;
    std::map<std::wstring, std::string> m_digests;
};

// Decimal digits, compared as numbers: leading zeros do not count.
bool SameDecimal(std::wstring_view written, const std::wstring& decimal)
{
    if (written.empty())
        return false;
    // Anything but digits fails, so a sign or a space inside the number is no match.
    for (const wchar_t c : written)
        if (c < L'0' || c > L'9')
            return false;
    // The last digit is always kept: "007" becomes "7", and "000" stops at "0" rather than
    // becoming empty.
    while (written.size() > 1 && written.front() == L'0')
        written.remove_prefix(1);
    return written == decimal;
}

// XAdES 1.3.2's IssuerSerial: the name as text, the serial in decimal.
std::wstring CheckIssuerSerial(const DOMElement* issuerSerial, PCCERT_CONTEXT signer)
{
    const CERT_INFO& info = *signer->pCertInfo;
    const std::wstring name = TextOf(DsigChild(issuerSerial, u"X509IssuerName"));
    bool sameName = false;
    try {
        // A name that cannot be parsed gets a reason that quotes it, and the serial number is then
        // not looked at. A name that parses but differs shares its reason with a wrong serial
        // number.
        sameName = SameDistinguishedName(name, info.Issuer.pbData, info.Issuer.cbData);
    } catch (const std::invalid_argument&) {
        return L"the signed properties' issuer name '" + name + L"' cannot be read";
    }
    const std::wstring serial = TextOf(DsigChild(issuerSerial, u"X509SerialNumber"));
    if (!sameName || !SameDecimal(serial, DecimalSerial(info.SerialNumber.pbData, info.SerialNumber.cbData)))
        return kAnotherIssuerSerial;
    return std::wstring();
}

// The name of a directoryName against the certificate's issuer.
bool IsIssuer(const CERT_NAME_BLOB& name, const CERT_NAME_BLOB& issuer)
{
    // Identical DER is the same name whatever it holds, so a match here needs no conversion to
    // text, which can throw.
    if (name.cbData == issuer.cbData && memcmp(name.pbData, issuer.pbData, name.cbData) == 0)
        return true;
    try {
        // Going through text lets two encodings of one name match, for instance when they differ
        // only in string type or letter case. A name that cannot be written or compared counts as
        // no match.
        return SameDistinguishedName(DistinguishedNameText(name.pbData, name.cbData), issuer.pbData, issuer.cbData);
    } catch (const std::invalid_argument&) {
        return false;
    }
}

// IssuerSerialV2: base64 of the DER of SEQUENCE { issuer GeneralNames,
// serialNumber INTEGER }; one of the names must be the issuer's as a
// directoryName.
std::wstring CheckIssuerSerialV2(const DOMElement* issuerSerial, PCCERT_CONTEXT signer)
{
    const wchar_t kUnreadable[] = L"the signed properties' IssuerSerialV2 cannot be read";
    std::string der;
    if (!DecodeSpacedBase64(TextOf(issuerSerial), der))
        return kUnreadable;
    // This decoding only splits the sequence: each element stays an encoded blob of its own, which
    // is why the names and the serial number are decoded again below.
    const std::vector<BYTE> sequence =
        Decoded(X509_SEQUENCE_OF_ANY, reinterpret_cast<const BYTE*>(der.data()), static_cast<DWORD>(der.size()));
    if (sequence.empty())
        return kUnreadable;
    const auto& fields = *reinterpret_cast<const CRYPT_SEQUENCE_OF_ANY*>(sequence.data());
    // The issuer and the serial number are read by position, so there must be at least two
    // elements. Further ones are not looked at.
    if (fields.cValue < 2)
        return kUnreadable;
    const std::vector<BYTE> names = Decoded(X509_ALTERNATE_NAME, fields.rgValue[0].pbData, fields.rgValue[0].cbData);
    const std::vector<BYTE> serial =
        Decoded(X509_MULTI_BYTE_INTEGER, fields.rgValue[1].pbData, fields.rgValue[1].cbData);
    if (names.empty() || serial.empty())
        return kUnreadable;

    const CERT_INFO& info = *signer->pCertInfo;
    const auto& generalNames = *reinterpret_cast<const CERT_ALT_NAME_INFO*>(names.data());
    bool issuer = false;
    // One matching directoryName is enough and ends the loop. Names of other kinds, such as a DNS
    // name, are passed over.
    for (DWORD i = 0; i < generalNames.cAltEntry && !issuer; ++i) {
        const CERT_ALT_NAME_ENTRY& entry = generalNames.rgAltEntry[i];
        issuer = entry.dwAltNameChoice == CERT_ALT_NAME_DIRECTORY_NAME && IsIssuer(entry.DirectoryName, info.Issuer);
    }
    // CertCompareIntegerBlob compares numbers: a sign byte's padding does not count.
    auto* serialNumber = const_cast<CRYPT_INTEGER_BLOB*>(reinterpret_cast<const CRYPT_INTEGER_BLOB*>(serial.data()));
    if (!issuer || !CertCompareIntegerBlob(serialNumber, const_cast<CRYPT_INTEGER_BLOB*>(&info.SerialNumber)))
        return kAnotherIssuerSerial;
    return std::wstring();
}

// Every issuer serial that the Cert carries must be the signer's; the
// SigningCertificate of XAdES 1.3.2 requires IssuerSerial.
std::wstring CheckIssuerSerials(const DOMElement* cert, bool version2, PCCERT_CONTEXT signer)
{
    const DOMElement* issuerSerial = XadesChild(cert, u"IssuerSerial");
    // A SigningCertificateV2 may leave the issuer and serial number out, and the digest then
    // decides alone.
    if (!issuerSerial && !version2)
        return kAnotherIssuerSerial;
    if (issuerSerial) {
        std::wstring reason = CheckIssuerSerial(issuerSerial, signer);
        if (!reason.empty())
            return reason;
    }
    // Reached only when an IssuerSerial, if there is one, has matched; a Cert that carries both
    // forms must pass both.
    if (const DOMElement* issuerSerialV2 = XadesChild(cert, u"IssuerSerialV2"))
        return CheckIssuerSerialV2(issuerSerialV2, signer);
    return std::wstring();
}

// One SigningCertificate or SigningCertificateV2: its list of Cert.
std::wstring CheckCertificateList(const DOMElement* list, bool version2, PCCERT_CONTEXT signer,
                                  CertificateDigests& digests)
{
    const std::vector<const DOMElement*> certs = XadesChildren(list, u"Cert");
    if (certs.empty())
        return L"the signed properties name no certificate";
    struct Digest {
        std::wstring method;
        std::wstring value;
    };
    // One entry for each Cert, in the same order: the loop below adds exactly one or returns, so
    // written[i] belongs to certs[i].
    std::vector<Digest> written;
    // A method that is not made here is refused wherever it stands, before
    // any digest counts.
    for (const DOMElement* cert : certs) {
        const DOMElement* certDigest = XadesChild(cert, u"CertDigest");
        const DOMElement* method = DsigChild(certDigest, u"DigestMethod");
        const DOMElement* value = DsigChild(certDigest, u"DigestValue");
        if (!method || !value)
            return L"the signed properties' certificate digest is incomplete";
        std::wstring uri(AsText(method->getAttributeNS(nullptr, u"Algorithm")));
        if (!IsProfileDigestMethod(uri))
            return L"the signed properties' certificate digest method '" + uri + L"' is refused";
        written.push_back({std::move(uri), TextOf(value)});
    }
    // This reason stands if no digest in the list is the signer's.
    std::wstring reason = kAnotherCertificate;
    for (size_t i = 0; i < certs.size(); ++i) {
        std::string value;
        if (!DecodeSpacedBase64(written[i].value, value))
            return L"the signed properties' certificate digest is not base64";
        // Another digest is no error by itself, as a list may also name other certificates, such
        // as those of the chain.
        if (value != digests.Of(written[i].method))
            continue;
        const std::wstring issuerSerial = CheckIssuerSerials(certs[i], version2, signer);
        // One Cert with the right digest and issuer serial settles the list. Entries after it are
        // not decoded, so their digest values are not judged.
        if (issuerSerial.empty())
            return std::wstring();
        // The first Cert of the signer's digest says why it is not the signer's.
        if (reason == kAnotherCertificate)
            reason = issuerSerial;
    }
    return reason;
}

}  // namespace

XadesFacts ReadXadesFacts(const DOMElement* signedProperties)
{
    XadesFacts facts;
    const DOMElement* properties = XadesChild(signedProperties, u"SignedSignatureProperties");
    // Each missing level gives null and in the end empty text, so properties without a time or a
    // policy leave those columns empty. Only the first SignedSignatureProperties is read here,
    // whereas CheckSigningCertificate goes through them all.
    facts.signingTime = TextOf(XadesChild(properties, u"SigningTime"));
    const DOMElement* policy = XadesChild(XadesChild(properties, u"SignaturePolicyIdentifier"), u"SignaturePolicyId");
    facts.policyId = TextOf(XadesChild(XadesChild(policy, u"SigPolicyId"), u"Identifier"));
    return facts;
}

std::wstring CheckSigningCertificate(const DOMElement* signedProperties, PCCERT_CONTEXT signer)
{
    // One object serves all the lists, so a SigningCertificate and a SigningCertificateV2 that
    // both use SHA-256 have the certificate hashed once.
    CertificateDigests digests(signer);
    for (const DOMElement* properties : XadesChildren(signedProperties, u"SignedSignatureProperties"))
        for (const DOMElement* child = properties->getFirstElementChild(); child;
             child = child->getNextElementSibling()) {
            const bool version1 = IsXades(child, u"SigningCertificate");
            if (!version1 && !IsXades(child, u"SigningCertificateV2"))
                continue;
            // Each list has to pass by itself: a SigningCertificateV2 that names the signer does
            // not make up for a SigningCertificate that names another certificate.
            std::wstring reason = CheckCertificateList(child, !version1, signer, digests);
            if (!reason.empty())
                return reason;
        }
    return std::wstring();
}
