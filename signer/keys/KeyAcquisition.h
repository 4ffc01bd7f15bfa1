#pragma once
#include "SigningKeyHandle.h"

#include <windows.h>
#include <wincrypt.h>

#include <functional>

// The one step by which the signer reaches a certificate's private key. It
// gives the key, or an empty handle with the platform's code. The signer
// calls the step it was given: the platform's by default, another in tests
// (Wine's crypt32 reaches no CNG key from a certificate, so the tests hand
// the signer one of their own at this point).
using KeyAcquisition = std::function<SigningKeyHandle(PCCERT_CONTEXT certificate, DWORD& error)>;

// The platform's: CryptAcquireCertificatePrivateKey, allowing CNG keys. Which
// kind came back is told by the key type that it reports (AT_KEYEXCHANGE,
// AT_SIGNATURE or CERT_NCRYPT_KEY_SPEC), never by the flag asked for.
SigningKeyHandle AcquireKeyOfCertificate(PCCERT_CONTEXT certificate, DWORD& error);
