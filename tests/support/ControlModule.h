#pragma once
#include "ComOwners.h"

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

// The module as a host loads it: by name, reached only through its exports.
class ControlModule {
public:
    ControlModule();
    ~ControlModule();
    ControlModule(const ControlModule&) = delete;
    ControlModule& operator=(const ControlModule&) = delete;

    bool Loaded() const noexcept { return m_module != nullptr; }
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) const;
    HRESULT CanUnloadNow() const;
    // A new object of the class through its class factory; null on failure.
    template <class Interface>
    ComPtr<Interface> Create(REFCLSID clsid, REFIID iid) const
    {
        ComPtr<IClassFactory> factory;
        ComPtr<Interface> object;
        if (SUCCEEDED(GetClassObject(clsid, IID_IClassFactory, factory.put_void())))
            factory->CreateInstance(nullptr, iid, object.put_void());
        return object;
    }
    ComPtr<IDispatch> CreateControl() const;

private:
    HMODULE m_module = nullptr;
};

// OLE for the calling thread while alive (apartment-threaded, as a browser's UI thread).
class OleSession {
public:
    OleSession() { m_ok = SUCCEEDED(OleInitialize(nullptr)); }
    ~OleSession()
    {
        if (m_ok)
            OleUninitialize();
    }
    OleSession(const OleSession&) = delete;
    OleSession& operator=(const OleSession&) = delete;

private:
    bool m_ok = false;
};

// Calls through IDispatch as a script engine does.
struct DispatchCall {
    HRESULT hr = E_FAIL;
    UniqueVariant result;
    UINT argumentError = ~0u;
};

DISPID IdOf(IDispatch* object, const wchar_t* name);
// Arguments first to last.
DispatchCall Invoke(IDispatch* object, DISPID dispid, WORD flags, const std::vector<const VARIANT*>& arguments = {});
DispatchCall CallMethod(IDispatch* object, const wchar_t* name, const std::vector<const VARIANT*>& arguments = {});
DispatchCall GetProperty(IDispatch* object, const wchar_t* name);
HRESULT PutProperty(IDispatch* object, const wchar_t* name, const VARIANT& value);

UniqueVariant StringValue(const wchar_t* text);  // a null text gives a null BSTR
// A string passed by reference, as VBScript passes a variable; owns nothing.
VARIANT StringReference(UniqueVariant& string);
UniqueVariant BoolValue(bool value);
UniqueVariant IntValue(LONG value);
std::wstring TextOf(const VARIANT& value);  // the BSTR of a VT_BSTR value

// The reference count of an object, read by adding and releasing one.
ULONG References(IUnknown* object);
