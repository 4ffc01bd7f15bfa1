/*
 * Holds two checks: one compares the kind of the certificate's key with the kind that the profile
 * signs with, the other compares the public part of the private key with the certificate's public
 * key. The second reads that part in three ways: as encoded key info from a CSP, as RSA numbers
 * from a CNG key, and as a raw point from a CNG elliptic-curve key. Each false answer comes with
 * one report, so a caller need not add its own.
 */
#include "SigningKeyChecks.h"

#include "ErrorBox.h"
#include "RsaPublicNumbers.h"

#include <bcrypt.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kEcMethods[] = L"ecdsa-sha256, ecdsa-sha384 or ecdsa-sha512";
constexpr wchar_t kRsaMethods[] = L"rsa-sha1, rsa-sha256 or rsa-sha512";

bool CertificateHasRsaKey(PCCERT_CONTEXT certificate) noexcept
{
    // The identifier's pointer is tested first because strcmp cannot take null.
    const char* algorithm = certificate->pCertInfo->SubjectPublicKeyInfo.Algorithm.pszObjId;
    return algorithm && strcmp(algorithm, szOID_RSA_RSA) == 0;
}

}  // namespace

bool CertificateKeyFitsMethod(PCCERT_CONTEXT certificate, const SignatureProfile& profile, const EcCurve*& curve,
                              CErrorReporter& errors)
{
    // Written before anything is tested, so the caller gets the curve, or null, with a false
    // answer too.
    curve = CertificateCurve(certificate);
    const bool rsa = CertificateHasRsaKey(certificate);
    if (!rsa && !curve) {
        errors.Report(
            L"Certificate's key is not an RSA key. Only RSA and elliptic-curve (P-256, P-384, P-521) certificates "
            L"can sign.");
        return false;
    }
    if (rsa && profile.keyKind == KeyKind::Rsa)
        return true;
    if (curve && profile.keyKind == KeyKind::Ecdsa)
        return true;
    // From here on the key is of a known kind that the method cannot use, so each message names
    // the methods that fit the key in hand.
    if (rsa) {
        errors.Report(std::wstring(L"Signature method ") + profile.signatureMethod +
                      L" needs an elliptic-curve key, but the certificate's key is an RSA key. Choose " + kRsaMethods +
                      L".");
    } else if (&profile == &DefaultSignatureProfile()) {
        // The default profile is known by its address, not by its contents: a copy of it would get
        // the message of the next branch.
        errors.Report(std::wstring(L"The certificate's key is an elliptic-curve key (") + curve->name +
                      L"), which cannot sign with the default signature method rsa-sha1. Set SignatureMethod to " +
                      kEcMethods + L".");
    } else {
        errors.Report(std::wstring(L"Signature method ") + profile.signatureMethod +
                      L" needs an RSA key, but the certificate's key is an elliptic-curve key (" + curve->name +
                      L"). Choose " + kEcMethods + L".");
    }
    return false;
}

namespace {

constexpr wchar_t kUnreadablePublicKey[] = L"Can't read public key of certificate's private key. Error code: ";
constexpr wchar_t kKeyMismatch[] = L"Certificate's private key does not match its public key.";

bool CspKeyBelongsToCertificate(HCRYPTPROV provider, DWORD keySpec, PCCERT_CONTEXT certificate, CErrorReporter& errors)
{
    // The first call, without a buffer, gives the size and the second fills it. The structure's
    // pointers lead into that same buffer, so it must stay in place, unresized, until the
    // comparison below is done.
    DWORD size = 0;
    std::vector<BYTE> buffer;
    BOOL exported = CryptExportPublicKeyInfo(provider, keySpec, X509_ASN_ENCODING, nullptr, &size);
    if (exported) {
        buffer.resize(size);
        exported = CryptExportPublicKeyInfo(provider, keySpec, X509_ASN_ENCODING,
                                            reinterpret_cast<CERT_PUBLIC_KEY_INFO*>(buffer.data()), &size);
    }
    if (!exported) {
        // Either call may have failed; when the first does, the second is skipped. The code is
        // fetched before the message is built, since building it could change the thread's last
        // error.
        const DWORD error = GetLastError();
        errors.Report(WithErrorCode(kUnreadablePublicKey, error));
        return false;
    }
    if (CertComparePublicKeyInfo(X509_ASN_ENCODING, reinterpret_cast<CERT_PUBLIC_KEY_INFO*>(buffer.data()),
                                 &certificate->pCertInfo->SubjectPublicKeyInfo))
        return true;
    errors.Report(kKeyMismatch);
    return false;
}

bool CngKeyBelongsToCertificate(NCRYPT_KEY_HANDLE key, PCCERT_CONTEXT certificate, CErrorReporter& errors)
{
    RsaPublicNumbers ofKey;
    SECURITY_STATUS status = ERROR_SUCCESS;
    if (!NCryptKeyRsaNumbers(key, ofKey, status)) {
        errors.Report(WithErrorCode(kUnreadablePublicKey, static_cast<DWORD>(status)));
        return false;
    }
    RsaPublicNumbers ofCertificate;
    // A certificate whose numbers cannot be read counts as a mismatch, while an unreadable private
    // key is reported above with the platform's code.
    if (CertificateRsaNumbers(certificate, ofCertificate) && ofKey == ofCertificate)
        return true;
    errors.Report(kKeyMismatch);
    return false;
}

// BCRYPT_ECCKEY_BLOB, then X and Y; the certificate's point is 0x04, X, Y.
bool EcKeyBelongsToCertificate(NCRYPT_KEY_HANDLE key, const EcCurve& curve, PCCERT_CONTEXT certificate,
                               CErrorReporter& errors)
{
    // Room for exactly one header and two coordinates of this curve: for P-256 that is 8 + 2 * 32
    // = 72 bytes. A key with longer coordinates does not fit, so its export fails and it is
    // reported as unreadable; one with shorter coordinates is refused by the size test below.
    std::vector<BYTE> blob(sizeof(BCRYPT_ECCKEY_BLOB) + 2 * curve.keyBytes);
    DWORD size = 0;
    const SECURITY_STATUS status = NCryptExportKey(key, 0, BCRYPT_ECCPUBLIC_BLOB, nullptr, blob.data(),
                                                   static_cast<DWORD>(blob.size()), &size, 0);
    if (status != ERROR_SUCCESS) {
        errors.Report(WithErrorCode(kUnreadablePublicKey, static_cast<DWORD>(status)));
        return false;
    }
    const auto* header = reinterpret_cast<const BCRYPT_ECCKEY_BLOB*>(blob.data());
    const CRYPT_BIT_BLOB& point = certificate->pCertInfo->SubjectPublicKeyInfo.PublicKey;
    // The sizes are tested before the bytes, so that X and Y are compared at the same offsets on
    // both sides.
    if (size == blob.size() && header->cbKey == curve.keyBytes &&
        memcmp(blob.data() + sizeof(BCRYPT_ECCKEY_BLOB), point.pbData + 1, 2 * curve.keyBytes) == 0)
        return true;
    errors.Report(kKeyMismatch);
    return false;
}

}  // namespace

// A CryptoAPI provider holds no elliptic-curve key: for an elliptic-curve
// certificate, the CSP key's public part differs from the certificate's.
bool PrivateKeyBelongsToCertificate(const SigningKeyHandle& key, PCCERT_CONTEXT certificate, CErrorReporter& errors)
{
    // The curve is looked for before the plain CNG branch, because that branch reads the key as
    // RSA numbers and could not match an elliptic-curve key.
    if (const EcCurve* curve = CertificateCurve(certificate); curve && key.IsCng())
        return EcKeyBelongsToCertificate(key.NCryptKey(), *curve, certificate, errors);
    if (key.IsCng())
        return CngKeyBelongsToCertificate(key.NCryptKey(), certificate, errors);
    return CspKeyBelongsToCertificate(key.Provider(), key.KeySpec(), certificate, errors);
}
