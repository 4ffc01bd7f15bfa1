#include "XmlSigner.h"

#include "Base64Text.h"
#include "DocumentLimits.h"
#include "ErrorBox.h"
#include "SignatureOwner.h"
#include "SigningKeyChecks.h"
#include "Utf16Text.h"
#include "WideTextTarget.h"
#include "XercesOwners.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/dsig/DSIGKeyInfoX509.hpp>
#include <xsec/dsig/DSIGReference.hpp>
#include <xsec/dsig/DSIGSignature.hpp>
#include <xsec/enc/WinCAPI/WinCAPICryptoKeyRSA.hpp>
#include <xsec/enc/WinCAPI/WinCAPICryptoX509.hpp>
#include <xsec/framework/XSECProvider.hpp>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace {

// Entity references that one document may expand. Far above what real
// documents use, far below what exhausts memory through nested entities.
constexpr XMLSize_t kEntityExpansionLimit = 10000;

constexpr size_t kMinimumKeyTextBuffer = 1024;

// Room for a Signature with an 8192-bit key and its certificate, in characters.
constexpr size_t kSignatureLengthHint = 16 * 1024;

// Reads one of the key's numbers as base64 into a buffer sized by the key.
template <class Getter>
std::string ReadKeyNumber(WinCAPICryptoKeyRSA& key, Getter getter, size_t keyBytes)
{
    std::vector<char> buffer(std::max(kMinimumKeyTextBuffer, Base64Capacity(keyBytes)));
    const unsigned int written = (key.*getter)(buffer.data(), static_cast<unsigned int>(buffer.size()));
    return Base64OnOneLine(buffer.data(), written);
}

size_t PublicKeyBytes(PCCERT_CONTEXT certificate)
{
    const DWORD bits = CertGetPublicKeyLength(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING,
                                              &certificate->pCertInfo->SubjectPublicKeyInfo);
    return (bits + 7) / 8;
}

UniqueXmlText ToXml(const std::string& text)
{
    return UniqueXmlText(XMLString::transcode(text.c_str()));
}

DOMElement* FirstChildElement(DOMElement* parent, const XMLCh* localName)
{
    for (DOMElement* child = parent->getFirstElementChild(); child; child = child->getNextElementSibling())
        if (XMLString::equals(child->getLocalName(), localName))
            return child;
    return nullptr;
}

// SignedXml is the root element alone, so the digest must not cover the
// processing instructions around it (canonical XML keeps them), or the
// signed document could not verify on its own.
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

}  // namespace

// Lack of memory in the parser library comes as its own exception type, not
// a standard one: it is passed on as std::bad_alloc, as everywhere else.
bool CXmlSigner::Sign(SharedText xml)
try {
    XMLCh core[100];
    XMLString::transcode("Core", core, 99, XMLPlatformUtils::fgMemoryManager);
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(core);

    SecurityManager limits;
    limits.setEntityExpansionLimit(kEntityExpansionLimit);

    LimitedDOMParser parser(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr);
    parser.setDoNamespaces(true);
    parser.setExitOnFirstFatalError(true);
    parser.setValidationScheme(XercesDOMParser::Val_Never);
    parser.setDoSchema(false);
    parser.setCreateEntityReferenceNodes(true);
    parser.setIncludeIgnorableWhitespace(false);
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setSecurityManager(&limits);

    // The parser reads the caller's UTF-16 code units in place.
    const size_t length = xml.length();
    if (!HasOnlyPairedSurrogates(reinterpret_cast<const char16_t*>(xml.data()), length)) {
        AfxMessageBox(L"Error parsing XML document!", MB_ICONERROR);
        return false;
    }
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), length * sizeof(XMLCh),
                             u"XmlSignerInfo", false, XMLPlatformUtils::fgMemoryManager);
    source.setEncoding(XMLUni::fgXMLChEncodingString);
    source.setCopyBufToStream(false);

    parser.parse(source);
    // The document holds what it needs: the text goes before the outputs are made.
    xml = SharedText();
    if (parser.getErrorCount() > 0) {
        AfxMessageBox(L"Error parsing XML document!", MB_ICONERROR);
        return false;
    }
    return SignDocument(implementation, parser.getDocument(), length);
} catch (const OutOfMemoryException&) {
    throw std::bad_alloc();
}

bool CXmlSigner::SignDocument(DOMImplementation* implementation, DOMDocument* document, size_t sourceLength)
{
    if (!m_pCertContext) {
        AfxMessageBox(L"You must select valid certificate before signing!", MB_ICONERROR);
        return false;
    }

    XSECProvider provider;
    DOMElement* root = document->getDocumentElement();
    RemoveInstructionsOutsideRoot(document);

    const UniqueSignature ownedSignature(provider.newSignature(), ReleaseSignature{&provider});
    DSIGSignature* signature = ownedSignature.get();
    signature->setPrettyPrint(false);
    signature->setDSIGNSPrefix(XMLUni::fgZeroLenString);
    DOMElement* signatureElement = signature->createBlankSignature(
        document, DSIGConstants::s_unicodeStrURIC14N_NOC, DSIGConstants::s_unicodeStrURIRSA_SHA1);

    // The root's prefixed namespace declarations travel with the signature,
    // so that it reads the same wherever it is put. The "xmlns" prefix is
    // case-sensitive: "XmlNs:flag" is an ordinary attribute, not a declaration.
    // The xml prefix is bound in every document: declaring it declares nothing.
    DOMNamedNodeMap* attributes = root->getAttributes();
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
        DOMNode* attribute = attributes->item(i);
        const XMLCh* name = attribute->getNodeName();
        if (XMLString::startsWith(name, u"xmlns:") && !XMLString::equals(name, u"xmlns:xml"))
            signatureElement->setAttribute(name, attribute->getNodeValue());
    }

    DSIGReference* reference = signature->createReference(XMLUni::fgZeroLenString, DSIGConstants::s_unicodeStrURISHA1);
    reference->appendEnvelopedSignatureTransform();

    if (!CertificateHasRsaKey(m_pCertContext.get()))
        return false;
    HCRYPTPROV keyProvider = 0;
    DWORD keySpec = 0;
    if (!CryptAcquireCertificatePrivateKey(m_pCertContext.get(), 0, nullptr, &keyProvider, &keySpec, nullptr)) {
        const DWORD error = GetLastError();
        AfxMessageBox(WithErrorCode(L"Can't acquire private key from certificate. Error code: ", error).c_str(),
                      MB_ICONERROR);
        return false;
    }
    m_hCryptProv.reset(keyProvider);
    if (!PrivateKeyBelongsToCertificate(m_hCryptProv.get(), keySpec, m_pCertContext.get()))
        return false;

    auto ownedKey = std::make_unique<WinCAPICryptoKeyRSA>(m_hCryptProv.get(), keySpec, true);
    WinCAPICryptoKeyRSA& key = *ownedKey;
    signature->setSigningKey(ownedKey.release());

    const size_t keyBytes = PublicKeyBytes(m_pCertContext.get());
    const std::string exponent = ReadKeyNumber(key, &WinCAPICryptoKeyRSA::getExponentBase64BigNums, keyBytes);
    const std::string modulus = ReadKeyNumber(key, &WinCAPICryptoKeyRSA::getModulusBase64BigNums, keyBytes);

    signature->clearKeyInfo();
    signature->appendRSAKeyValue(ToXml(modulus).get(), ToXml(exponent).get());

    {
        // The certificate object frees the context it is given: it gets its own reference.
        WinCAPICryptoX509 certificate(CertDuplicateCertificateContext(m_pCertContext.get()), m_hCryptProv.get(), 0);
        const safeBuffer& der = certificate.getDEREncodingSB();
        const char* derText = der.rawCharBuffer();
        const UniqueXmlText certificateText = ToXml(Base64OnOneLine(derText, strlen(derText)));
        signature->appendX509Data()->appendX509Certificate(certificateText.get());
    }

    // Signed in place: the canonical SignedInfo then carries the xml:lang,
    // xml:space and xml:base that it inherits from the root, as every
    // verifier computes it. The enveloped transform keeps the digest as it
    // is over the detached form.
    root->appendChild(signatureElement);
    signature->sign();
    JoinBase64Lines(FirstChildElement(signatureElement, u"SignatureValue"));

    // The signed document is about as long as the text it came from.
    SharedText signedXml = NodeToString(implementation, root, sourceLength + kSignatureLengthHint);
    SharedText withKeyInfo = NodeToString(implementation, signatureElement, kSignatureLengthHint);
    DOMNodeList* keyInfos = signatureElement->getElementsByTagName(u"KeyInfo");
    signatureElement->removeChild(keyInfos->item(0));
    SharedText withoutKeyInfo = NodeToString(implementation, signatureElement, kSignatureLengthHint);

    m_strSignedXml = std::move(signedXml);
    m_strSignature = std::move(withKeyInfo);
    m_strSignatureWithoutKeyInfo = std::move(withoutKeyInfo);
    return true;
}

SharedText CXmlSigner::NodeToString(DOMImplementation* implementation, DOMNode* node, size_t lengthHint)
{
    const UniqueSerializer serializer(implementation->createLSSerializer(XMLPlatformUtils::fgMemoryManager));
    // The text stands on its own, without the DOCTYPE that the digest read:
    // entity references are written as their expansion, and attributes that
    // the internal subset defaulted are written out.
    DOMConfiguration* configuration = serializer->getDomConfig();
    configuration->setParameter(XMLUni::fgDOMEntities, false);
    configuration->setParameter(XMLUni::fgDOMWRTDiscardDefaultContent, false);

    std::wstring text;
    text.reserve(lengthHint);
    WideTextTarget target(text);
    const UniqueOutput output(implementation->createLSOutput(XMLPlatformUtils::fgMemoryManager));
    output->setByteStream(&target);
    output->setEncoding(XMLUni::fgUTF16EncodingString);
    // A serialiser that runs out of memory throws; one that cannot write the
    // node says so, and a partial text must not pass for the result.
    if (!serializer->write(node, output.get()))
        throw DOMException(DOMException::INVALID_STATE_ERR, 0, XMLPlatformUtils::fgMemoryManager);
    // What the text left out of the document (its DOCTYPE, say) is not kept as spare room.
    if (text.capacity() - text.size() > text.size() / 4)
        text.shrink_to_fit();
    return SharedText(std::move(text));
}
