/*
 * Reopens a CryptoAPI key's container in the AES provider, and tests whether a provider can make a
 * given hash. What the key's own provider reports drives the reopening: its type and name decide
 * whether to try, its container name and key set what to open.
 */
#include "HashProvider.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

bool ReadParameter(HCRYPTPROV provider, DWORD parameter, std::vector<BYTE>& value)
{
    DWORD size = 0;
    if (!CryptGetProvParam(provider, parameter, nullptr, &size, 0) || size == 0)
        return false;
    value.resize(size);
    if (!CryptGetProvParam(provider, parameter, value.data(), &size, 0))
        return false;
    // The second call may report fewer bytes than the first one asked for.
    value.resize(size);
    return true;
}

std::string TextParameter(HCRYPTPROV provider, DWORD parameter)
{
    std::vector<BYTE> value;
    if (!ReadParameter(provider, parameter, value))
        return std::string();
    const char* text = reinterpret_cast<const char*>(value.data());
    // Bounded by the value's size, so text without a terminator is not read past its end.
    return std::string(text, strnlen(text, value.size()));
}

DWORD NumberParameter(HCRYPTPROV provider, DWORD parameter)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    // A failed query reads as 0, which is not PROV_RSA_FULL and has no machine flag.
    return CryptGetProvParam(provider, parameter, reinterpret_cast<BYTE*>(&value), &size, 0) ? value : 0;
}

bool IsMicrosoftRsaFullProvider(HCRYPTPROV provider)
{
    if (NumberParameter(provider, PP_PROVTYPE) != PROV_RSA_FULL)
        return false;
    const std::string name = TextParameter(provider, PP_NAME);
    return name == MS_DEF_PROV_A || name == MS_ENHANCED_PROV_A || name == MS_STRONG_PROV_A;
}

}  // namespace

UniqueCryptProv OpenKeyInAesProvider(HCRYPTPROV keyProvider)
{
    if (!IsMicrosoftRsaFullProvider(keyProvider))
        return UniqueCryptProv();
    const std::string container = TextParameter(keyProvider, PP_CONTAINER);
    if (container.empty())
        return UniqueCryptProv();
    // Machine and user containers are kept apart: without this flag a machine key's container
    // would be looked for among the user's.
    const DWORD machine = NumberParameter(keyProvider, PP_KEYSET_TYPE) & CRYPT_MACHINE_KEYSET;
    HCRYPTPROV aes = 0;
    if (!CryptAcquireContextA(&aes, container.c_str(), nullptr, PROV_RSA_AES, machine))
        return UniqueCryptProv();
    return UniqueCryptProv(aes);
}

bool ProviderHashes(HCRYPTPROV provider, ALG_ID hash, DWORD& error)
{
    // Creating a hash object is itself the test. The error is written only on failure.
    HCRYPTHASH probe = 0;
    if (!CryptCreateHash(provider, hash, 0, 0, &probe)) {
        error = GetLastError();
        return false;
    }
    CryptDestroyHash(probe);
    return true;
}
