#pragma once
#include "CryptOwners.h"

#include <windows.h>
#include <wincrypt.h>
#include <ncrypt.h>

#include <string>
#include <vector>

// Elliptic-curve keys in CNG key storage for the signer's tests, where the
// program runs with the test's stand-in key storage provider
// (tests/ncrypt-stand-in), and certificates for them.

// A named key imported from a private key blob of the test certificates'
// folder, then opened again by its name, as a key of the store is.
UniqueNCryptHandle ImportAndOpenNamedKey(const std::wstring& blobFile, const std::wstring& name);
// The named key opened anew, or an empty handle with the provider's status.
UniqueNCryptHandle OpenNamedKey(const std::wstring& name, SECURITY_STATUS& status);
// The named key taken out of the provider's storage; handles opened before keep it.
void DeleteNamedKey(const std::wstring& name);
// A new key of that CNG algorithm (BCRYPT_ECDSA_P384_ALGORITHM, ...), kept nowhere.
UniqueNCryptHandle MakeKey(const wchar_t* algorithm);

// A certificate from a DER file of the test certificates' folder.
UniqueCertContext CertificateFromFile(const std::wstring& derFile);
// A self-signed certificate for an elliptic-curve key, made here: Wine's
// bcrypt cannot import every curve's private key, so a key that it can only
// make gets its certificate in the process that made it. The certificate is
// signed with that key (ECDSA with the curve's own hash).
UniqueCertContext SelfSignedEcCertificate(NCRYPT_KEY_HANDLE key, const char* curveOid, const wchar_t* subject);

// The certificate as PEM text, for the checks outside Wine.
std::wstring CertificatePem(PCCERT_CONTEXT certificate);

// A certificate put into the current user's "MY" for as long as this lives,
// so that the signer can select it; one of the same subject that a run which
// ended early left there is removed first.
class CertificateInStore {
public:
    explicit CertificateInStore(PCCERT_CONTEXT certificate);
    ~CertificateInStore();
    CertificateInStore(const CertificateInStore&) = delete;
    CertificateInStore& operator=(const CertificateInStore&) = delete;

    // SHA-1, upper-case hexadecimal.
    const std::wstring& Thumbprint() const { return m_thumbprint; }

private:
    std::wstring m_thumbprint;
    std::vector<BYTE> m_hash;  // the thumbprint's bytes, which the destructor looks for
};
