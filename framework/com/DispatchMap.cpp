/*
 * Implements IDispatch name lookup and invocation over a static table of entries. DispatchInvoke
 * finds the entry by id and goes to Write for a property put or to Call for a method or property
 * read. Both check the argument count, bring the arguments to the declared types and run the
 * entry's handler inside RunHandler, which turns exceptions into HRESULTs and an EXCEPINFO. A
 * table must end with an entry whose name is null, and a parameter list with one of type VT_EMPTY.
 */
#include "DispatchMap.h"

#include "CaughtException.h"
#include "ComOwners.h"
#include "Exceptions.h"

#include <memory>
#include <vector>

namespace {

const DispatchEntry* FindByName(const DispatchEntry* table, const wchar_t* name) noexcept
{
    // Ordinal comparison ignoring case, so the result does not depend on the user's locale.
    for (; table->name; ++table)
        if (CompareStringOrdinal(table->name, -1, name, -1, TRUE) == CSTR_EQUAL)
            return table;
    return nullptr;
}

const DispatchEntry* FindById(const DispatchEntry* table, DISPID dispid) noexcept
{
    for (; table->name; ++table)
        if (table->dispid == dispid)
            return table;
    return nullptr;
}

size_t ParameterCount(const DispatchEntry& entry) noexcept
{
    size_t count = 0;
    while (entry.parameters[count].type != VT_EMPTY)
        ++count;
    return count;
}

// Automation callers mark an omitted argument with this error value.
bool IsMissing(const VARIANT& value) noexcept
{
    return V_VT(&value) == VT_ERROR && V_ERROR(&value) == DISP_E_PARAMNOTFOUND;
}

// The converted arguments of one call, cleared when the call is over. A
// string that already is one is lent by the caller rather than copied: a
// document can be tens of megabytes.
class ArgumentArray {
public:
    explicit ArgumentArray(size_t count) : m_values(count), m_lent(count, false)
    {
        for (VARIANT& value : m_values)
            VariantInit(&value);
    }
    ArgumentArray(const ArgumentArray&) = delete;
    ArgumentArray& operator=(const ArgumentArray&) = delete;
    ~ArgumentArray()
    {
        // Lent strings still belong to the caller, so clearing them here would free them twice.
        for (size_t i = 0; i < m_values.size(); ++i)
            if (!m_lent[i])
                VariantClear(&m_values[i]);
    }
    VARIANT* data() noexcept { return m_values.empty() ? nullptr : m_values.data(); }
    VARIANT& operator[](size_t i) noexcept { return m_values[i]; }
    // Borrows the caller's BSTR without copying, directly or through a reference; false means that
    // the argument must be converted instead. A handler must not free or keep a lent string, since
    // the caller owns it.
    bool Lend(size_t i, const VARIANT& source, VARTYPE type) noexcept
    {
        if (type != VT_BSTR)
            return false;
        VARIANT& value = m_values[i];
        if (V_VT(&source) == VT_BSTR)
            V_BSTR(&value) = V_BSTR(&source);
        else if (V_VT(&source) == (VT_BSTR | VT_BYREF) && V_BSTRREF(&source))
            V_BSTR(&value) = *V_BSTRREF(&source);
        else
            return false;
        V_VT(&value) = VT_BSTR;
        m_lent[i] = true;
        return true;
    }

private:
    std::vector<VARIANT> m_values;
    std::vector<bool> m_lent;
};

// Converts one argument into an empty destination; the caller's copy stays untouched.
HRESULT Convert(const VARIANT& source, VARTYPE type, VARIANT& converted) noexcept
{
    if (IsMissing(source))
        return DISP_E_PARAMNOTOPTIONAL;
    const HRESULT hr = VariantChangeType(&converted, const_cast<VARIANT*>(&source), 0, type);
    // Running out of memory stays distinguishable; other conversion failures all become a type
    // mismatch.
    if (hr == E_OUTOFMEMORY)
        return hr;
    return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

void Describe(EXCEPINFO* exception, const wchar_t* text) noexcept
{
    if (!exception)
        return;
    *exception = EXCEPINFO{};
    exception->scode = E_FAIL;
    exception->bstrDescription = SysAllocString(text);
}

// Inside a catch block: what the script is told went wrong. A framework
// exception has its own text; anything else is unexpected.
const wchar_t* DescriptionOfCaught() noexcept
{
    // Rethrows the exception in flight to sort it by type, so this may run only while a catch
    // block is active.
    try {
        throw;
    } catch (CException* e) {
        return e->GetErrorMessage();
    } catch (...) {
        return L"Unexpected exception.";
    }
}

template <class Body>
HRESULT RunHandler(EXCEPINFO* exception, Body&& body) noexcept
{
    try {
        body();
        return S_OK;
    } catch (...) {
        // Read first: taking the result deletes a framework exception.
        const wchar_t* description = DescriptionOfCaught();
        const HRESULT hr = ResultFromCaughtException();
        // Memory exhaustion is returned as itself, without a description, which would need another
        // allocation.
        if (hr == E_OUTOFMEMORY)
            return hr;
        Describe(exception, description);
        return DISP_E_EXCEPTION;
    }
}

HRESULT Write(const DispatchEntry& entry, void* target, const DISPPARAMS& params, EXCEPINFO* exception,
              UINT* argumentError) noexcept
{
    if (!entry.write)
        return DISP_E_MEMBERNOTFOUND;
    if (params.cArgs != 1)
        return DISP_E_BADPARAMCOUNT;
    // A property put must carry its value as the single named argument DISPID_PROPERTYPUT.
    if (params.cNamedArgs != 1 || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
        return DISP_E_PARAMNOTFOUND;
    UniqueVariant value;
    const HRESULT hr = Convert(params.rgvarg[0], entry.type, *value.get());
    if (FAILED(hr)) {
        // The value is the only argument, so its index in rgvarg is 0.
        if (argumentError)
            *argumentError = 0;
        return hr;
    }
    return RunHandler(exception, [&] { entry.write(target, value.get()); });
}

HRESULT Call(const DispatchEntry& entry, void* target, const DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception,
             UINT* argumentError) noexcept
{
    // Arguments are matched by position alone, and the count must be exact: there are no optional
    // parameters.
    if (params.cNamedArgs != 0)
        return DISP_E_NONAMEDARGS;
    const size_t count = ParameterCount(entry);
    if (params.cArgs != count)
        return DISP_E_BADPARAMCOUNT;
    std::unique_ptr<ArgumentArray> arguments;
    try {
        arguments = std::make_unique<ArgumentArray>(count);
    } catch (...) {
        return ResultFromCaughtException();
    }
    // rgvarg holds the arguments last first.
    for (size_t i = 0; i < count; ++i) {
        // With two parameters, i = 0 reads rgvarg[1] and i = 1 reads rgvarg[0]. A conversion
        // failure reports this rgvarg index, not the parameter's place in the declaration.
        const UINT position = static_cast<UINT>(count - 1 - i);
        if (arguments->Lend(i, params.rgvarg[position], entry.parameters[i].type))
            continue;
        const HRESULT hr = Convert(params.rgvarg[position], entry.parameters[i].type, (*arguments)[i]);
        if (FAILED(hr)) {
            if (argumentError)
                *argumentError = position;
            return hr;
        }
    }
    // Receives the result even when the caller passes no result pointer; it is then freed here.
    // The caller's variant is touched only after the handler succeeds.
    UniqueVariant value;
    const HRESULT hr = RunHandler(exception, [&] { entry.call(target, arguments->data(), value.get()); });
    if (SUCCEEDED(hr) && result) {
        VariantClear(result);
        *result = value.release();
    }
    return hr;
}

}  // namespace

HRESULT DispatchGetIDsOfNames(const DispatchEntry* table, REFIID iid, LPOLESTR* names, UINT count,
                              DISPID* dispids) noexcept
{
    if (!IsEqualIID(iid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (!names || !dispids)
        return E_POINTER;
    if (count == 0)
        return S_OK;
    HRESULT hr = S_OK;
    const DispatchEntry* entry = names[0] ? FindByName(table, names[0]) : nullptr;
    dispids[0] = entry ? entry->dispid : DISPID_UNKNOWN;
    if (!entry)
        hr = DISP_E_UNKNOWNNAME;
    // Names after the first are parameter names, which are not supported. A known member with one
    // parameter name gives the member's id, then DISPID_UNKNOWN, and DISP_E_UNKNOWNNAME as the
    // result.
    for (UINT i = 1; i < count; ++i) {
        dispids[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DispatchInvoke(const DispatchEntry* table, void* target, DISPID dispid, REFIID iid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argumentError) noexcept
{
    if (!IsEqualIID(iid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (!params)
        return E_INVALIDARG;
    const DispatchEntry* entry = FindById(table, dispid);
    if (!entry)
        return DISP_E_MEMBERNOTFOUND;
    // Tested before the read flags, so a put wins if both are set. By-reference puts are handled
    // like plain ones.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (entry->kind != DispatchEntry::Kind::Property)
            return DISP_E_MEMBERNOTFOUND;
        return Write(*entry, target, *params, exception, argumentError);
    }
    // Both flags lead to the same call because some callers combine them; a property is thus also
    // readable as a method without arguments.
    if (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))
        return Call(*entry, target, *params, result, exception, argumentError);
    return DISP_E_MEMBERNOTFOUND;
}
