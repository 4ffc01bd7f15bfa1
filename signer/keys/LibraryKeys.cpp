/*
 * Picks the signing key object by the kind of private key and, for a CNG key, by the certificate's
 * public key, which is tried for a curve before it is taken as RSA.
 */
#include "LibraryKeys.h"

#include "EcCurve.h"
#include "NCryptCryptoKeyRSA.h"
#include "NCryptEcKey.h"

#include <xsec/enc/WinCAPI/WinCAPICryptoKeyRSA.hpp>

std::unique_ptr<XSECCryptoKey> NewLibraryKey(const SigningKeyHandle& key, HCRYPTPROV signingProvider,
                                             PCCERT_CONTEXT certificate)
{
    if (!key.IsCng())
        return std::make_unique<WinCAPICryptoKeyRSA>(signingProvider, key.KeySpec(), true);
    if (const EcCurve* curve = CertificateCurve(certificate))
        return std::make_unique<CNCryptEcKey>(key.NCryptKey(), *curve);
    const DWORD bits =
        CertGetPublicKeyLength(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, &certificate->pCertInfo->SubjectPublicKeyInfo);
    // Bits are rounded up to whole bytes: 2048 gives 256, and 1025 gives 129.
    return std::make_unique<NCryptCryptoKeyRSA>(key.NCryptKey(), (bits + 7) / 8);
}
