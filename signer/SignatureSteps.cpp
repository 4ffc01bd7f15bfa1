#include "SignatureSteps.h"

#include "Base64Text.h"
#include "RsaPublicNumbers.h"
#include "XercesOwners.h"

#include <xercesc/util/XMLUni.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/dsig/DSIGKeyInfoX509.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/WinCAPI/WinCAPICryptoX509.hpp>
#include <xsec/enc/XSCrypt/XSCryptCryptoBase64.hpp>
#include <xsec/framework/XSECException.hpp>
#include <xsec/framework/XSECProvider.hpp>

#include <algorithm>
#include <cstring>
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

// One of the key's numbers as base64 text, as the library's provider writes it.
UniqueXmlText Base64Number(const std::vector<BYTE>& number)
{
    std::vector<unsigned char> text(Base64Capacity(number.size()));
    XSCryptCryptoBase64 base64;
    base64.encodeInit();
    unsigned int written = base64.encode(number.data(), static_cast<unsigned int>(number.size()), text.data(),
                                         static_cast<unsigned int>(text.size()));
    written += base64.encodeFinish(text.data() + written, static_cast<unsigned int>(text.size()) - written);
    return ToXml(Base64OnOneLine(reinterpret_cast<const char*>(text.data()), written));
}

DOMElement* FirstChildElement(DOMElement* parent, const XMLCh* localName)
{
    for (DOMElement* child = parent->getFirstElementChild(); child; child = child->getNextElementSibling())
        if (XMLString::equals(child->getLocalName(), localName))
            return child;
    return nullptr;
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

BlankSignature CreateSignature(XSECProvider& provider, DOMDocument* document, const SignatureProfile& profile)
{
    UniqueSignature signature(provider.newSignature(), ReleaseSignature{&provider});
    signature->setPrettyPrint(false);
    signature->setDSIGNSPrefix(XMLUni::fgZeroLenString);
    DOMElement* element = signature->createBlankSignature(document, DSIGConstants::s_unicodeStrURIC14N_NOC,
                                                          AsXml(profile.signatureMethod));
    return {std::move(signature), element};
}

// So that the signature reads the same wherever it is put. The "xmlns"
// prefix is case-sensitive: "XmlNs:flag" is an ordinary attribute, not a
// declaration. The xml prefix is bound in every document: declaring it
// declares nothing.
void CopyNamespaceDeclarations(const DOMElement* root, DOMElement* signatureElement)
{
    DOMNamedNodeMap* attributes = root->getAttributes();
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
        DOMNode* attribute = attributes->item(i);
        const XMLCh* name = attribute->getNodeName();
        if (XMLString::startsWith(name, u"xmlns:") && !XMLString::equals(name, u"xmlns:xml"))
            signatureElement->setAttribute(name, attribute->getNodeValue());
    }
}

void AddDocumentReference(DSIGSignature& signature, const SignatureProfile& profile)
{
    DSIGReference* reference = signature.createReference(XMLUni::fgZeroLenString, AsXml(profile.digestMethod));
    reference->appendEnvelopedSignatureTransform();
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
    signature.clearKeyInfo();
    signature.appendRSAKeyValue(Base64Number(numbers.modulus).get(), Base64Number(numbers.exponent).get());
}

void AppendCertificate(DSIGSignature& signature, PCCERT_CONTEXT certificate, HCRYPTPROV provider)
{
    // The certificate object frees the context it is given: it gets its own reference.
    WinCAPICryptoX509 object(CertDuplicateCertificateContext(certificate), provider, 0);
    const safeBuffer& der = object.getDEREncodingSB();
    const char* derText = der.rawCharBuffer();
    const UniqueXmlText text = ToXml(Base64OnOneLine(derText, strlen(derText)));
    signature.appendX509Data()->appendX509Certificate(text.get());
}

void InsertEcKeyValue(DOMElement* signatureElement, const EcCurve& curve, PCCERT_CONTEXT certificate)
{
    DOMDocument* document = signatureElement->getOwnerDocument();
    DOMElement* keyInfo = FirstChildElement(signatureElement, u"KeyInfo");
    const XMLCh* dsig = signatureElement->getNamespaceURI();

    DOMElement* keyValue = document->createElementNS(dsig, u"KeyValue");
    DOMElement* ecKeyValue = document->createElementNS(kDsig11Namespace, u"dsig11:ECKeyValue");
    // Declared where it is used, so that the element reads the same wherever it is copied.
    ecKeyValue->setAttributeNS(kXmlnsNamespace, u"xmlns:dsig11", kDsig11Namespace);
    DOMElement* namedCurve = document->createElementNS(kDsig11Namespace, u"dsig11:NamedCurve");
    namedCurve->setAttribute(u"URI", AsXml(curve.uri));
    DOMElement* publicKey = document->createElementNS(kDsig11Namespace, u"dsig11:PublicKey");
    const CRYPT_BIT_BLOB& point = certificate->pCertInfo->SubjectPublicKeyInfo.PublicKey;
    publicKey->setTextContent(ToXml(Base64OfBytes(point.pbData, point.cbData)).get());

    ecKeyValue->appendChild(namedCurve);
    ecKeyValue->appendChild(publicKey);
    keyValue->appendChild(ecKeyValue);
    keyInfo->insertBefore(keyValue, keyInfo->getFirstChild());
}

// Signed in place: the canonical SignedInfo then carries the xml:lang,
// xml:space and xml:base that it inherits from the root, as every verifier
// computes it. The enveloped transform keeps the digest as it is over the
// detached form.
void ComputeSignature(DOMElement* root, const BlankSignature& blank)
{
    root->appendChild(blank.element);
    blank.signature->sign();
    JoinBase64Lines(FirstChildElement(blank.element, u"SignatureValue"));
}
