#pragma once
#include "SigningKeyHandle.h"

#include <windows.h>
#include <wincrypt.h>

#include <memory>

class XSECCryptoKey;

// The XML-security library's key object that signs with the acquired key,
// chosen by the kind of key that came back: for a CSP key the library's own
// CryptoAPI RSA key over the provider that makes the profile's hash, for a
// CNG key ours over the key: RSA or elliptic-curve, as the certificate's
// key is (which the key was checked to be). It uses the handles without owning them.
std::unique_ptr<XSECCryptoKey> NewLibraryKey(const SigningKeyHandle& key, HCRYPTPROV signingProvider,
                                             PCCERT_CONTEXT certificate);
