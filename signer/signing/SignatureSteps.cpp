#include "SignatureSteps.h"

#include "Base64Text.h"
#include "CertificateChain.h"
#include "DecimalSerial.h"
#include "DistinguishedName.h"
#include "ElementIds.h"
#include "RsaPublicNumbers.h"
#include "XercesOwners.h"

#include <xercesc/util/XMLUni.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/dsig/DSIGKeyInfoX509.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/WinCAPI/WinCAPICryptoX509.hpp>
#include <xsec/framework/XSECException.hpp>
#include <xsec/framework/XSECProvider.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace {

constexpr XMLCh kDsig11Namespace[] = u"http://www.w3.org/2009/xmldsig11#";
constexpr XMLCh kXmlnsNamespace[] = u"http://www.w3.org/2000/xmlns/";

const XMLCh* AsXml(const wchar_t* text)
{
    return reinterpret_cast<const XMLCh*>(text);
}

UniqueXmlText ToXml(const std::string& text)
{
    return UniqueXmlText(XMLString::transcode(text.c_str()));
}

UniqueXmlText Base64Text(const std::vector<BYTE>& bytes)
{
    return ToXml(EncodeBase64(bytes.data(), bytes.size()));
}

DOMElement* FirstChildElement(DOMElement* parent, const XMLCh* localName)
{
    for (DOMElement* child = parent->getFirstElementChild(); child; child = child->getNextElementSibling())
        if (XMLString::equals(child->getLocalName(), localName))
            return child;
    return nullptr;
}

// A child element in the signature's namespace, with the signature's (empty) prefix.
DOMElement* AppendDsigElement(DOMNode* parent, const XMLCh* name, const std::wstring& text = std::wstring())
{
    DOMDocument* document = parent->getOwnerDocument();
    DOMElement* element = document->createElementNS(DSIGConstants::s_unicodeStrURIDSIG, name);
    if (!text.empty())
        element->appendChild(document->createTextNode(AsXml(text.c_str())));
    parent->appendChild(element);
    return element;
}

DOMElement* AppendDsigElement(DSIGKeyInfoX509& x509Data, const XMLCh* name, const std::wstring& text = std::wstring())
{
    return AppendDsigElement(x509Data.getKeyInfoDOMNode(), name, text);
}

}  // namespace

void RemoveInstructionsOutsideRoot(DOMDocument* document)
{
    DOMNode* node = document->getFirstChild();
    while (node) {
        DOMNode* next = node->getNextSibling();
        if (node->getNodeType() == DOMNode::PROCESSING_INSTRUCTION_NODE)
            document->removeChild(node)->release();
        node = next;
    }
}

BlankSignature CreateSignature(XSECProvider& provider, DOMDocument* document, const SignatureProfile& profile,
                               const Canonicalization& canonicalization)
{
    UniqueSignature signature(provider.newSignature(), ReleaseSignature{&provider});
    signature->setPrettyPrint(false);
    signature->setDSIGNSPrefix(XMLUni::fgZeroLenString);
    DOMElement* element =
        signature->createBlankSignature(document, AsXml(canonicalization.uri), AsXml(profile.signatureMethod));
    return {std::move(signature), element};
}

SignatureTarget FindSignatureTarget(DOMDocument* document, const SignatureShape& shape, CErrorReporter& errors)
{
    SignatureTarget target;
    target.parent = FindLocation(document->getDocumentElement(), shape.locationSteps);
    if (!target.parent) {
        errors.Report(L"No element at the signature location '" + shape.location + L"'.");
        return {};
    }
    if (shape.referenceUri.empty())
        return target;
    const std::wstring id = shape.referenceUri.substr(1);
    const IdLookup found = FindElementsWithId(document, AsXml(id.c_str()));
    if (found.elements == 0) {
        errors.Report(L"No element has the Id '" + id + L"'.");
        return {};
    }
    // An ambiguous reference is how signature-wrapping attacks work; so is
    // a document whose own Id table names another element.
    if (found.elements > 1 || !RegisterId(document, found.attribute)) {
        errors.Report(L"More than one element has the Id '" + id + L"'.");
        return {};
    }
    return target;
}

// So that the signature reads the same wherever it is put. The "xmlns"
// prefix is case-sensitive: "XmlNs:flag" is an ordinary attribute, not a
// declaration. The xml prefix is bound in every document: declaring it
// declares nothing.
// At a location below the root, the declarations of the elements on the way
// down count too, the nearest of each prefix; at the root, the root's own.
// Set as namespace attributes, with a local name: exclusive canonicalisation
// decides by it whether a declaration is visibly used.
void CopyNamespaceDeclarations(const DOMElement* parent, DOMElement* signatureElement)
{
    for (const DOMNode* element = parent; element && element->getNodeType() == DOMNode::ELEMENT_NODE;
         element = element->getParentNode()) {
        DOMNamedNodeMap* attributes = element->getAttributes();
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
            DOMNode* attribute = attributes->item(i);
            const XMLCh* name = attribute->getNodeName();
            if (XMLString::startsWith(name, u"xmlns:") && !XMLString::equals(name, u"xmlns:xml") &&
                !signatureElement->hasAttribute(name))
                signatureElement->setAttributeNS(XMLUni::fgXMLNSURIName, name, attribute->getNodeValue());
        }
    }
}

void AddReference(DSIGSignature& signature, const SignatureProfile& profile, const SignatureShape& shape)
{
    DSIGReference* reference =
        signature.createReference(AsXml(shape.referenceUri.c_str()), AsXml(profile.digestMethod));
    reference->appendEnvelopedSignatureTransform();
    if (!shape.HasDefaultReference())
        reference->appendCanonicalizationTransform(AsXml(shape.canonicalization->uri));
}

void SetSigningKey(DSIGSignature& signature, std::unique_ptr<XSECCryptoKey> key)
{
    signature.setSigningKey(key.release());
}

void AppendKeyValue(DSIGSignature& signature, PCCERT_CONTEXT certificate)
{
    RsaPublicNumbers numbers;
    if (!CertificateRsaNumbers(certificate, numbers))
        throw XSECException(XSECException::InternalError, "The certificate's RSA public key does not decode.");
    signature.appendRSAKeyValue(Base64Text(numbers.modulus).get(), Base64Text(numbers.exponent).get());
}

void AppendEcKeyValue(DOMElement* signatureElement, const EcCurve& curve, PCCERT_CONTEXT certificate, bool first)
{
    DOMDocument* document = signatureElement->getOwnerDocument();
    const XMLCh* dsig = signatureElement->getNamespaceURI();
    DOMElement* keyInfo = FirstChildElement(signatureElement, u"KeyInfo");
    if (!keyInfo)
        keyInfo = static_cast<DOMElement*>(signatureElement->appendChild(document->createElementNS(dsig, u"KeyInfo")));

    DOMElement* keyValue = document->createElementNS(dsig, u"KeyValue");
    DOMElement* ecKeyValue = document->createElementNS(kDsig11Namespace, u"dsig11:ECKeyValue");
    // Declared where it is used, so that the element reads the same wherever it is copied.
    ecKeyValue->setAttributeNS(kXmlnsNamespace, u"xmlns:dsig11", kDsig11Namespace);
    DOMElement* namedCurve = document->createElementNS(kDsig11Namespace, u"dsig11:NamedCurve");
    namedCurve->setAttribute(u"URI", AsXml(curve.uri));
    DOMElement* publicKey = document->createElementNS(kDsig11Namespace, u"dsig11:PublicKey");
    const CRYPT_BIT_BLOB& point = certificate->pCertInfo->SubjectPublicKeyInfo.PublicKey;
    publicKey->setTextContent(ToXml(EncodeBase64(point.pbData, point.cbData)).get());

    ecKeyValue->appendChild(namedCurve);
    ecKeyValue->appendChild(publicKey);
    keyValue->appendChild(ecKeyValue);
    keyInfo->insertBefore(keyValue, first ? keyInfo->getFirstChild() : nullptr);
}

void AppendCertificate(DSIGKeyInfoX509& x509Data, PCCERT_CONTEXT certificate, HCRYPTPROV provider)
{
    // The certificate object frees the context it is given: it gets its own reference.
    WinCAPICryptoX509 object(CertDuplicateCertificateContext(certificate), provider, 0);
    const safeBuffer& der = object.getDEREncodingSB();
    const UniqueXmlText text(XMLString::transcode(der.rawCharBuffer()));
    x509Data.appendX509Certificate(text.get());
}

void AppendCertificateChain(DSIGKeyInfoX509& x509Data, PCCERT_CONTEXT certificate, HCRYPTPROV provider)
{
    for (const UniqueCertContext& link : CertificateChainWithoutRoot(certificate))
        AppendCertificate(x509Data, link.get(), provider);
}

// Written here, not by the library, which escapes the name again.
void AppendIssuerSerial(DSIGKeyInfoX509& x509Data, PCCERT_CONTEXT certificate)
{
    const CERT_INFO& info = *certificate->pCertInfo;
    DOMElement* issuerSerial = AppendDsigElement(x509Data, u"X509IssuerSerial");
    AppendDsigElement(issuerSerial, u"X509IssuerName", DistinguishedNameText(info.Issuer.pbData, info.Issuer.cbData));
    AppendDsigElement(issuerSerial, u"X509SerialNumber",
                      DecimalSerial(info.SerialNumber.pbData, info.SerialNumber.cbData));
}

void AppendSubjectName(DSIGKeyInfoX509& x509Data, PCCERT_CONTEXT certificate)
{
    const CERT_INFO& info = *certificate->pCertInfo;
    AppendDsigElement(x509Data, u"X509SubjectName", DistinguishedNameText(info.Subject.pbData, info.Subject.cbData));
}

void AppendKeyInfo(DSIGSignature& signature, DOMElement* signatureElement, const KeyInfoItems& items,
                   const EcCurve* curve, PCCERT_CONTEXT certificate, HCRYPTPROV provider)
{
    signature.clearKeyInfo();
    DSIGKeyInfoX509* x509Data = nullptr;
    // The library makes KeyInfo with its first item: an EC KeyValue, built
    // here, goes in after the library's items, before or after X509Data.
    bool ecKeyValue = false;
    bool ecKeyValueFirst = false;
    for (KeyInfoItem item : items) {
        if (item == KeyInfoItem::KeyValue && curve) {
            ecKeyValue = true;
            ecKeyValueFirst = !x509Data;
            continue;
        }
        if (item == KeyInfoItem::KeyValue) {
            AppendKeyValue(signature, certificate);
            continue;
        }
        if (!x509Data)
            x509Data = signature.appendX509Data();
        switch (item) {
        case KeyInfoItem::X509Certificate:
            AppendCertificate(*x509Data, certificate, provider);
            break;
        case KeyInfoItem::X509Chain:
            AppendCertificateChain(*x509Data, certificate, provider);
            break;
        case KeyInfoItem::X509IssuerSerial:
            AppendIssuerSerial(*x509Data, certificate);
            break;
        case KeyInfoItem::X509SubjectName:
            AppendSubjectName(*x509Data, certificate);
            break;
        case KeyInfoItem::KeyValue:
            break;
        }
    }
    if (ecKeyValue)
        AppendEcKeyValue(signatureElement, *curve, certificate, ecKeyValueFirst);
}

// Signed in place: the canonical SignedInfo then carries the xml:lang,
// xml:space and xml:base that it inherits from the root, as every verifier
// computes it. The enveloped transform keeps the digest as it is over the
// detached form.
void ComputeSignature(DOMElement* parent, const BlankSignature& blank)
{
    parent->appendChild(blank.element);
    blank.signature->sign();
}
