#pragma once
#include <windows.h>
#include <unknwn.h>

// A class factory that lives as a static object of the module. Each one enters
// itself into the module's factory list when it is built (newest first) and
// leaves it when it is destroyed. Hosts reach it through DllGetClassObject
// only while the module has made the list available.
class COleObjectFactory : public IClassFactory {
public:
    // Creates one object and asks it for iid.
    using Creator = HRESULT (*)(REFIID iid, void** object);

    COleObjectFactory(REFCLSID clsid, Creator create, const wchar_t* progId) noexcept;
    virtual ~COleObjectFactory();
    COleObjectFactory(const COleObjectFactory&) = delete;
    COleObjectFactory& operator=(const COleObjectFactory&) = delete;

    REFCLSID GetClassID() const noexcept { return m_clsid; }
    const wchar_t* GetProgID() const noexcept { return m_progId; }

    // Writes (TRUE) or removes (FALSE) this class's registry entries.
    virtual BOOL UpdateRegistry(BOOL bRegister) = 0;

    // Over the whole list, newest factory first; a failure does not stop the walk.
    static BOOL UpdateRegistryAll(BOOL bRegister);
    static void RegisterAll() noexcept;
    static void RevokeAll() noexcept;
    static HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) noexcept;
    static bool AnyReferencedFromOutside() noexcept;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // IClassFactory
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    COleObjectFactory* m_next = nullptr;
    const CLSID m_clsid;
    const Creator m_create;
    const wchar_t* const m_progId;
    bool m_available = false;
    // The module's own reference: a count above 1 means a host holds the factory.
    volatile LONG m_references = 1;
};
