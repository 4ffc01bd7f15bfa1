/*
 * Probes for and deletes CryptoAPI key containers through CryptAcquireContext.
 */
#include "KeyContainers.h"

#include <wincrypt.h>

bool KeyContainerExists(const wchar_t* container, DWORD providerType)
{
    HCRYPTPROV provider = 0;
    // Without CRYPT_NEWKEYSET an absent container is not created, so the probe changes nothing.
    // Whatever the reason for a failure, it reads as absent.
    if (!CryptAcquireContextW(&provider, container, nullptr, providerType, 0))
        return false;
    CryptReleaseContext(provider, 0);
    return true;
}

// A deleting acquisition leaves no handle behind.
void DeleteKeyContainer(const wchar_t* container, DWORD providerType)
{
    HCRYPTPROV provider = 0;
    CryptAcquireContextW(&provider, container, nullptr, providerType, CRYPT_DELETEKEYSET);
}
