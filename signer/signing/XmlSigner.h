#pragma once
#include "CryptOwners.h"
#include "ErrorReporter.h"
#include "HeldSigningKey.h"
#include "KeyAcquisition.h"
#include "SharedText.h"
#include "SignatureProfile.h"
#include "SignatureShape.h"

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
struct BlankSignature;

// The whole state of one control: the chosen certificate with the store it
// came from, a provider handle, the certificate's private key once a
// signing acquired it (with what it needs to sign, HeldSigningKey.h), and the
// three texts of the last successful signing.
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
    // Null when none is selected.
    PCCERT_CONTEXT SelectedCertificate() const noexcept { return m_pCertContext.get(); }
    SharedText GetSignedXml() const { return m_strSignedXml; }
    SharedText GetSignature() const { return m_strSignature; }
    SharedText GetSignatureWithoutKeyInfo() const { return m_strSignatureWithoutKeyInfo; }

    // Asks the user in the system's certificate dialog.
    bool SelectCertificate();
    // Looks the certificate up by its SHA-1 thumbprint; letter case, white
    // space, colons and invisible marks are ignored.
    bool SelectCertificateByThumbprint(std::wstring thumbprint);

    // The SignatureMethod URI that Sign writes; the digest method follows it.
    const wchar_t* GetSignatureMethod() const noexcept { return m_pSignatureProfile->signatureMethod; }
    // Takes a URI or short name of a known method; any other text is a
    // failure that names the accepted ones, and the method stays.
    bool SetSignatureMethod(std::wstring_view name);

    // The shape of the signature (SignatureShape.h). Each writer takes a
    // valid text or reports one failure naming what is accepted and keeps
    // the old value.
    const std::wstring& GetReferenceUri() const noexcept { return m_shape.referenceUri; }
    bool SetReferenceUri(std::wstring_view uri);
    const std::wstring& GetSignatureLocation() const noexcept { return m_shape.location; }
    bool SetSignatureLocation(std::wstring_view path);
    const wchar_t* GetCanonicalization() const noexcept { return m_shape.canonicalization->uri; }
    bool SetCanonicalization(std::wstring_view name);
    std::wstring GetKeyInfoContent() const { return KeyInfoContentText(m_shape.keyInfo); }
    bool SetKeyInfoContent(std::wstring_view words);
    // The XAdES settings (XadesSettings.h). Each setter refuses what cannot
    // be written into the signature, reports why and keeps the old value.
    const XadesSettings& GetXadesSettings() const noexcept { return m_shape.xades; }
    bool SetSignatureFormat(std::wstring_view name);
    bool SetSigningCertificateVersion(long version);
    bool SetSignaturePolicyId(std::wstring_view id);
    bool SetSignaturePolicyDescription(std::wstring_view description);
    bool SetSignaturePolicyDigest(std::wstring_view digest);
    bool SetSignaturePolicyDigestMethod(std::wstring_view name);
    bool SetSignerRole(std::wstring_view role);
    void SetSignKeyInfo(bool sign) noexcept { m_shape.xades.signKeyInfo = sign; }
    // The SigningTime of the last successful Sign, empty when that made no XAdES signature.
    const std::wstring& GetSigningTime() const noexcept { return m_strSigningTime; }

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
    // the profile's hash and signs, held with the key (0 for a CNG key, which
    // signs any digest).
    bool TakeProviderForHash(const SignatureProfile& profile, HCRYPTPROV& signingProvider);
    // The XAdES Ids, qualifying properties and references; the time written.
    bool AddQualifyingProperties(XERCES_CPP_NAMESPACE::DOMDocument* document, const BlankSignature& blank,
                                 const SignatureProfile& profile, std::wstring& signingTime);
    void StoreResults(XERCES_CPP_NAMESPACE::DOMImplementation* implementation, XERCES_CPP_NAMESPACE::DOMElement* root,
                      XERCES_CPP_NAMESPACE::DOMElement* signatureElement, size_t sourceLength,
                      std::wstring signingTime);
    // The common start of both selections: give up what is held, take a provider, open "MY".
    bool ReleaseAndOpenStore();

    CErrorReporter m_errors;
    const SignatureProfile* m_pSignatureProfile = &DefaultSignatureProfile();
    SignatureShape m_shape;
    KeyAcquisition m_acquireKey = AcquireKeyOfCertificate;
    bool m_keepKey = false;
    // Destroyed from the last up: the private key, the certificate before the
    // store it came from, the provider last.
    UniqueCryptProv m_hCryptProv;
    UniqueCertStore m_hCertStore;
    UniqueCertContext m_pCertContext;
    HeldSigningKey m_signingKey;
    SharedText m_strSignedXml;
    SharedText m_strSignature;
    SharedText m_strSignatureWithoutKeyInfo;
    std::wstring m_strSigningTime;
};
