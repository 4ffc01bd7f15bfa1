/*
 * Takes in a private key's handle and settles what keeps it valid: owning it, or holding a
 * reference to the certificate that lends it. A move passes on the handle and its keeper together.
 */
#include "SigningKeyHandle.h"

#include <utility>

SigningKeyHandle::SigningKeyHandle(HCRYPTPROV_OR_NCRYPT_KEY_HANDLE handle, DWORD keySpec, bool callerFrees,
                                   PCCERT_CONTEXT certificate) noexcept
    : m_handle(handle), m_keySpec(keySpec)
{
    // IsCng can be asked here because the initialiser list has already set m_keySpec; it decides
    // which release function the handle gets.
    if (!callerFrees)
        m_lender.reset(CertDuplicateCertificateContext(certificate));
    else if (IsCng())
        m_ownedKey.reset(handle);
    else
        m_ownedProvider.reset(handle);
}

// The source is left with handle 0 and key type 0, so it tests false and no longer answers as a
// CNG key.
SigningKeyHandle::SigningKeyHandle(SigningKeyHandle&& other) noexcept
    : m_handle(std::exchange(other.m_handle, 0)),
      m_keySpec(std::exchange(other.m_keySpec, 0)),
      m_ownedProvider(std::move(other.m_ownedProvider)),
      m_ownedKey(std::move(other.m_ownedKey)),
      m_lender(std::move(other.m_lender))
{
}

SigningKeyHandle& SigningKeyHandle::operator=(SigningKeyHandle&& other) noexcept
{
    // The handle goes before the certificate that may keep it.
    m_ownedProvider = std::move(other.m_ownedProvider);
    m_ownedKey = std::move(other.m_ownedKey);
    m_lender = std::move(other.m_lender);
    m_handle = std::exchange(other.m_handle, 0);
    m_keySpec = std::exchange(other.m_keySpec, 0);
    return *this;
}
