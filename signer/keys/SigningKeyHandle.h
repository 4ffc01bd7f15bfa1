#pragma once
#include "CryptOwners.h"

#include <windows.h>
#include <wincrypt.h>
#include <ncrypt.h>

// A certificate's private key as acquisition handed it out: a CryptoAPI
// provider with the key's type (AT_KEYEXCHANGE or AT_SIGNATURE), or a CNG
// key (CERT_NCRYPT_KEY_SPEC). What the platform leaves to the caller to free
// is owned here. A handle that stays the certificate's (its key cache) is
// only used, and a reference to the certificate keeps it alive meanwhile.
class SigningKeyHandle {
public:
    SigningKeyHandle() noexcept = default;
    // The acquisition's outputs as they came back; the certificate is the one
    // whose private key it is.
    SigningKeyHandle(HCRYPTPROV_OR_NCRYPT_KEY_HANDLE handle, DWORD keySpec, bool callerFrees,
                     PCCERT_CONTEXT certificate) noexcept;
    SigningKeyHandle(SigningKeyHandle&& other) noexcept;
    SigningKeyHandle& operator=(SigningKeyHandle&& other) noexcept;

    explicit operator bool() const noexcept { return m_handle != 0; }
    bool IsCng() const noexcept { return m_keySpec == CERT_NCRYPT_KEY_SPEC; }
    DWORD KeySpec() const noexcept { return m_keySpec; }
    // The CryptoAPI provider of a CSP key; 0 for a CNG key.
    HCRYPTPROV Provider() const noexcept { return IsCng() ? 0 : static_cast<HCRYPTPROV>(m_handle); }
    // The CNG key; 0 for a CSP key.
    NCRYPT_KEY_HANDLE NCryptKey() const noexcept { return IsCng() ? static_cast<NCRYPT_KEY_HANDLE>(m_handle) : 0; }

private:
    HCRYPTPROV_OR_NCRYPT_KEY_HANDLE m_handle = 0;
    DWORD m_keySpec = 0;
    // One of these owns the handle, or the certificate's reference keeps it.
    UniqueCryptProv m_ownedProvider;
    UniqueNCryptHandle m_ownedKey;
    UniqueCertContext m_lender;
};
