/*
 * Checks the XAdES settings, builds the qualifying properties inside a ds:Signature and adds the
 * references that bring them, and KeyInfo, under the signature. One XadesIds value ties the steps
 * together: SetSignatureIds writes its names on the elements, and the later steps point to them as
 * "#" fragments, so all of them must be given the same value. The document's own reference has to
 * exist before SetSignatureIds, and the signed properties must be complete before their reference
 * is digested. Values are formatted as text first and then appended through ElementWriter.
 */
#include "XadesSteps.h"

#include "Base64Text.h"
#include "DecimalSerial.h"
#include "DerWriter.h"
#include "DistinguishedName.h"
#include "ElementIds.h"
#include "XadesNames.h"

#include <xercesc/util/XMLUni.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/dsig/DSIGObject.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGReferenceList.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/XSECCryptoHash.hpp>
#include <xsec/enc/XSECCryptoProvider.hpp>
#include <xsec/utils/XSECPlatformUtils.hpp>

#include <cwchar>
#include <memory>
#include <string>
#include <unordered_set>

XERCES_CPP_NAMESPACE_USE

namespace {

const XMLCh kXadesNamespaceDeclaration[] = u"xmlns:xades";
const XMLCh kId[] = u"Id";

// Works without a copy because wchar_t and XMLCh are both 16-bit units on Windows. The result
// lives only as long as the text passed in.
const XMLCh* AsXml(const wchar_t* text)
{
    return reinterpret_cast<const XMLCh*>(text);
}

std::u16string AsXmlText(const std::wstring& text)
{
    return std::u16string(text.begin(), text.end());
}

// Widens byte by byte, which is right for ASCII alone, such as Base64 or decimal digits.
std::u16string AsXmlText(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

std::u16string Fragment(const std::u16string& id)
{
    return u"#" + id;
}

// Builds the XAdES elements under one parent, each appended as the last child.
class ElementWriter {
public:
    explicit ElementWriter(DOMDocument* document) : m_document(document) {}

    // Returns the new element, so calls nest: the inner call makes the parent that the outer one
    // fills. The prefix is declared once, on QualifyingProperties.
    DOMElement* Xades(DOMElement* parent, const char16_t* localName, const std::u16string& text = std::u16string())
    {
        return Append(parent,
                      m_document->createElementNS(kXadesNamespace, (u"xades:" + std::u16string(localName)).c_str()),
                      text);
    }

    // The XML-Signature elements that XAdES borrows, in the Signature's own
    // (default) namespace.
    DOMElement* Dsig(DOMElement* parent, const char16_t* localName, const std::u16string& text = std::u16string())
    {
        return Append(parent, m_document->createElementNS(DSIGConstants::s_unicodeStrURIDSIG, localName), text);
    }

    void Digest(DOMElement* parent, const wchar_t* digestMethod, const std::u16string& digestValue)
    {
        Dsig(parent, u"DigestMethod")->setAttributeNS(nullptr, u"Algorithm", AsXml(digestMethod));
        Dsig(parent, u"DigestValue", digestValue);
    }

private:
    static DOMElement* Append(DOMElement* parent, DOMElement* element, const std::u16string& text)
    {
        // Empty text adds no node. Other text goes in as a text node, so "&" or "<" in a
        // description stays data rather than markup.
        if (!text.empty())
            element->appendChild(element->getOwnerDocument()->createTextNode(text.c_str()));
        parent->appendChild(element);
        return element;
    }

    DOMDocument* m_document;
};

// The provider hands over ownership of the hash object; this frees it even when hashing throws.
struct ReleaseHash {
    void operator()(XSECCryptoHash* hash) const noexcept { delete hash; }
};

// The certificate's digest with the hash of the signature method, as the
// library digests references.
std::u16string CertificateDigest(PCCERT_CONTEXT certificate, const SignatureProfile& profile)
{
    std::unique_ptr<XSECCryptoHash, ReleaseHash> hash(
        XSECPlatformUtils::g_cryptoProvider->hash(AsXml(profile.digestMethod)));
    hash->hash(certificate->pbCertEncoded, certificate->cbCertEncoded);
    // Larger than the 64 bytes of SHA-512. Only the length that finish returns is encoded: 32
    // bytes of SHA-256 become 44 Base64 characters.
    unsigned char digest[128];
    const unsigned int length = hash->finish(digest, sizeof digest);
    return AsXmlText(EncodeBase64(digest, length));
}

void AppendSigningCertificate(ElementWriter& writer, DOMElement* properties, const SignedPropertiesContent& content)
{
    // A version other than 2 gives the older form. The two differ in the element name and in how
    // issuer and serial number are written: one DER value or two text elements.
    const bool version2 = content.settings.signingCertificateVersion == 2;
    DOMElement* cert =
        writer.Xades(writer.Xades(properties, version2 ? u"SigningCertificateV2" : u"SigningCertificate"), u"Cert");
    // The digest comes before the issuer and serial number, since the schema fixes the order
    // inside Cert.
    writer.Digest(writer.Xades(cert, u"CertDigest"), content.profile.digestMethod,
                  CertificateDigest(content.certificate, content.profile));
    if (version2) {
        // The string holds binary data, possibly with zero bytes, so its size is passed on
        // explicitly.
        const std::string der = IssuerSerialDer(content.certificate);
        writer.Xades(cert, u"IssuerSerialV2",
                     AsXmlText(EncodeBase64(reinterpret_cast<const unsigned char*>(der.data()), der.size())));
    } else {
        DOMElement* issuerSerial = writer.Xades(cert, u"IssuerSerial");
        const CERT_INFO& info = *content.certificate->pCertInfo;
        writer.Dsig(issuerSerial, u"X509IssuerName",
                    AsXmlText(DistinguishedNameText(info.Issuer.pbData, info.Issuer.cbData)));
        // CryptoAPI keeps the serial number with its least significant byte first: stored bytes 01
        // 02 mean 0x0201, which is 513.
        writer.Dsig(issuerSerial, u"X509SerialNumber",
                    AsXmlText(DecimalSerial(info.SerialNumber.pbData, info.SerialNumber.cbData)));
    }
}

// Writes the digest text as the settings hold it; CheckXadesSettings is what compares its decoded
// length with the method.
void AppendSignaturePolicy(ElementWriter& writer, DOMElement* properties, const XadesSettings& settings)
{
    DOMElement* policy = writer.Xades(writer.Xades(properties, u"SignaturePolicyIdentifier"), u"SignaturePolicyId");
    DOMElement* id = writer.Xades(policy, u"SigPolicyId");
    // With the policy "urn:oid:1.2.3" the identifier also gets the Qualifier attribute; an "http:"
    // policy gets none.
    DOMElement* identifier = writer.Xades(id, u"Identifier", AsXmlText(settings.policyId));
    // An OID written as a URN says so, as XAdES asks.
    if (settings.policyId.compare(0, 8, L"urn:oid:") == 0)
        identifier->setAttributeNS(nullptr, u"Qualifier", u"OIDAsURN");
    if (!settings.policyDescription.empty())
        writer.Xades(id, u"Description", AsXmlText(settings.policyDescription));
    writer.Digest(writer.Xades(policy, u"SigPolicyHash"), settings.policyDigestMethod,
                  AsXmlText(settings.policyDigest));
}

void AppendSignerRole(ElementWriter& writer, DOMElement* properties, const XadesSettings& settings)
{
    // The certificate version governs the role element as well, so one signature does not mix the
    // two generations.
    const bool version2 = settings.signingCertificateVersion == 2;
    DOMElement* roles =
        writer.Xades(writer.Xades(properties, version2 ? u"SignerRoleV2" : u"SignerRole"), u"ClaimedRoles");
    writer.Xades(roles, u"ClaimedRole", AsXmlText(settings.signerRole));
}

// Looks at direct children only and compares local names without the namespace. The first match
// wins; null when there is none.
DOMElement* ChildElement(const DOMElement* parent, const XMLCh* localName)
{
    for (DOMElement* child = parent->getFirstElementChild(); child; child = child->getNextElementSibling())
        if (XMLString::equals(child->getLocalName(), localName))
            return child;
    return nullptr;
}

}  // namespace

// The policy fields are checked for XAdES-EPES only, the one format that writes them. The first
// problem is reported and ends the check.
bool CheckXadesSettings(const XadesSettings& settings, CErrorReporter& errors)
{
    if (settings.format == SignatureFormat::XadesEpes) {
        if (settings.policyId.empty()) {
            errors.Report(L"XAdES-EPES needs the signature policy's identifier: set SignaturePolicyId.");
            return false;
        }
        if (settings.policyDigest.empty()) {
            errors.Report(L"XAdES-EPES needs the signature policy's digest: set SignaturePolicyDigest.");
            return false;
        }
        // The length is measured after decoding: for SHA-256 the Base64 text must yield exactly 32
        // bytes.
        std::string digest;
        if (!DecodeBase64(settings.policyDigest, digest) ||
            digest.size() != DigestLength(settings.policyDigestMethod)) {
            errors.Report(L"The SignaturePolicyDigest does not have the length of a digest of its "
                          L"SignaturePolicyDigestMethod.");
            return false;
        }
    }
    return true;
}

// Needs the Signature element with its KeyInfo already built. Without this check
// AddKeyInfoReference would add a reference to an Id that no element carries.
bool CheckKeyInfoToSign(const XadesSettings& settings, const DOMElement* signatureElement, CErrorReporter& errors)
{
    if (settings.signKeyInfo && !ChildElement(signatureElement, u"KeyInfo")) {
        errors.Report(L"SignKeyInfo asks for KeyInfo to be signed, but KeyInfoContent is empty.");
        return false;
    }
    return true;
}

// Only chooses the names. Until SetSignatureIds and AppendQualifyingProperties write them, a
// second call on the same document returns the same ones.
XadesIds ChooseXadesIds(const DOMDocument* document)
{
    const std::unordered_set<std::u16string> taken = IdsInDocument(document);
    // One number for all five: the first that frees every name. There are
    // only as many Ids taken as the set holds, so the search ends.
    for (size_t number = 1;; ++number) {
        // If the document already holds just "KeyInfo-1", number 1 is rejected for all five and
        // every name ends in "-2".
        const std::u16string suffix = u"-" + AsXmlText(std::to_string(number));
        XadesIds ids{u"Signature" + suffix, u"SignatureValue" + suffix, u"Reference" + suffix, u"KeyInfo" + suffix,
                     u"SignedProperties" + suffix};
        if (!taken.count(ids.signature) && !taken.count(ids.signatureValue) && !taken.count(ids.documentReference) &&
            !taken.count(ids.keyInfo) && !taken.count(ids.signedProperties))
            return ids;
    }
}

void SetSignatureIds(DSIGSignature& signature, DOMElement* signatureElement, const XadesIds& ids)
{
    signatureElement->setAttributeNS(nullptr, kId, ids.signature.c_str());
    // The SignatureValue element must exist by now, as the result is used without a test.
    ChildElement(signatureElement, u"SignatureValue")->setAttributeNS(nullptr, kId, ids.signatureValue.c_str());
    // Item 0 is taken to be the document's reference, so that one must be created before any
    // other. DataObjectFormat later points to this Id.
    signature.getReferenceList()->item(0)->setId(ids.documentReference.c_str());
    // KeyInfo is optional here and gets its Id whether or not it will be signed.
    if (DOMElement* keyInfo = ChildElement(signatureElement, u"KeyInfo")) {
        keyInfo->setAttributeNS(nullptr, kId, ids.keyInfo.c_str());
        // So that the library finds it by its Id when it digests the reference to it.
        keyInfo->setIdAttributeNS(nullptr, kId, true);
    }
}

// GetSystemTime gives UTC, hence the "Z". Fractions of a second are dropped, and fields are padded
// with zeros, so month 3 prints as 03. The 20 characters and the terminator fit the buffer.
std::wstring CurrentSigningTime()
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    wchar_t text[32];
    swprintf(text, sizeof text / sizeof text[0], L"%04u-%02u-%02uT%02u:%02u:%02uZ", now.wYear, now.wMonth, now.wDay,
             now.wHour, now.wMinute, now.wSecond);
    return text;
}

void AppendQualifyingProperties(DSIGSignature& signature, DOMElement* signatureElement, const XadesIds& ids,
                                const SignedPropertiesContent& content)
{
    DOMDocument* document = signatureElement->getOwnerDocument();
    ElementWriter writer(document);
    DOMElement* qualifying = document->createElementNS(kXadesNamespace, u"xades:QualifyingProperties");
    // Attached to the Signature first and filled afterwards, so the elements below are part of the
    // document from the start.
    signature.appendObject()->appendChild(qualifying);
    // createElementNS adds no xmlns attribute to the tree. It is written out so that
    // canonicalization finds the prefix declared.
    qualifying->setAttributeNS(XMLUni::fgXMLNSURIName, kXadesNamespaceDeclaration, kXadesNamespace);
    qualifying->setAttributeNS(nullptr, u"Target", Fragment(ids.signature).c_str());

    DOMElement* signedProperties = writer.Xades(qualifying, u"SignedProperties");
    signedProperties->setAttributeNS(nullptr, kId, ids.signedProperties.c_str());
    // Setting the attribute does not make it an ID. This call does, and the "#" reference to the
    // signed properties is resolved through it.
    signedProperties->setIdAttributeNS(nullptr, kId, true);

    // In the order of XAdES 1.3.2 and EN 319 132-1.
    DOMElement* signatureProperties = writer.Xades(signedProperties, u"SignedSignatureProperties");
    writer.Xades(signatureProperties, u"SigningTime", AsXmlText(content.signingTime));
    AppendSigningCertificate(writer, signatureProperties, content);
    if (content.settings.format == SignatureFormat::XadesEpes)
        AppendSignaturePolicy(writer, signatureProperties, content.settings);
    // The role is independent of the format: XAdES-BES carries it too when one is set.
    if (!content.settings.signerRole.empty())
        AppendSignerRole(writer, signatureProperties, content.settings);

    DOMElement* format =
        writer.Xades(writer.Xades(signedProperties, u"SignedDataObjectProperties"), u"DataObjectFormat");
    // Points to the ds:Reference that covers the document, not to the document itself.
    format->setAttributeNS(nullptr, u"ObjectReference", Fragment(ids.documentReference).c_str());
    writer.Xades(format, u"MimeType", u"text/xml");
}

void AddSignedPropertiesReference(DSIGSignature& signature, const XadesIds& ids, const SignatureProfile& profile,
                                  const XMLCh* canonicalization)
{
    // The Type marks this reference as the one over the signed properties, which is how a verifier
    // tells it from the others.
    DSIGReference* reference = signature.createReference(Fragment(ids.signedProperties).c_str(),
                                                         AsXml(profile.digestMethod), kSignedPropertiesType);
    // The digest is taken over bytes, so the element has to be serialized first. Without a named
    // method, XML-Signature falls back to inclusive Canonical XML 1.0.
    reference->appendCanonicalizationTransform(canonicalization);
}

// Call it after SetSignatureIds has put the Id on KeyInfo. Once the reference is signed, replacing
// the certificate or key in KeyInfo breaks the signature.
void AddKeyInfoReference(DSIGSignature& signature, const XadesIds& ids, const SignatureProfile& profile,
                         const XMLCh* canonicalization)
{
    DSIGReference* reference = signature.createReference(Fragment(ids.keyInfo).c_str(), AsXml(profile.digestMethod));
    reference->appendCanonicalizationTransform(canonicalization);
}
