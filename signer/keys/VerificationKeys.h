#pragma once
#include <windows.h>
#include <wincrypt.h>

#include <xsec/enc/XSECCryptoKey.hpp>

#include <memory>
#include <string>
#include <string_view>

// The public key that a signature is verified with, or why there is none:
// a lower-case phrase without a final period ("a DSA key, which is not
// accepted"). Accepted: RSA keys of 1024 to 16384 bits, ECDSA keys on
// P-256, P-384 and P-521 where the platform verifies them.
struct VerificationKey {
    std::unique_ptr<XSECCryptoKey> key;
    std::wstring refusal;
};

// The certificate's public key (SubjectPublicKeyInfo).
VerificationKey PublicKeyOfCertificate(PCCERT_CONTEXT certificate);
// ds:RSAKeyValue's Modulus and Exponent, base64 as the document carries them.
VerificationKey PublicKeyOfRsaKeyValue(std::wstring_view modulusBase64, std::wstring_view exponentBase64);
// dsig11:ECKeyValue's NamedCurve URI ("urn:oid:1.2.840.10045.3.1.7") and
// PublicKey, the uncompressed point 0x04 || X || Y in base64.
VerificationKey PublicKeyOfEcKeyValue(std::wstring_view namedCurveUri, std::wstring_view publicKeyBase64);
