#include "PrivateKeyError.h"

#include "CryptOwners.h"

#include <wincrypt.h>

#include <cwchar>
#include <vector>

namespace {

UniqueCertContext InStore(const TestCertificate& certificate)
{
    const UniqueCertStore my(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"MY"));
    std::vector<BYTE> hash;
    for (size_t i = 0; i + 1 < certificate.thumbprint.size(); i += 2)
        hash.push_back(static_cast<BYTE>(std::stoul(certificate.thumbprint.substr(i, 2), nullptr, 16)));
    CRYPT_HASH_BLOB blob{static_cast<DWORD>(hash.size()), hash.data()};
    return UniqueCertContext(
        CertFindCertificateInStore(my.get(), X509_ASN_ENCODING, 0, CERT_FIND_SHA1_HASH, &blob, nullptr));
}

}  // namespace

DWORD PlatformErrorForKeyOf(const TestCertificate& certificate)
{
    const UniqueCertContext found = InStore(certificate);
    if (!found)
        return ERROR_NOT_FOUND;
    HCRYPTPROV provider = 0;
    DWORD keySpec = 0;
    BOOL mustFree = FALSE;
    if (CryptAcquireCertificatePrivateKey(found.get(), 0, nullptr, &provider, &keySpec, &mustFree)) {
        if (mustFree)
            CryptReleaseContext(provider, 0);
        return ERROR_SUCCESS;
    }
    return GetLastError();
}

DWORD PlatformErrorForHashOf(const TestCertificate& certificate, ALG_ID hash)
{
    const UniqueCertContext found = InStore(certificate);
    if (!found)
        return ERROR_NOT_FOUND;
    HCRYPTPROV provider = 0;
    DWORD keySpec = 0;
    BOOL mustFree = FALSE;
    if (!CryptAcquireCertificatePrivateKey(found.get(), 0, nullptr, &provider, &keySpec, &mustFree))
        return GetLastError();
    const UniqueCryptProv owned(mustFree ? provider : 0);
    HCRYPTHASH object = 0;
    if (!CryptCreateHash(provider, hash, 0, 0, &object))
        return GetLastError();
    CryptDestroyHash(object);
    return ERROR_SUCCESS;
}

std::wstring AcquisitionMessageFor(DWORD code)
{
    wchar_t text[16];
    swprintf(text, 16, L"0x%X", static_cast<unsigned>(code));
    return std::wstring(L"Can't acquire private key from certificate. Error code: ") + text;
}
