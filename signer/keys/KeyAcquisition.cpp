/*
 * Asks CryptoAPI for a certificate's private key and wraps the answer, together with who must free
 * it, in a SigningKeyHandle, or gives an empty one on failure.
 */
#include "KeyAcquisition.h"

SigningKeyHandle AcquireKeyOfCertificate(PCCERT_CONTEXT certificate, DWORD& error)
{
    HCRYPTPROV_OR_NCRYPT_KEY_HANDLE handle = 0;
    DWORD keySpec = 0;
    BOOL callerFrees = FALSE;
    if (!CryptAcquireCertificatePrivateKey(certificate, CRYPT_ACQUIRE_ALLOW_NCRYPT_KEY_FLAG, nullptr, &handle,
                                           &keySpec, &callerFrees)) {
        // Written on failure only; after a success the caller's value stands as it was.
        error = GetLastError();
        return SigningKeyHandle();
    }
    return SigningKeyHandle(handle, keySpec, callerFrees != FALSE, certificate);
}
