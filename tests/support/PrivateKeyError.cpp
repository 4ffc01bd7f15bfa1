/*
 * Asks CryptoAPI directly for a test certificate's key, or for a hash object from that key's
 * provider, and returns the resulting error code. AcquisitionMessageFor puts such a code into the
 * text expected from the control.
 */
#include "PrivateKeyError.h"

#include "TestCertificateStore.h"

#include <wincrypt.h>

#include <cwchar>

namespace {

// The key of the test certificate in "MY"; ERROR_NOT_FOUND when the
// certificate is not there.
CertificateKey KeyInStore(const TestCertificate& certificate)
{
    const UniqueCertContext found = FindTestCertificate(certificate);
    if (!found) {
        CertificateKey none;
        none.error = ERROR_NOT_FOUND;
        return none;
    }
    return AcquireCertificateKey(found.get());
}

}  // namespace

DWORD PlatformErrorForKeyOf(const TestCertificate& certificate)
{
    const CertificateKey key = KeyInStore(certificate);
    return key.acquired ? ERROR_SUCCESS : key.error;
}

DWORD PlatformErrorForHashOf(const TestCertificate& certificate, ALG_ID hash)
{
    const CertificateKey key = KeyInStore(certificate);
    if (!key.acquired)
        return key.error;
    HCRYPTHASH object = 0;
    // The provider handle is valid as long as the key object lives, so the key must stay in scope
    // here.
    if (!CryptCreateHash(key.provider, hash, 0, 0, &object))
        return GetLastError();
    CryptDestroyHash(object);
    return ERROR_SUCCESS;
}

std::wstring AcquisitionMessageFor(DWORD code)
{
    wchar_t text[16];
    // Upper-case digits without padding: ERROR_NOT_FOUND, 1168, gives 0x490.
    swprintf(text, 16, L"0x%X", static_cast<unsigned>(code));
    return std::wstring(L"Can't acquire private key from certificate. Error code: ") + text;
}
