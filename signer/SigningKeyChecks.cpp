#include "SigningKeyChecks.h"

#include "ErrorBox.h"

#include <cstring>
#include <vector>

bool CertificateHasRsaKey(PCCERT_CONTEXT certificate)
{
    const char* algorithm = certificate->pCertInfo->SubjectPublicKeyInfo.Algorithm.pszObjId;
    if (algorithm && strcmp(algorithm, szOID_RSA_RSA) == 0)
        return true;
    AfxMessageBox(L"Certificate's key is not an RSA key. Only RSA certificates can sign.", MB_ICONERROR);
    return false;
}

bool PrivateKeyBelongsToCertificate(HCRYPTPROV provider, DWORD keySpec, PCCERT_CONTEXT certificate)
{
    DWORD size = 0;
    std::vector<BYTE> buffer;
    BOOL exported = CryptExportPublicKeyInfo(provider, keySpec, X509_ASN_ENCODING, nullptr, &size);
    if (exported) {
        buffer.resize(size);
        exported = CryptExportPublicKeyInfo(provider, keySpec, X509_ASN_ENCODING,
                                            reinterpret_cast<CERT_PUBLIC_KEY_INFO*>(buffer.data()), &size);
    }
    if (!exported) {
        const DWORD error = GetLastError();
        AfxMessageBox(
            WithErrorCode(L"Can't read public key of certificate's private key. Error code: ", error).c_str(),
            MB_ICONERROR);
        return false;
    }
    if (CertComparePublicKeyInfo(X509_ASN_ENCODING, reinterpret_cast<CERT_PUBLIC_KEY_INFO*>(buffer.data()),
                                 &certificate->pCertInfo->SubjectPublicKeyInfo))
        return true;
    AfxMessageBox(L"Certificate's private key does not match its public key.", MB_ICONERROR);
    return false;
}
