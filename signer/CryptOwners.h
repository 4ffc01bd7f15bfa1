#pragma once
#include <windows.h>
#include <wincrypt.h>

#include <utility>

// Move-only owners, one per platform handle kind: each releases its handle
// exactly once, when it is reset, reassigned or destroyed.
template <class Handle, void (*Close)(Handle) noexcept>
class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Handle handle) noexcept : m_handle(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    Handle get() const noexcept { return m_handle; }
    explicit operator bool() const noexcept { return m_handle != Handle{}; }

    Handle release() noexcept { return std::exchange(m_handle, Handle{}); }
    void reset(Handle handle = Handle{}) noexcept
    {
        // The member is emptied before the close, so no path can close it twice.
        if (Handle old = std::exchange(m_handle, handle))
            Close(old);
    }

private:
    Handle m_handle{};
};

namespace detail {
inline void FreeCertificate(PCCERT_CONTEXT certificate) noexcept { CertFreeCertificateContext(certificate); }
inline void CloseStore(HCERTSTORE store) noexcept { CertCloseStore(store, 0); }
inline void ReleaseProvider(HCRYPTPROV provider) noexcept { CryptReleaseContext(provider, 0); }
inline void FreeHeapBlock(void* block) noexcept { HeapFree(GetProcessHeap(), 0, block); }
}  // namespace detail

using UniqueCertContext = UniqueHandle<PCCERT_CONTEXT, detail::FreeCertificate>;
using UniqueCertStore = UniqueHandle<HCERTSTORE, detail::CloseStore>;
using UniqueCryptProv = UniqueHandle<HCRYPTPROV, detail::ReleaseProvider>;
using UniqueHeapBlock = UniqueHandle<void*, detail::FreeHeapBlock>;
