/*
 * Holds the table of supported curves and finds an entry by object identifier, by URI or from a
 * certificate's public key. The certificate lookups build on each other: the key must be an
 * elliptic-curve key, its parameters must name a known curve, and CertificateCurve also checks the
 * point's form. Results point into the static table, so they stay valid and callers do not free
 * them.
 */
#include "EcCurve.h"

#include <cstring>

namespace {

// P-521 is the entry where the two sizes differ in kind: 521 bits round up to 66 bytes, which is
// 528 bits.
const EcCurve kCurves[] = {
    {szOID_ECC_CURVE_P256, L"P-256", L"urn:oid:1.2.840.10045.3.1.7", 32, 256, BCRYPT_ECDSA_P256_ALGORITHM,
     BCRYPT_ECDSA_PUBLIC_P256_MAGIC},
    {szOID_ECC_CURVE_P384, L"P-384", L"urn:oid:1.3.132.0.34", 48, 384, BCRYPT_ECDSA_P384_ALGORITHM,
     BCRYPT_ECDSA_PUBLIC_P384_MAGIC},
    {szOID_ECC_CURVE_P521, L"P-521", L"urn:oid:1.3.132.0.35", 66, 521, BCRYPT_ECDSA_P521_ALGORITHM,
     BCRYPT_ECDSA_PUBLIC_P521_MAGIC},
};

constexpr BYTE kUncompressedPoint = 0x04;

}  // namespace

const EcCurve* CurveOfOid(const char* oid)
{
    for (const EcCurve& curve : kCurves)
        if (strcmp(oid, curve.oid) == 0)
            return &curve;
    return nullptr;
}

const EcCurve* CurveOfUri(std::wstring_view uri)
{
    for (const EcCurve& curve : kCurves)
        if (uri == curve.uri)
            return &curve;
    return nullptr;
}

bool IsUncompressedPoint(const EcCurve& curve, const BYTE* point, size_t size)
{
    // The size is tested first, so point[0] is never read from an empty buffer. P-256 needs 1 + 2
    // * 32 = 65 bytes.
    return size == 1 + 2 * size_t{curve.keyBytes} && point[0] == kUncompressedPoint;
}

bool CertificateHasEcKey(PCCERT_CONTEXT certificate) noexcept
{
    const char* algorithm = certificate->pCertInfo->SubjectPublicKeyInfo.Algorithm.pszObjId;
    return algorithm && strcmp(algorithm, szOID_ECC_PUBLIC_KEY) == 0;
}

const EcCurve* CertificateNamedCurve(PCCERT_CONTEXT certificate)
{
    if (!CertificateHasEcKey(certificate))
        return nullptr;
    const CRYPT_OBJID_BLOB& parameters = certificate->pCertInfo->SubjectPublicKeyInfo.Algorithm.Parameters;
    // The algorithm's parameters name the curve.
    LPSTR* curveOid = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_OBJECT_IDENTIFIER, parameters.pbData, parameters.cbData,
                             CRYPT_DECODE_ALLOC_FLAG, nullptr, &curveOid, &size))
        return nullptr;
    // The decoded string lies in the block that LocalFree releases, so the lookup has to come
    // before it. The entry found is in the table and outlives the block.
    const EcCurve* found = CurveOfOid(*curveOid);
    LocalFree(curveOid);
    return found;
}

const EcCurve* CertificateCurve(PCCERT_CONTEXT certificate)
{
    const EcCurve* curve = CertificateNamedCurve(certificate);
    const CRYPT_BIT_BLOB& point = certificate->pCertInfo->SubjectPublicKeyInfo.PublicKey;
    return curve && IsUncompressedPoint(*curve, point.pbData, point.cbData) ? curve : nullptr;
}
