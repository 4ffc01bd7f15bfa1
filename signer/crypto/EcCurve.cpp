#include "EcCurve.h"

#include <cstring>

namespace {

const EcCurve kCurves[] = {
    {szOID_ECC_CURVE_P256, L"P-256", L"urn:oid:1.2.840.10045.3.1.7", 32},
    {szOID_ECC_CURVE_P384, L"P-384", L"urn:oid:1.3.132.0.34", 48},
    {szOID_ECC_CURVE_P521, L"P-521", L"urn:oid:1.3.132.0.35", 66},
};

// The uncompressed form: 0x04, then X and Y at the curve's size.
constexpr BYTE kUncompressedPoint = 0x04;

bool CertificateHasEcKey(PCCERT_CONTEXT certificate) noexcept
{
    const char* algorithm = certificate->pCertInfo->SubjectPublicKeyInfo.Algorithm.pszObjId;
    return algorithm && strcmp(algorithm, szOID_ECC_PUBLIC_KEY) == 0;
}

}  // namespace

const EcCurve* CertificateCurve(PCCERT_CONTEXT certificate)
{
    if (!CertificateHasEcKey(certificate))
        return nullptr;
    const CERT_PUBLIC_KEY_INFO& info = certificate->pCertInfo->SubjectPublicKeyInfo;
    // The algorithm's parameters name the curve.
    LPSTR* curveOid = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_OBJECT_IDENTIFIER, info.Algorithm.Parameters.pbData,
                             info.Algorithm.Parameters.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &curveOid, &size))
        return nullptr;
    const EcCurve* found = nullptr;
    for (const EcCurve& curve : kCurves)
        if (strcmp(*curveOid, curve.oid) == 0)
            found = &curve;
    LocalFree(curveOid);
    if (!found)
        return nullptr;
    const CRYPT_BIT_BLOB& point = info.PublicKey;
    if (point.cbData != 1 + 2 * found->keyBytes || point.pbData[0] != kUncompressedPoint)
        return nullptr;
    return found;
}
