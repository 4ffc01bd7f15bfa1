#pragma once
#include <windows.h>
#include <wincrypt.h>

// What the signature claims must be what signed it: an RSA signature whose
// KeyInfo names the certificate's key. Each check shows its own box.

// The certificate's public key is an RSA key; otherwise shows the box.
bool CertificateHasRsaKey(PCCERT_CONTEXT certificate);

// The private key that the certificate's key link gave is the one that
// belongs to the certificate's public key; otherwise shows the box (with
// the platform's code when the key's public part cannot be read).
bool PrivateKeyBelongsToCertificate(HCRYPTPROV provider, DWORD keySpec, PCCERT_CONTEXT certificate);
