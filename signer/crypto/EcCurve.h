#pragma once
#include <windows.h>
#include <wincrypt.h>

// The named curves whose keys sign (ECDSA), with what a signature needs of each.
struct EcCurve {
    const char* oid;      // the curve's object identifier, as the certificate names it
    const wchar_t* name;  // P-256, P-384, P-521
    const wchar_t* uri;   // NamedCurve's URI in KeyValue
    DWORD keyBytes;       // the size of one coordinate, and of each half of a signature
};

// The curve of the certificate's elliptic-curve key; null for another kind
// of key, another curve, or a point that is not written uncompressed at the
// curve's size.
const EcCurve* CertificateCurve(PCCERT_CONTEXT certificate);
