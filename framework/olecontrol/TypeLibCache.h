#pragma once
#include "ComOwners.h"

#include <oaidl.h>

// The module's registered type library, loaded on first use for the asked
// locale and kept while any object of the module holds a lock on the cache;
// the last unlock releases it, so no library outlives the module's objects.
class CTypeLibCache {
public:
    CTypeLibCache(REFGUID libId, WORD major, WORD minor) noexcept : m_libId(libId), m_major(major), m_minor(minor) {}
    CTypeLibCache(const CTypeLibCache&) = delete;
    CTypeLibCache& operator=(const CTypeLibCache&) = delete;

    void Lock() noexcept;
    void Unlock() noexcept;

    // The type description of guid; fails with LoadRegTypeLib's error while
    // the library is not registered.
    HRESULT GetTypeInfoOfGuid(LCID lcid, REFGUID guid, ITypeInfo** info) noexcept;

private:
    const GUID m_libId;
    const WORD m_major;
    const WORD m_minor;
    // Controls of different apartments share the cache.
    SRWLOCK m_guard = SRWLOCK_INIT;
    LONG m_locks = 0;
    LCID m_lcid = 0;
    ComPtr<ITypeLib> m_typeLib;
};
