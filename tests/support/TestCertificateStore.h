#pragma once
#include "CryptOwners.h"
#include "TestCertificates.h"

#include <windows.h>
#include <wincrypt.h>

// The test certificate as the store holds it, found by its thumbprint; empty
// when it is not there.
UniqueCertContext FindTestCertificate(HCERTSTORE store, const TestCertificate& certificate);
// The same in the current user's "MY".
UniqueCertContext FindTestCertificate(const TestCertificate& certificate);

// A certificate's private key as the platform hands it out. The provider is
// owned here wherever the platform leaves its release to the caller.
struct CertificateKey {
    bool acquired = false;
    DWORD error = 0;  // the platform's code when the key was not given
    HCRYPTPROV provider = 0;
    DWORD keySpec = 0;
    UniqueCryptProv owned;
};
CertificateKey AcquireCertificateKey(PCCERT_CONTEXT certificate);
