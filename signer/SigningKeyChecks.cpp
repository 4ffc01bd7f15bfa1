/*
 * Checks that a certificate carries an RSA key and that a private key's public half equals the one
 * in the certificate. The match check branches on the handle's kind, CSP or CNG, since each
 * exports its public part through a different API. A false result has been reported once through
 * the caller's reporter.
 */
#include "SigningKeyChecks.h"

#include "ErrorBox.h"
#include "RsaPublicNumbers.h"

#include <cstring>
#include <vector>

bool CertificateHasRsaKey(PCCERT_CONTEXT certificate, CErrorReporter& errors)
{
    // The null test comes first because strcmp must not be given a null pointer.
    const char* algorithm = certificate->pCertInfo->SubjectPublicKeyInfo.Algorithm.pszObjId;
    if (algorithm && strcmp(algorithm, szOID_RSA_RSA) == 0)
        return true;
    errors.Report(L"Certificate's key is not an RSA key. Only RSA certificates can sign.");
    return false;
}

namespace {

constexpr wchar_t kUnreadablePublicKey[] = L"Can't read public key of certificate's private key. Error code: ";
constexpr wchar_t kKeyMismatch[] = L"Certificate's private key does not match its public key.";

bool CspKeyBelongsToCertificate(HCRYPTPROV provider, DWORD keySpec, PCCERT_CONTEXT certificate, CErrorReporter& errors)
{
    DWORD size = 0;
    std::vector<BYTE> buffer;
    // The first call only asks for the size. The second writes the structure and the data its
    // pointers refer to into the same buffer, which must therefore outlive the comparison.
    BOOL exported = CryptExportPublicKeyInfo(provider, keySpec, X509_ASN_ENCODING, nullptr, &size);
    if (exported) {
        buffer.resize(size);
        exported = CryptExportPublicKeyInfo(provider, keySpec, X509_ASN_ENCODING,
                                            reinterpret_cast<CERT_PUBLIC_KEY_INFO*>(buffer.data()), &size);
    }
    if (!exported) {
        // Read before the message is built, since later calls may overwrite the thread's last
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
    // Certificate numbers that can't be read count as a mismatch, without an error code.
    if (CertificateRsaNumbers(certificate, ofCertificate) && ofKey == ofCertificate)
        return true;
    errors.Report(kKeyMismatch);
    return false;
}

}  // namespace

bool PrivateKeyBelongsToCertificate(const SigningKeyHandle& key, PCCERT_CONTEXT certificate, CErrorReporter& errors)
{
    if (key.IsCng())
        return CngKeyBelongsToCertificate(key.NCryptKey(), certificate, errors);
    return CspKeyBelongsToCertificate(key.Provider(), key.KeySpec(), certificate, errors);
}
