#pragma once
#include <windows.h>
#include <wincrypt.h>
#include <bcrypt.h>

#include <string_view>

// The named curves whose keys sign and verify (ECDSA), with what a signature
// needs of each.
struct EcCurve {
    const char* oid;       // the curve's object identifier, as the certificate names it
    const wchar_t* name;   // P-256, P-384, P-521
    const wchar_t* uri;    // NamedCurve's URI in KeyValue
    DWORD keyBytes;        // the size of one coordinate, and of each half of a signature
    DWORD orderBits;       // the size of the group's order: a digest counts up to this many of its bits
    const wchar_t* ecdsa;  // CNG's ECDSA algorithm on this curve
    ULONG publicKeyMagic;  // CNG's public key blob of this curve
};

// The curve of that object identifier; null for another curve.
const EcCurve* CurveOfOid(const char* oid);
// The curve of KeyValue's NamedCurve URI; null for another curve.
const EcCurve* CurveOfUri(std::wstring_view uri);
// Whether the bytes are a point written uncompressed at the curve's size:
// 0x04, then X and Y.
bool IsUncompressedPoint(const EcCurve& curve, const BYTE* point, size_t size);

// Whether the certificate's key is an elliptic-curve key, of any curve.
bool CertificateHasEcKey(PCCERT_CONTEXT certificate) noexcept;
// The curve that the certificate's elliptic-curve key names; null for
// another kind of key or another curve.
const EcCurve* CertificateNamedCurve(PCCERT_CONTEXT certificate);
// The same, and null too for a point that is not written uncompressed at
// the curve's size.
const EcCurve* CertificateCurve(PCCERT_CONTEXT certificate);
