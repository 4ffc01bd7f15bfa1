/*
 * Looks up, deletes and fills CryptoAPI key containers by name; filling one deletes its
 * predecessor first.
 */
#include "KeyContainers.h"

#include "CryptOwners.h"

#include <wincrypt.h>

#include <stdexcept>

bool KeyContainerExists(const wchar_t* container, DWORD providerType)
{
    HCRYPTPROV provider = 0;
    // Flags of 0 open an existing container and create none. Any failure counts as absence,
    // whatever its error code.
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

void PutKeyInContainer(const wchar_t* container, DWORD providerType, const std::string& blob)
{
    // CRYPT_NEWKEYSET fails on a container that exists, so the old one must go first; having none
    // to delete is fine.
    DeleteKeyContainer(container, providerType);
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, container, nullptr, providerType, CRYPT_NEWKEYSET))
        throw std::runtime_error("CryptAcquireContext failed, error " + std::to_string(GetLastError()));
    // Releases the provider on every way out, also when the import throws.
    const UniqueCryptProv owned(provider);
    HCRYPTKEY key = 0;
    if (!CryptImportKey(provider, reinterpret_cast<const BYTE*>(blob.data()), static_cast<DWORD>(blob.size()), 0, 0,
                        &key))
        throw std::runtime_error("CryptImportKey failed, error " + std::to_string(GetLastError()));
    // Closes the handle only; the imported key pair stays in the container.
    CryptDestroyKey(key);
}
