#pragma once
#include "CryptOwners.h"
#include "SharedText.h"

#include <xercesc/util/XercesDefs.hpp>

#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMImplementation;
class DOMNode;
XERCES_CPP_NAMESPACE_END

// The whole state of one control: the chosen certificate with the store it
// came from, a provider handle, and the three texts of the last successful
// signing. Failures are shown to the user here and end in a false result.
class CXmlSigner {
public:
    CXmlSigner() = default;
    ~CXmlSigner();
    CXmlSigner(const CXmlSigner&) = delete;
    CXmlSigner& operator=(const CXmlSigner&) = delete;

    bool IsCertificateSelected() const noexcept { return static_cast<bool>(m_pCertContext); }
    SharedText GetSignedXml() const { return m_strSignedXml; }
    SharedText GetSignature() const { return m_strSignature; }
    SharedText GetSignatureWithoutKeyInfo() const { return m_strSignatureWithoutKeyInfo; }

    // Asks the user in the system's certificate dialog.
    bool SelectCertificate();
    // Looks the certificate up by its SHA-1 thumbprint (spaces and letter case ignored).
    bool SelectCertificateByThumbprint(std::wstring thumbprint);

    // Puts an enveloped signature on the document and stores the three texts.
    bool Sign(SharedText xml);

private:
    bool SignDocument(XERCES_CPP_NAMESPACE::DOMImplementation* implementation,
                      XERCES_CPP_NAMESPACE::DOMDocument* document, size_t sourceLength);
    static SharedText NodeToString(XERCES_CPP_NAMESPACE::DOMImplementation* implementation,
                                   XERCES_CPP_NAMESPACE::DOMNode* node, size_t lengthHint);
    // The common start of both selections: give up what is held, take a provider, open "MY".
    bool ReleaseAndOpenStore();

    UniqueCertContext m_pCertContext;
    UniqueCryptProv m_hCryptProv;
    UniqueCertStore m_hCertStore;
    SharedText m_strSignedXml;
    SharedText m_strSignature;
    SharedText m_strSignatureWithoutKeyInfo;
};
