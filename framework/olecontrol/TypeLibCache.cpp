#include "TypeLibCache.h"

#include "ExclusiveLock.h"

void CTypeLibCache::Lock() noexcept
{
    const ExclusiveLock lock(m_guard);
    ++m_locks;
}

void CTypeLibCache::Unlock() noexcept
{
    const ExclusiveLock lock(m_guard);
    if (--m_locks == 0)
        m_typeLib.reset();
}

HRESULT CTypeLibCache::GetTypeInfoOfGuid(LCID lcid, REFGUID guid, ITypeInfo** info) noexcept
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    const ExclusiveLock lock(m_guard);
    if (!m_typeLib || m_lcid != lcid) {
        ComPtr<ITypeLib> loaded;
        const HRESULT hr = LoadRegTypeLib(m_libId, m_major, m_minor, lcid, loaded.put());
        if (FAILED(hr))
            return hr;
        m_typeLib = std::move(loaded);
        m_lcid = lcid;
    }
    return m_typeLib->GetTypeInfoOfGuid(guid, info);
}
