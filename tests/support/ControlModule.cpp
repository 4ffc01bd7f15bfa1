/*
 * Loads the control's DLL by name, makes objects through its exported class factory, and drives
 * them late-bound through IDispatch. A call by name goes through IdOf to a DISPID and then to
 * Invoke, which builds the DISPPARAMS and gathers the HRESULT, the result and the argument error
 * in a DispatchCall. The value helpers build the VARIANTs that callers pass in, and TextOf reads
 * strings back out. Callers keep ownership of their arguments throughout.
 */
#include "ControlModule.h"

#include "Identities.h"

#include <string>

namespace {

using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using CanUnloadNowFn = HRESULT(WINAPI*)();

template <class Fn>
Fn Export(HMODULE module, const char* name)
{
    // GCC's cast-function-type warning accepts void (*)() as a generic function type, hence the
    // step through it. A missing export stays null, and the callers turn that into E_FAIL.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

ControlModule::ControlModule() : m_module(LoadLibraryW(L"QuillforgePennaLiteAX.dll")) {}

ControlModule::~ControlModule()
{
    // The code of every object made from the module lies in it, so such objects must be released
    // first. ControlTest declares m_control after m_module for this: members are destroyed in
    // reverse order.
    if (m_module)
        FreeLibrary(m_module);
}

HRESULT ControlModule::GetClassObject(REFCLSID clsid, REFIID iid, void** object) const
{
    auto entry = Export<GetClassObjectFn>(m_module, "DllGetClassObject");
    return entry ? entry(clsid, iid, object) : E_FAIL;
}

HRESULT ControlModule::CanUnloadNow() const
{
    auto entry = Export<CanUnloadNowFn>(m_module, "DllCanUnloadNow");
    return entry ? entry() : E_FAIL;
}

ComPtr<IDispatch> ControlModule::CreateControl() const
{
    return Create<IDispatch>(CLSID_QuillforgePennaAX, IID_IDispatch);
}

DISPID IdOf(IDispatch* object, const wchar_t* name)
{
    DISPID dispid = 12345;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    // A name that the object does not know becomes DISPID_UNKNOWN, which the callers below hand on
    // to Invoke unchecked, so the failure shows in the call's HRESULT.
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid)))
        return DISPID_UNKNOWN;
    return dispid;
}

DispatchCall Invoke(IDispatch* object, DISPID dispid, WORD flags, const std::vector<const VARIANT*>& arguments)
{
    std::vector<VARIANT> reversed;
    // DISPPARAMS takes its arguments last to first: a, b, c are passed as c, b, a. The copies are
    // shallow and share their BSTRs with the caller's VARIANTs, so they must not be cleared here.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
        reversed.push_back(**it);
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // A property put must name its new value with DISPID_PROPERTYPUT; that one named argument is
    // the first element of the array.
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    DispatchCall call;
    EXCEPINFO exception{};
    // The argument error is an index into the reversed array: with three arguments, 0 means the
    // third one.
    call.hr = object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, call.result.put(), &exception,
                             &call.argumentError);
    // The caller of Invoke owns these strings. Those left unset are null from the initialisation
    // above, which SysFreeString ignores.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return call;
}

DispatchCall CallMethod(IDispatch* object, const wchar_t* name, const std::vector<const VARIANT*>& arguments)
{
    return Invoke(object, IdOf(object, name), DISPATCH_METHOD, arguments);
}

DispatchCall GetProperty(IDispatch* object, const wchar_t* name)
{
    return Invoke(object, IdOf(object, name), DISPATCH_PROPERTYGET);
}

HRESULT PutProperty(IDispatch* object, const wchar_t* name, const VARIANT& value)
{
    return Invoke(object, IdOf(object, name), DISPATCH_PROPERTYPUT, {&value}).hr;
}

UniqueVariant StringValue(const wchar_t* text)
{
    UniqueVariant value;
    V_VT(value.get()) = VT_BSTR;
    V_BSTR(value.get()) = text ? SysAllocString(text) : nullptr;
    return value;
}

VARIANT StringReference(UniqueVariant& string)
{
    VARIANT reference;
    VariantInit(&reference);
    V_VT(&reference) = VT_BSTR | VT_BYREF;
    // Points into the caller's variant, which must outlive the reference. A callee that replaces
    // the BSTR replaces it there, so the owner frees the new one.
    V_BSTRREF(&reference) = &V_BSTR(string.get());
    return reference;
}

UniqueVariant BoolValue(bool flag)
{
    UniqueVariant value;
    V_VT(value.get()) = VT_BOOL;
    V_BOOL(value.get()) = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return value;
}

UniqueVariant IntValue(LONG number)
{
    UniqueVariant value;
    V_VT(value.get()) = VT_I4;
    V_I4(value.get()) = number;
    return value;
}

std::wstring TextOf(const VARIANT& value)
{
    if (V_VT(&value) != VT_BSTR || !V_BSTR(&value))
        return L"<not a string>";
    // Taking the length from the BSTR keeps embedded null characters. An empty string gives empty
    // text, while a null BSTR gives the marker above.
    return std::wstring(V_BSTR(&value), SysStringLen(V_BSTR(&value)));
}

ULONG References(IUnknown* object)
{
    // Release returns the count after its decrement, which is the count from before AddRef: 2 goes
    // to 3 and back to 2.
    object->AddRef();
    return object->Release();
}
