#pragma once
#include <windows.h>
#include <wincrypt.h>

#include "ErrorReporter.h"
#include "SigningKeyHandle.h"

// What the signature claims must be what signed it: an RSA signature whose
// KeyInfo names the certificate's key. Each check reports its own failure.

// The certificate's public key is an RSA key; otherwise reports it.
bool CertificateHasRsaKey(PCCERT_CONTEXT certificate, CErrorReporter& errors);

// The private key that the certificate's key link gave, a CSP or a CNG key,
// is the one that belongs to the certificate's public key; otherwise reports
// it (with the platform's code when the key's public part cannot be read).
bool PrivateKeyBelongsToCertificate(const SigningKeyHandle& key, PCCERT_CONTEXT certificate, CErrorReporter& errors);
