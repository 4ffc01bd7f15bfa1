#pragma once
#include <windows.h>
#include <wincrypt.h>
#include <ncrypt.h>

#include <vector>

// An RSA public key as KeyValue writes it: big-endian unsigned numbers, the
// modulus at the key's full length in bytes, the exponent without leading
// zero bytes.
struct RsaPublicNumbers {
    std::vector<BYTE> modulus;
    std::vector<BYTE> exponent;
    bool operator==(const RsaPublicNumbers& other) const
    {
        return modulus == other.modulus && exponent == other.exponent;
    }
};

// The modulus' size in bits, from its first bit that is set.
size_t ModulusBits(const RsaPublicNumbers& numbers) noexcept;

// The certificate's RSA public key; false when it does not decode as one.
bool CertificateRsaNumbers(PCCERT_CONTEXT certificate, RsaPublicNumbers& numbers);

// The public part of a CNG RSA key; the provider's status when it cannot
// give it.
bool NCryptKeyRsaNumbers(NCRYPT_KEY_HANDLE key, RsaPublicNumbers& numbers, SECURITY_STATUS& status);
