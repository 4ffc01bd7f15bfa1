#include "XmlSigner.h"

#include "DocumentLimits.h"
#include "ErrorBox.h"
#include "HashProvider.h"
#include "ParserSettings.h"
#include "SignatureSteps.h"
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
#include <xsec/framework/XSECProvider.hpp>

#include <new>
#include <string>
#include <utility>

XERCES_CPP_NAMESPACE_USE

namespace {

// Room for a Signature with an 8192-bit key and its certificate, in characters.
constexpr size_t kSignatureLengthHint = 16 * 1024;

}  // namespace

// Lack of memory in the parser library comes as its own exception type, not
// a standard one: it is passed on as std::bad_alloc, as everywhere else.
bool CXmlSigner::Sign(std::wstring_view xml)
try {
    // A host that read a file with a byte-order mark into its string hands
    // the mark on; it is not part of the document.
    if (!xml.empty() && xml.front() == L'\uFEFF')
        xml.remove_prefix(1);

    XMLCh core[100];
    XMLString::transcode("Core", core, 99, XMLPlatformUtils::fgMemoryManager);
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(core);

    SecurityManager limits;
    LimitedDOMParser parser(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr);
    ApplySigningParserSettings(parser, limits);

    // The parser reads the caller's UTF-16 code units in place.
    const size_t length = xml.length();
    if (!HasOnlyPairedSurrogates(reinterpret_cast<const char16_t*>(xml.data()), length)) {
        m_errors.Report(L"Error parsing XML document!");
        return false;
    }
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), length * sizeof(XMLCh), u"XmlSignerInfo",
                             false, XMLPlatformUtils::fgMemoryManager);
    source.setEncoding(XMLUni::fgXMLChEncodingString);
    source.setCopyBufToStream(false);

    parser.parse(source);
    if (parser.getErrorCount() > 0) {
        m_errors.Report(L"Error parsing XML document!");
        return false;
    }
    return SignDocument(implementation, parser.getDocument(), length);
} catch (const OutOfMemoryException&) {
    throw std::bad_alloc();
}

// One signing: each step writes the next part of the Signature, in its
// order; a step that fails has reported why.
bool CXmlSigner::SignDocument(DOMImplementation* implementation, DOMDocument* document, size_t sourceLength)
{
    if (!m_pCertContext) {
        m_errors.Report(L"You must select valid certificate before signing!");
        return false;
    }
    const SignatureProfile& profile = *m_pSignatureProfile;
    XSECProvider provider;
    DOMElement* root = document->getDocumentElement();
    RemoveInstructionsOutsideRoot(document);

    const BlankSignature blank = CreateSignature(provider, document, profile);
    CopyNamespaceDeclarations(root, blank.element);
    AddDocumentReference(*blank.signature, profile);

    const EcCurve* curve = nullptr;
    if (!CertificateKeyFitsMethod(m_pCertContext.get(), profile, curve, m_errors))
        return false;
    if (profile.keyKind == KeyKind::Ecdsa) {
        if (!AddEcKeyAndKeyInfo(*blank.signature, blank.element, *curve))
            return false;
    } else if (!AddRsaKeyAndKeyInfo(*blank.signature, profile)) {
        return false;
    }
    ComputeSignature(root, blank);
    StoreResults(implementation, root, blank.element, sourceLength);
    return true;
}

// The RSA key: the key link's provider handle, checked against the
// certificate; KeyValue with its modulus and exponent, then the certificate.
bool CXmlSigner::AddRsaKeyAndKeyInfo(DSIGSignature& signature, const SignatureProfile& profile)
{
    DWORD keySpec = 0;
    if (!AcquirePrivateKey(keySpec))
        return false;
    if (!PrivateKeyBelongsToCertificate(m_hCryptProv.get(), keySpec, m_pCertContext.get(), m_errors))
        return false;
    if (!TakeProviderForHash(profile))
        return false;
    WinCAPICryptoKeyRSA& key = SetSigningKey(signature, m_hCryptProv.get(), keySpec);
    AppendKeyValue(signature, key, m_pCertContext.get());
    AppendCertificate(signature, m_pCertContext.get(), m_hCryptProv.get());
    return true;
}

// The elliptic-curve key: a CNG key checked against the certificate; the
// certificate, then KeyValue with the certificate's curve and point in front of it.
bool CXmlSigner::AddEcKeyAndKeyInfo(DSIGSignature& signature, DOMElement* signatureElement, const EcCurve& curve)
{
    NCRYPT_KEY_HANDLE key = 0;
    if (!AcquireEcKey(curve, key))
        return false;
    SetEcSigningKey(signature, key, curve);
    AppendCertificate(signature, m_pCertContext.get(), 0);
    InsertEcKeyValue(signatureElement, curve, m_pCertContext.get());
    return true;
}

// The provider handle that it gives becomes the signer's, in place of what it held.
bool CXmlSigner::AcquirePrivateKey(DWORD& keySpec)
{
    HCRYPTPROV keyProvider = 0;
    if (!CryptAcquireCertificatePrivateKey(m_pCertContext.get(), 0, nullptr, &keyProvider, &keySpec, nullptr)) {
        const DWORD error = GetLastError();
        m_errors.Report(WithErrorCode(L"Can't acquire private key from certificate. Error code: ", error));
        return false;
    }
    m_hCryptProv.reset(keyProvider);
    return true;
}

// A key in a CryptoAPI provider cannot be an elliptic-curve key: the
// provider's key fails the match with the certificate.
bool CXmlSigner::AcquireEcKey(const EcCurve& curve, NCRYPT_KEY_HANDLE& key)
{
    if (m_hHandedKey) {
        key = m_hHandedKey;
        return EcKeyBelongsToCertificate(key, curve, m_pCertContext.get(), m_errors);
    }
    HCRYPTPROV_OR_NCRYPT_KEY_HANDLE handle = 0;
    DWORD keySpec = 0;
    if (!CryptAcquireCertificatePrivateKey(m_pCertContext.get(), CRYPT_ACQUIRE_ALLOW_NCRYPT_KEY_FLAG, nullptr, &handle,
                                           &keySpec, nullptr)) {
        const DWORD error = GetLastError();
        m_errors.Report(WithErrorCode(L"Can't acquire private key from certificate. Error code: ", error));
        return false;
    }
    if (keySpec != CERT_NCRYPT_KEY_SPEC) {
        m_hCryptProv.reset(handle);
        return PrivateKeyBelongsToCertificate(m_hCryptProv.get(), keySpec, m_pCertContext.get(), m_errors);
    }
    m_hNCryptKey.reset(handle);
    key = handle;
    return EcKeyBelongsToCertificate(key, curve, m_pCertContext.get(), m_errors);
}

bool CXmlSigner::SignWithKey(std::wstring_view xml, PCCERT_CONTEXT certificate, NCRYPT_KEY_HANDLE key)
{
    m_pCertContext.reset(CertDuplicateCertificateContext(certificate));
    m_hCertStore.reset();
    m_hHandedKey = key;
    struct Forget {
        NCRYPT_KEY_HANDLE& key;
        ~Forget() { key = 0; }
    } forget{m_hHandedKey};
    return Sign(xml);
}

// SHA-1 signs through the key's own handle, as it always has. A SHA-2 hash
// needs a provider that knows it; the signer then holds that handle.
bool CXmlSigner::TakeProviderForHash(const SignatureProfile& profile)
{
    if (profile.hash == CALG_SHA1)
        return true;
    if (UniqueCryptProv aes = OpenKeyInAesProvider(m_hCryptProv.get()))
        m_hCryptProv = std::move(aes);
    DWORD error = 0;
    if (!ProviderHashes(m_hCryptProv.get(), profile.hash, error)) {
        const std::wstring prefix =
            std::wstring(L"The certificate's key provider cannot sign with ") + profile.hashName + L". Error code: ";
        m_errors.Report(WithErrorCode(prefix.c_str(), error));
        return false;
    }
    return true;
}

// The three texts, all made before any is stored: a failure leaves the earlier ones.
void CXmlSigner::StoreResults(DOMImplementation* implementation, DOMElement* root, DOMElement* signatureElement,
                              size_t sourceLength)
{
    // The signed document is about as long as the text it came from.
    SharedText signedXml = NodeToString(implementation, root, sourceLength + kSignatureLengthHint);
    SharedText withKeyInfo = NodeToString(implementation, signatureElement, kSignatureLengthHint);
    DOMNodeList* keyInfos = signatureElement->getElementsByTagName(u"KeyInfo");
    signatureElement->removeChild(keyInfos->item(0));
    SharedText withoutKeyInfo = NodeToString(implementation, signatureElement, kSignatureLengthHint);

    m_strSignedXml = std::move(signedXml);
    m_strSignature = std::move(withKeyInfo);
    m_strSignatureWithoutKeyInfo = std::move(withoutKeyInfo);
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
