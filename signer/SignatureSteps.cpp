#include "SignatureSteps.h"

#include "XercesOwners.h"

#include <xercesc/util/XMLUni.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/dsig/DSIGKeyInfoX509.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/WinCAPI/WinCAPICryptoX509.hpp>
#include <xsec/framework/XSECProvider.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace {

constexpr size_t kMinimumKeyTextBuffer = 1024;

const XMLCh* AsXml(const wchar_t* text)
{
    return reinterpret_cast<const XMLCh*>(text);
}

UniqueXmlText ToXml(const std::string& text)
{
    return UniqueXmlText(XMLString::transcode(text.c_str()));
}

// Reads one of the key's numbers as base64 into a buffer sized by the key:
// the provider's own bound for one number is twice its length plus four.
template <class Getter>
std::string ReadKeyNumber(WinCAPICryptoKeyRSA& key, Getter getter, size_t keyBytes)
{
    std::vector<char> buffer(std::max(kMinimumKeyTextBuffer, keyBytes * 2 + 4));
    const unsigned int written = (key.*getter)(buffer.data(), static_cast<unsigned int>(buffer.size()));
    return std::string(buffer.data(), written);
}

size_t PublicKeyBytes(PCCERT_CONTEXT certificate)
{
    const DWORD bits =
        CertGetPublicKeyLength(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, &certificate->pCertInfo->SubjectPublicKeyInfo);
    return (bits + 7) / 8;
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

WinCAPICryptoKeyRSA& SetSigningKey(DSIGSignature& signature, HCRYPTPROV provider, DWORD keySpec)
{
    auto owned = std::make_unique<WinCAPICryptoKeyRSA>(provider, keySpec, true);
    WinCAPICryptoKeyRSA& key = *owned;
    signature.setSigningKey(owned.release());
    return key;
}

void AppendKeyValue(DSIGSignature& signature, WinCAPICryptoKeyRSA& key, PCCERT_CONTEXT certificate)
{
    const size_t keyBytes = PublicKeyBytes(certificate);
    const std::string exponent = ReadKeyNumber(key, &WinCAPICryptoKeyRSA::getExponentBase64BigNums, keyBytes);
    const std::string modulus = ReadKeyNumber(key, &WinCAPICryptoKeyRSA::getModulusBase64BigNums, keyBytes);
    signature.clearKeyInfo();
    signature.appendRSAKeyValue(ToXml(modulus).get(), ToXml(exponent).get());
}

void AppendCertificate(DSIGSignature& signature, PCCERT_CONTEXT certificate, HCRYPTPROV provider)
{
    // The certificate object frees the context it is given: it gets its own reference.
    WinCAPICryptoX509 object(CertDuplicateCertificateContext(certificate), provider, 0);
    const safeBuffer& der = object.getDEREncodingSB();
    const UniqueXmlText text(XMLString::transcode(der.rawCharBuffer()));
    signature.appendX509Data()->appendX509Certificate(text.get());
}

// Signed in place: the canonical SignedInfo then carries the xml:lang,
// xml:space and xml:base that it inherits from the root, as every verifier
// computes it. The enveloped transform keeps the digest as it is over the
// detached form.
void ComputeSignature(DOMElement* root, const BlankSignature& blank)
{
    root->appendChild(blank.element);
    blank.signature->sign();
}
