#pragma once
#include "CryptOwners.h"
#include "TestCertificates.h"

#include <string>

// A test key imported into the CNG key storage provider without a name, the
// one way Wine 8's ncrypt takes an RSA key: the key's CryptoAPI private-key
// blob (<name>.key.blob beside the certificates) rewritten as a
// BCRYPT_RSAFULLPRIVATE_BLOB. Throws std::runtime_error naming what failed.
UniqueNCryptHandle ImportCngKey(const std::wstring& keyBlobFile);
// The certificate's own private key, so imported.
UniqueNCryptHandle ImportCngKeyOf(const TestCertificate& certificate);
// The public part alone of that key (BCRYPT_RSAPUBLIC_BLOB): a key that
// gives the certificate's public key but cannot sign.
UniqueNCryptHandle ImportCngPublicKey(const std::wstring& keyBlobFile);
