#include "XmlSigner.h"

#include "ErrorBox.h"
#include "HashProvider.h"
#include "HostText.h"
#include "LibraryKeys.h"
#include "PrivateKeyFailure.h"
#include "SignatureSteps.h"
#include "SigningKeyChecks.h"
#include "WideTextTarget.h"
#include "XadesSteps.h"
#include "XercesOwners.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <xsec/dsig/DSIGConstants.hpp>
#include <xsec/enc/XSECCryptoException.hpp>
#include <xsec/framework/XSECProvider.hpp>

#include <new>
#include <string>
#include <utility>

XERCES_CPP_NAMESPACE_USE

namespace {

// Room for a Signature with an 8192-bit key and its certificate, in characters.
constexpr size_t kSignatureLengthHint = 16 * 1024;

}  // namespace

bool CXmlSigner::Sign(std::wstring_view xml)
try {
    // A kept key whose handle stopped working (a card pulled out and put
    // back) is acquired once more; what fails then is reported as always.
    // A key that did not sign is never kept.
    const bool keyWasKept = m_keepKey && m_signingKey;
    try {
        return SignText(xml);
    } catch (const PrivateKeyFailure&) {
        m_signingKey = HeldSigningKey();
        if (!keyWasKept)
            throw;
    } catch (const XSECCryptoException&) {
        m_signingKey = HeldSigningKey();
        if (!keyWasKept)
            throw;
    }
    return SignText(xml);
} catch (const PrivateKeyFailure& failure) {
    m_errors.Report(WithErrorCode(L"Can't sign with certificate's private key. Error code: ", failure.Code()));
    return false;
}

void CXmlSigner::SetKeepKey(bool keep) noexcept
{
    m_keepKey = keep;
    if (!keep)
        m_signingKey = HeldSigningKey();
}

// Lack of memory in the parser library comes as its own exception type, not
// a standard one: it is passed on as std::bad_alloc, as everywhere else.
bool CXmlSigner::SignText(std::wstring_view xml)
try {
    HostText text;
    if (!text.Parse(xml, m_errors))
        return false;
    XMLCh core[100];
    XMLString::transcode("Core", core, 99, XMLPlatformUtils::fgMemoryManager);
    DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(core);
    return SignDocument(implementation, text.Document(), text.Length());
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
    const bool xades = m_shape.xades.format != SignatureFormat::XmlDsig;
    if (xades && !CheckXadesSettings(m_shape.xades, m_errors))
        return false;
    XSECProvider provider;
    DOMElement* root = document->getDocumentElement();
    RemoveInstructionsOutsideRoot(document);
    const SignatureTarget target = FindSignatureTarget(document, m_shape, m_errors);
    if (!target.parent)
        return false;

    const BlankSignature blank = CreateSignature(provider, document, profile, *m_shape.canonicalization);
    CopyNamespaceDeclarations(target.parent, blank.element);
    AddReference(*blank.signature, profile, m_shape);

    const EcCurve* curve = nullptr;
    if (!CertificateKeyFitsMethod(m_pCertContext.get(), profile, curve, m_errors))
        return false;
    if (!TakeSigningKey())
        return false;
    HCRYPTPROV signingProvider = 0;
    if (!TakeProviderForHash(profile, signingProvider))
        return false;
    SetSigningKey(*blank.signature, NewLibraryKey(m_signingKey.Key(), signingProvider, m_pCertContext.get()));

    AppendKeyInfo(*blank.signature, blank.element, m_shape.keyInfo, curve, m_pCertContext.get(), m_hCryptProv.get());
    std::wstring signingTime;
    if (xades && !AddQualifyingProperties(document, blank, profile, signingTime))
        return false;
    ComputeSignature(target.parent, blank);
    StoreResults(implementation, root, blank.element, sourceLength, std::move(signingTime));
    return true;
}

// After KeyInfo is complete, so that the reference to it digests all of it.
bool CXmlSigner::AddQualifyingProperties(DOMDocument* document, const BlankSignature& blank,
                                         const SignatureProfile& profile, std::wstring& signingTime)
{
    if (!CheckKeyInfoToSign(m_shape.xades, blank.element, m_errors))
        return false;
    const XMLCh* canonicalization = reinterpret_cast<const XMLCh*>(m_shape.canonicalization->uri);
    const XadesIds ids = ChooseXadesIds(document);
    SetSignatureIds(*blank.signature, blank.element, ids);
    signingTime = CurrentSigningTime();
    AppendQualifyingProperties(*blank.signature, blank.element, ids,
                               {m_shape.xades, profile, m_pCertContext.get(), signingTime});
    AddSignedPropertiesReference(*blank.signature, ids, profile, canonicalization);
    if (m_shape.xades.signKeyInfo)
        AddKeyInfoReference(*blank.signature, ids, profile, canonicalization);
    return true;
}

// With KeepKey, the key that an earlier Sign acquired signs again. Otherwise
// the acquisition step gives a new one, which becomes the signer's in place
// of what it held once it has proved to be the certificate's.
bool CXmlSigner::TakeSigningKey()
{
    if (m_keepKey && m_signingKey)
        return true;
    DWORD error = 0;
    SigningKeyHandle key = m_acquireKey(m_pCertContext.get(), error);
    if (!key) {
        m_errors.Report(WithErrorCode(L"Can't acquire private key from certificate. Error code: ", error));
        return false;
    }
    if (!PrivateKeyBelongsToCertificate(key, m_pCertContext.get(), m_errors))
        return false;
    m_signingKey = HeldSigningKey(std::move(key));
    return true;
}

// SHA-1 signs through the key's own handle, as it always has. A SHA-2 hash
// needs a provider that knows it, which the held key opens once and keeps. A
// CNG key signs a digest of any of them itself.
bool CXmlSigner::TakeProviderForHash(const SignatureProfile& profile, HCRYPTPROV& signingProvider)
{
    signingProvider = m_signingKey.ProviderFor(profile.hash);
    if (m_signingKey.Key().IsCng() || profile.hash == CALG_SHA1)
        return true;
    DWORD error = 0;
    if (!ProviderHashes(signingProvider, profile.hash, error)) {
        const std::wstring prefix =
            std::wstring(L"The certificate's key provider cannot sign with ") + profile.hashName + L". Error code: ";
        m_errors.Report(WithErrorCode(prefix.c_str(), error));
        return false;
    }
    return true;
}

// The three texts, all made before any is stored: a failure leaves the earlier ones.
void CXmlSigner::StoreResults(DOMImplementation* implementation, DOMElement* root, DOMElement* signatureElement,
                              size_t sourceLength, std::wstring signingTime)
{
    // The signed document is about as long as the text it came from.
    SharedText signedXml = NodeToString(implementation, root, sourceLength + kSignatureLengthHint);
    SharedText withKeyInfo = NodeToString(implementation, signatureElement, kSignatureLengthHint);
    DOMNodeList* keyInfos = signatureElement->getElementsByTagName(u"KeyInfo");
    SharedText withoutKeyInfo = withKeyInfo;
    if (DOMNode* keyInfo = keyInfos->item(0)) {
        signatureElement->removeChild(keyInfo);
        withoutKeyInfo = NodeToString(implementation, signatureElement, kSignatureLengthHint);
    }

    m_strSignedXml = std::move(signedXml);
    m_strSignature = std::move(withKeyInfo);
    m_strSignatureWithoutKeyInfo = std::move(withoutKeyInfo);
    // A plain signature has no signing time: the results then say none.
    m_strSigningTime = std::move(signingTime);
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
