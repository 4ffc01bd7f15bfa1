/*
 * Keeps one registered type library loaded between calls and hands out type infos from it. The
 * Unlock that brings the count to zero drops the library; a later request loads it again. Library,
 * locale and count share one SRW lock.
 */
#include "TypeLibCache.h"

namespace {

// SRW locks are not recursive, so a method holding this must not call another that takes it.
class Guard {
public:
    explicit Guard(SRWLOCK& lock) noexcept : m_lock(lock) { AcquireSRWLockExclusive(&m_lock); }
    ~Guard() { ReleaseSRWLockExclusive(&m_lock); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    SRWLOCK& m_lock;
};

}  // namespace

void CTypeLibCache::Lock() noexcept
{
    Guard guard(m_guard);
    ++m_locks;
}

void CTypeLibCache::Unlock() noexcept
{
    Guard guard(m_guard);
    if (--m_locks == 0)
        m_typeLib.reset();
}

HRESULT CTypeLibCache::GetTypeInfoOfGuid(LCID lcid, REFGUID guid, ITypeInfo** info) noexcept
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    Guard guard(m_guard);
    if (!m_typeLib || m_lcid != lcid) {
        // Loaded into a local first, so a failed load leaves the cached library and its locale as
        // they were.
        ComPtr<ITypeLib> loaded;
        const HRESULT hr = LoadRegTypeLib(m_libId, m_major, m_minor, lcid, loaded.put());
        if (FAILED(hr))
            return hr;
        m_typeLib = std::move(loaded);
        m_lcid = lcid;
    }
    return m_typeLib->GetTypeInfoOfGuid(guid, info);
}
