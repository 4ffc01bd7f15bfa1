#pragma once
#include "CryptOwners.h"
#include "ErrorReporter.h"
#include "KeyAcquisition.h"
#include "SharedText.h"
#include "SignatureProfile.h"
#include "SigningKeyHandle.h"

#include <xercesc/util/XercesDefs.hpp>

#include <string>
#include <string_view>
#include <utility>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class DOMImplementation;
class DOMNode;
XERCES_CPP_NAMESPACE_END

// The whole state of one control: the chosen certificate with the store it
// came from, a provider handle, the certificate's private key once a
// signing acquired it, and the three texts of the last successful signing.
// Failures are reported here (in the error box, unless the host turned boxes
// off) and end in a false result.
class CXmlSigner {
public:
    CXmlSigner() = default;
    CXmlSigner(const CXmlSigner&) = delete;
    CXmlSigner& operator=(const CXmlSigner&) = delete;

    // Where this signer's failures go; the control's guard reports there too.
    CErrorReporter& Errors() noexcept { return m_errors; }

    bool IsCertificateSelected() const noexcept { return static_cast<bool>(m_pCertContext); }
    SharedText GetSignedXml() const { return m_strSignedXml; }
    SharedText GetSignature() const { return m_strSignature; }
    SharedText GetSignatureWithoutKeyInfo() const { return m_strSignatureWithoutKeyInfo; }

    // Asks the user in the system's certificate dialog.
    bool SelectCertificate();
    // Looks the certificate up by its SHA-1 thumbprint (spaces and letter case ignored).
    bool SelectCertificateByThumbprint(std::wstring thumbprint);

    // The SignatureMethod URI that Sign writes; the digest method follows it.
    const wchar_t* GetSignatureMethod() const noexcept { return m_pSignatureProfile->signatureMethod; }
    // Takes a URI or short name of a known method; any other text is a
    // failure that names the accepted ones, and the method stays.
    bool SetSignatureMethod(std::wstring_view name);

    // Puts an enveloped signature on the document and stores the three texts.
    // The text is read where the caller keeps it, for the call only.
    bool Sign(std::wstring_view xml);

    // False (the default): every Sign acquires the private key. True: the key
    // that a Sign acquired signs the following ones too, until another
    // selection or until this is set false, which gives it up; a smart card
    // then asks for its PIN once for the batch.
    bool GetKeepKey() const noexcept { return m_keepKey; }
    void SetKeepKey(bool keep) noexcept;

    // The step that reaches the selected certificate's private key; tests
    // put their own in place of the platform's.
    void SetKeyAcquisition(KeyAcquisition acquisition) { m_acquireKey = std::move(acquisition); }

private:
    bool SignText(std::wstring_view xml);
    bool SignDocument(XERCES_CPP_NAMESPACE::DOMImplementation* implementation,
                      XERCES_CPP_NAMESPACE::DOMDocument* document, size_t sourceLength);
    static SharedText NodeToString(XERCES_CPP_NAMESPACE::DOMImplementation* implementation,
                                   XERCES_CPP_NAMESPACE::DOMNode* node, size_t lengthHint);
    // Steps of SignDocument that use the signer's own handles.
    bool TakeSigningKey();
    // After the key was taken: for a CSP key, the provider handle that makes
    // the profile's hash and signs (0 for a CNG key, which signs any digest).
    bool TakeProviderForHash(const SignatureProfile& profile, HCRYPTPROV& signingProvider);
    void StoreResults(XERCES_CPP_NAMESPACE::DOMImplementation* implementation, XERCES_CPP_NAMESPACE::DOMElement* root,
                      XERCES_CPP_NAMESPACE::DOMElement* signatureElement, size_t sourceLength);
    // The common start of both selections: give up what is held, take a provider, open "MY".
    bool ReleaseAndOpenStore();

    CErrorReporter m_errors;
    const SignatureProfile* m_pSignatureProfile = &DefaultSignatureProfile();
    KeyAcquisition m_acquireKey = AcquireKeyOfCertificate;
    bool m_keepKey = false;
    // Destroyed from the last up: the private key, the certificate before the
    // store it came from, the provider last.
    UniqueCryptProv m_hCryptProv;
    UniqueCertStore m_hCertStore;
    UniqueCertContext m_pCertContext;
    SigningKeyHandle m_signingKey;
    SharedText m_strSignedXml;
    SharedText m_strSignature;
    SharedText m_strSignatureWithoutKeyInfo;
};
