/*
 * Chooses the provider handle for a hash, opening the AES provider on first need and keeping it.
 */
#include "HeldSigningKey.h"

#include "HashProvider.h"

HCRYPTPROV HeldSigningKey::ProviderFor(ALG_ID hash)
{
    if (m_key.IsCng() || hash == CALG_SHA1)
        return m_key.Provider();
    if (!m_aesProvider)
        m_aesProvider = OpenKeyInAesProvider(m_key.Provider());
    return m_aesProvider ? m_aesProvider.get() : m_key.Provider();
}
