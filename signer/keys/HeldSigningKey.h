#pragma once
#include "CryptOwners.h"
#include "SigningKeyHandle.h"

#include <windows.h>
#include <wincrypt.h>

#include <utility>

// The private key as the signer holds it from one Sign to the next: the key
// that acquisition gave and, once a SHA-2 signature needed it, the key's
// container opened in Microsoft's AES provider (HashProvider.h). A kept key
// then signs again in its method without opening anything of the key anew;
// whatever is held is released together.
class HeldSigningKey {
public:
    HeldSigningKey() noexcept = default;
    explicit HeldSigningKey(SigningKeyHandle key) noexcept : m_key(std::move(key)) {}

    explicit operator bool() const noexcept { return static_cast<bool>(m_key); }
    const SigningKeyHandle& Key() const noexcept { return m_key; }

    // For a CSP key, the provider that makes the hash and signs: the key's own
    // handle for SHA-1, as always; for SHA-2 the container in the AES
    // provider, opened at the first need and held from then on, or the key's
    // own handle where it does not open there. 0 for a CNG key.
    HCRYPTPROV ProviderFor(ALG_ID hash);

private:
    SigningKeyHandle m_key;
    UniqueCryptProv m_aesProvider;
};
