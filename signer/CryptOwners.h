/*
 * Pairs each kind of CryptoAPI handle, and process-heap blocks, with the call that releases it, as
 * owning types built on UniqueHandle.
 */
#pragma once
#include <windows.h>
#include <wincrypt.h>

#include "UniqueHandle.h"

namespace detail {
inline void FreeCertificate(PCCERT_CONTEXT certificate) noexcept { CertFreeCertificateContext(certificate); }
// With flag 0 the store's memory stays until the last context taken from it is freed.
inline void CloseStore(HCERTSTORE store) noexcept { CertCloseStore(store, 0); }
inline void ReleaseProvider(HCRYPTPROV provider) noexcept { CryptReleaseContext(provider, 0); }
inline void FreeHeapBlock(void* block) noexcept { HeapFree(GetProcessHeap(), 0, block); }
}  // namespace detail

using UniqueCertContext = UniqueHandle<PCCERT_CONTEXT, detail::FreeCertificate>;
using UniqueCertStore = UniqueHandle<HCERTSTORE, detail::CloseStore>;
using UniqueCryptProv = UniqueHandle<HCRYPTPROV, detail::ReleaseProvider>;
using UniqueHeapBlock = UniqueHandle<void*, detail::FreeHeapBlock>;
