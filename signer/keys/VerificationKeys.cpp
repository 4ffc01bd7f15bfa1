/*
 * Turns a public key, from a certificate or from a document's key value, into a library key object
 * for verification, or into a phrase that says why there is none. The entry points each read their
 * own format and bring the numbers or the point into the form that RsaKey and EcKey expect; those
 * two import it into the platform. The RSA size limits sit in RsaKey, so they hold for both
 * sources. A result made here has either a key and an empty refusal, or a null key and a phrase.
 */
#include "VerificationKeys.h"

#include "BCryptPublicKey.h"
#include "Base64Text.h"
#include "EcCurve.h"
#include "RsaPublicNumbers.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Under 1024 bits a key can be factored; over 16384, one verification would
// be work that no real signer's key asks for.
constexpr size_t kFewestRsaBits = 1024;
// Both limits are themselves accepted: 1024 and 16384 bits pass, 1023 and 16385 do not.
constexpr size_t kMostRsaBits = 16384;
// The largest exponent that CNG's key blob takes.
constexpr size_t kMostExponentBytes = 8;

const wchar_t kOtherCurve[] = L"an elliptic curve other than P-256, P-384 and P-521";

VerificationKey Refused(std::wstring refusal)
{
    return {nullptr, std::move(refusal)};
}

std::vector<BYTE> WithoutLeadingZeros(const std::string& bytes)
{
    // The bytes 00 01 00 01 become 01 00 01. A number of nothing but zeros becomes empty, which is
    // how the caller recognises zero.
    const auto first = std::find_if(bytes.begin(), bytes.end(), [](char b) { return b != 0; });
    return std::vector<BYTE>(first, bytes.end());
}

// Numbers without leading zero bytes, neither of them zero.
VerificationKey RsaKey(const RsaPublicNumbers& numbers)
{
    const size_t bits = ModulusBits(numbers);
    if (bits < kFewestRsaBits)
        return Refused(L"an RSA key of " + std::to_wstring(bits) + L" bits, under the " +
                       std::to_wstring(kFewestRsaBits) + L" that are accepted");
    if (bits > kMostRsaBits)
        return Refused(L"an RSA key of " + std::to_wstring(bits) + L" bits, over the " +
                       std::to_wstring(kMostRsaBits) + L" that are accepted");
    // An import that gives no handles is a refusal, not an exception: the platform's status goes
    // into the phrase.
    ImportedPublicKey imported = ImportRsaPublicKey(numbers);
    if (!imported.handles)
        return Refused(
            PlatformCannotVerify(L"with an RSA key of " + std::to_wstring(bits) + L" bits", imported.status));
    // The key object also gets the modulus length in bytes, 256 for a 2048-bit key; a leading zero
    // byte would make it one too many.
    return {std::make_unique<CBCryptRsaPublicKey>(std::move(imported.handles),
                                                  static_cast<unsigned int>(numbers.modulus.size())),
            {}};
}

// The point as IsUncompressedPoint accepts it.
VerificationKey EcKey(const EcCurve& curve, const BYTE* point)
{
    // Steps over the format byte 0x04, so that the import gets X and Y alone.
    ImportedPublicKey imported = ImportEcPublicKey(curve, point + 1);
    if (!imported.handles)
        return Refused(PlatformCannotVerify(std::wstring(curve.name) + L" signatures", imported.status));
    return {std::make_unique<CBCryptEcPublicKey>(std::move(imported.handles), curve), {}};
}

VerificationKey CertificateRsaKey(PCCERT_CONTEXT certificate)
{
    const wchar_t unreadable[] = L"the certificate's RSA key cannot be read";
    RsaPublicNumbers numbers;
    // The test for empty must come before front(), which is undefined on an empty vector. A
    // leading zero is refused here, whereas the key value's numbers have theirs stripped.
    if (!CertificateRsaNumbers(certificate, numbers) || numbers.modulus.empty() || numbers.modulus.front() == 0)
        return Refused(unreadable);
    return RsaKey(numbers);
}

VerificationKey CertificateEcKey(PCCERT_CONTEXT certificate)
{
    const EcCurve* curve = CertificateNamedCurve(certificate);
    if (!curve)
        return Refused(kOtherCurve);
    const CRYPT_BIT_BLOB& point = certificate->pCertInfo->SubjectPublicKeyInfo.PublicKey;
    if (!IsUncompressedPoint(*curve, point.pbData, point.cbData))
        return Refused(L"the certificate's elliptic-curve key cannot be read");
    return EcKey(*curve, point.pbData);
}

bool IsDsa(const char* algorithm)
{
    return strcmp(algorithm, szOID_X957_DSA) == 0 || strcmp(algorithm, szOID_OIWSEC_dsa) == 0;
}

}  // namespace

VerificationKey PublicKeyOfCertificate(PCCERT_CONTEXT certificate)
{
    const char* algorithm = certificate->pCertInfo->SubjectPublicKeyInfo.Algorithm.pszObjId;
    // Tested before the comparisons below, since strcmp cannot take null.
    if (!algorithm)
        return Refused(L"the certificate's key cannot be read");
    if (strcmp(algorithm, szOID_RSA_RSA) == 0)
        return CertificateRsaKey(certificate);
    if (CertificateHasEcKey(certificate))
        return CertificateEcKey(certificate);
    if (IsDsa(algorithm))
        return Refused(L"a DSA key, which is not accepted");
    // An object identifier is ASCII digits and dots, so widening it character by character keeps
    // its text.
    std::wstring kind(algorithm, algorithm + strlen(algorithm));
    return Refused(L"a key of the kind " + kind + L", which is not accepted");
}

VerificationKey PublicKeyOfRsaKeyValue(std::wstring_view modulusBase64, std::wstring_view exponentBase64)
{
    const wchar_t unreadable[] = L"the RSA key value cannot be read";
    std::string modulus;
    std::string exponent;
    if (!DecodeSpacedBase64(modulusBase64, modulus) || !DecodeSpacedBase64(exponentBase64, exponent))
        return Refused(unreadable);
    RsaPublicNumbers numbers{WithoutLeadingZeros(modulus), WithoutLeadingZeros(exponent)};
    // Lengths are judged after the zeros are gone: AQAB decodes to 01 00 01, three bytes, and an
    // exponent padded with zeros to nine bytes can still pass. A modulus or exponent of zero is
    // empty by now and is refused.
    if (numbers.modulus.empty() || numbers.exponent.empty() || numbers.exponent.size() > kMostExponentBytes)
        return Refused(unreadable);
    return RsaKey(numbers);
}

VerificationKey PublicKeyOfEcKeyValue(std::wstring_view namedCurveUri, std::wstring_view publicKeyBase64)
{
    const EcCurve* curve = CurveOfUri(namedCurveUri);
    if (!curve)
        return Refused(kOtherCurve);
    // Holds the decoded bytes until the function returns, because EcKey is handed a pointer into
    // them.
    std::string point;
    if (!DecodeSpacedBase64(publicKeyBase64, point) ||
        !IsUncompressedPoint(*curve, reinterpret_cast<const BYTE*>(point.data()), point.size()))
        return Refused(L"the elliptic-curve key value cannot be read");
    return EcKey(*curve, reinterpret_cast<const BYTE*>(point.data()));
}
