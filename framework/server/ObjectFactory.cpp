/*
 * Chains the static factory objects through their own m_next pointers and answers class requests
 * from that list. Construction and destruction edit the list, RegisterAll and RevokeAll switch its
 * entries on and off, and GetClassObject hands out only entries that are on. Each walk holds
 * g_listLock exclusively, and an SRW lock is not recursive, so code called during a walk,
 * UpdateRegistry overrides included, must not build or destroy a factory or start another walk.
 */
#include "ObjectFactory.h"

#include "ExclusiveLock.h"
#include "ModuleLock.h"

namespace {

// The framework's global lock over the factory list; constant-initialised, so
// it is usable while the module's static objects are being built.
SRWLOCK g_listLock = SRWLOCK_INIT;
COleObjectFactory* g_first = nullptr;

}  // namespace

COleObjectFactory::COleObjectFactory(REFCLSID clsid, Creator create, const wchar_t* progId) noexcept
    : m_clsid(clsid), m_create(create), m_progId(progId)
{
    const ExclusiveLock lock(g_listLock);
    m_next = g_first;
    g_first = this;
}

COleObjectFactory::~COleObjectFactory()
{
    const ExclusiveLock lock(g_listLock);
    // Here link addresses the pointer that leads to the current entry, either g_first or a
    // predecessor's m_next, so removing the head needs no case of its own.
    for (COleObjectFactory** link = &g_first; *link; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            break;
        }
    }
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister)
{
    const ExclusiveLock lock(g_listLock);
    BOOL allDone = TRUE;
    for (COleObjectFactory* factory = g_first; factory; factory = factory->m_next)
        if (!factory->UpdateRegistry(bRegister))
            allDone = FALSE;
    return allDone;
}

void COleObjectFactory::RegisterAll() noexcept
{
    const ExclusiveLock lock(g_listLock);
    for (COleObjectFactory* factory = g_first; factory; factory = factory->m_next)
        factory->m_available = true;
}

void COleObjectFactory::RevokeAll() noexcept
{
    const ExclusiveLock lock(g_listLock);
    for (COleObjectFactory* factory = g_first; factory; factory = factory->m_next)
        factory->m_available = false;
}

HRESULT COleObjectFactory::GetClassObject(REFCLSID clsid, REFIID iid, void** object) noexcept
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    const ExclusiveLock lock(g_listLock);
    // The first available match answers, even when its QueryInterface refuses iid;
    // CLASS_E_CLASSNOTAVAILABLE means that no available entry has the class.
    for (COleObjectFactory* factory = g_first; factory; factory = factory->m_next)
        if (factory->m_available && IsEqualCLSID(factory->m_clsid, clsid))
            return factory->QueryInterface(iid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

bool COleObjectFactory::AnyReferencedFromOutside() noexcept
{
    const ExclusiveLock lock(g_listLock);
    // The exchange of 0 for 0 only reads the count. One host reference on top of the module's own
    // gives 2, which ends the walk.
    for (COleObjectFactory* factory = g_first; factory; factory = factory->m_next)
        if (InterlockedCompareExchange(&factory->m_references, 0, 0) > 1)
            return true;
    return false;
}

STDMETHODIMP COleObjectFactory::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) COleObjectFactory::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_references));
}

STDMETHODIMP_(ULONG) COleObjectFactory::Release()
{
    // A static object: the count never frees it.
    return static_cast<ULONG>(InterlockedDecrement(&m_references));
}

STDMETHODIMP COleObjectFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The creator takes no outer object, so aggregation is refused before anything is made.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return m_create(iid, object);
}

STDMETHODIMP COleObjectFactory::LockServer(BOOL lock)
{
    // Counts against the whole module; m_references stays as it is.
    if (lock)
        AfxOleLockApp();
    else
        AfxOleUnlockApp();
    return S_OK;
}
