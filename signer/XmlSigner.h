#pragma once
#include "CryptOwners.h"
#include "EcCurve.h"
#include "ErrorReporter.h"
#include "SharedText.h"
#include "SignatureProfile.h"

#include <xercesc/util/XercesDefs.hpp>

#include <string>
#include <string_view>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class DOMImplementation;
class DOMNode;
XERCES_CPP_NAMESPACE_END
class DSIGSignature;

// The whole state of one control: the chosen certificate with the store it
// came from, a provider handle, and the three texts of the last successful
// signing. Failures are reported here (in the error box, unless the host
// turned boxes off) and end in a false result.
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

    // Selects the certificate and signs as Sign does, with a CNG key handle
    // that the caller owns in place of what the certificate's key link
    // gives: the way in for tests where the platform cannot link a
    // certificate to a CNG key (Wine). Every check after acquisition runs.
    bool SignWithKey(std::wstring_view xml, PCCERT_CONTEXT certificate, NCRYPT_KEY_HANDLE key);

private:
    bool SignDocument(XERCES_CPP_NAMESPACE::DOMImplementation* implementation,
                      XERCES_CPP_NAMESPACE::DOMDocument* document, size_t sourceLength);
    static SharedText NodeToString(XERCES_CPP_NAMESPACE::DOMImplementation* implementation,
                                   XERCES_CPP_NAMESPACE::DOMNode* node, size_t lengthHint);
    // Steps of SignDocument that use the signer's own handles: the key of the
    // method's kind, checked, given to the signature, and KeyInfo.
    bool AddRsaKeyAndKeyInfo(DSIGSignature& signature, const SignatureProfile& profile);
    bool AddEcKeyAndKeyInfo(DSIGSignature& signature, XERCES_CPP_NAMESPACE::DOMElement* signatureElement,
                            const EcCurve& curve);
    bool AcquirePrivateKey(DWORD& keySpec);
    // The CNG key of an elliptic-curve certificate, checked against it: the
    // handed key, or the one that the key link gives.
    bool AcquireEcKey(const EcCurve& curve, NCRYPT_KEY_HANDLE& key);
    // After the key was acquired: the provider handle that makes the profile's hash.
    bool TakeProviderForHash(const SignatureProfile& profile);
    void StoreResults(XERCES_CPP_NAMESPACE::DOMImplementation* implementation, XERCES_CPP_NAMESPACE::DOMElement* root,
                      XERCES_CPP_NAMESPACE::DOMElement* signatureElement, size_t sourceLength);
    // The common start of both selections: give up what is held, take a provider, open "MY".
    bool ReleaseAndOpenStore();

    CErrorReporter m_errors;
    const SignatureProfile* m_pSignatureProfile = &DefaultSignatureProfile();
    // Destroyed from the last up: the certificate before the store it came
    // from, the provider last.
    UniqueCryptProv m_hCryptProv;
    UniqueNCryptKey m_hNCryptKey;
    // A key that SignWithKey was handed, for that call only; not owned.
    NCRYPT_KEY_HANDLE m_hHandedKey = 0;
    UniqueCertStore m_hCertStore;
    UniqueCertContext m_pCertContext;
    SharedText m_strSignedXml;
    SharedText m_strSignature;
    SharedText m_strSignatureWithoutKeyInfo;
};
