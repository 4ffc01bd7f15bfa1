/*
 * Looks up test certificates by SHA-1 thumbprint and acquires their private keys through
 * CryptoAPI, recording in the result whether the caller must release the provider.
 */
#include "TestCertificateStore.h"

#include <string>
#include <vector>

UniqueCertContext FindTestCertificate(HCERTSTORE store, const TestCertificate& certificate)
{
    std::vector<BYTE> hash;
    // Two hexadecimal digits make one byte: "1F" gives 31.
    for (size_t i = 0; i + 1 < certificate.thumbprint.size(); i += 2)
        hash.push_back(static_cast<BYTE>(std::stoi(certificate.thumbprint.substr(i, 2), nullptr, 16)));
    CRYPT_HASH_BLOB blob{static_cast<DWORD>(hash.size()), hash.data()};
    return UniqueCertContext(CertFindCertificateInStore(store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                                        CERT_FIND_SHA1_HASH, &blob, nullptr));
}

UniqueCertContext FindTestCertificate(const TestCertificate& certificate)
{
    const UniqueCertStore my(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"MY"));
    return FindTestCertificate(my.get(), certificate);
}

CertificateKey AcquireCertificateKey(PCCERT_CONTEXT certificate)
{
    CertificateKey key;
    BOOL callerFrees = FALSE;
    // No flag asks for a CNG key, so the handle is a CryptoAPI provider, as the hash and export
    // calls on it need.
    key.acquired =
        CryptAcquireCertificatePrivateKey(certificate, 0, nullptr, &key.provider, &key.keySpec, &callerFrees);
    if (!key.acquired) {
        key.error = GetLastError();
        return key;
    }
    // Only a handle that the caller must free goes to the owner; releasing another would take it
    // from the platform.
    if (callerFrees)
        key.owned.reset(key.provider);
    return key;
}
