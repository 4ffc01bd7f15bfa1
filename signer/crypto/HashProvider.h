#pragma once
#include "CryptOwners.h"

#include <windows.h>
#include <wincrypt.h>

// A SHA-2 signature needs a provider that knows the hash: Microsoft's RSA
// providers of type PROV_RSA_FULL do not, their AES provider does and reads
// the same key containers. For a key in one of them this opens the key's
// container in the AES provider; null when the key is elsewhere or the
// container does not open there (the key's own handle then has to do).
UniqueCryptProv OpenKeyInAesProvider(HCRYPTPROV keyProvider);

// Whether the provider makes hash objects of that algorithm; the platform's
// code when it does not.
bool ProviderHashes(HCRYPTPROV provider, ALG_ID hash, DWORD& error);
