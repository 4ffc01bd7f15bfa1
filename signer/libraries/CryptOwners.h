#pragma once
#include <windows.h>
#include <wincrypt.h>
#include <ncrypt.h>

#include "UniqueHandle.h"

namespace detail {
inline void FreeCertificate(PCCERT_CONTEXT certificate) noexcept
{
    CertFreeCertificateContext(certificate);
}
inline void CloseStore(HCERTSTORE store) noexcept
{
    CertCloseStore(store, 0);
}
inline void FreeCertificateChain(PCCERT_CHAIN_CONTEXT chain) noexcept
{
    CertFreeCertificateChain(chain);
}
inline void FreeChainEngine(HCERTCHAINENGINE engine) noexcept
{
    CertFreeCertificateChainEngine(engine);
}
inline void ReleaseProvider(HCRYPTPROV provider) noexcept
{
    CryptReleaseContext(provider, 0);
}
inline void FreeNCryptObject(NCRYPT_HANDLE object) noexcept
{
    NCryptFreeObject(object);
}
inline void FreeHeapBlock(void* block) noexcept
{
    HeapFree(GetProcessHeap(), 0, block);
}
}  // namespace detail

// A certificate of a store, which can step through the store's certificates.
class UniqueCertContext : public UniqueHandle<PCCERT_CONTEXT, detail::FreeCertificate> {
public:
    using UniqueHandle::UniqueHandle;

    // Holds the store's certificate after the one held, or its first when
    // none is held; false after the last. The enumeration frees the
    // certificate it is handed, so it is handed over, not kept.
    bool MoveToNextIn(HCERTSTORE store) noexcept
    {
        reset(CertEnumCertificatesInStore(store, release()));
        return static_cast<bool>(*this);
    }
};
using UniqueCertStore = UniqueHandle<HCERTSTORE, detail::CloseStore>;
using UniqueCertChain = UniqueHandle<PCCERT_CHAIN_CONTEXT, detail::FreeCertificateChain>;
using UniqueChainEngine = UniqueHandle<HCERTCHAINENGINE, detail::FreeChainEngine>;
using UniqueCryptProv = UniqueHandle<HCRYPTPROV, detail::ReleaseProvider>;
// A CNG key or key storage provider.
using UniqueNCryptHandle = UniqueHandle<NCRYPT_HANDLE, detail::FreeNCryptObject>;
using UniqueHeapBlock = UniqueHandle<void*, detail::FreeHeapBlock>;
