/*
 * Keeps VARIANTs in a map by name and serves them through IPropertyBag. The control's Write goes
 * through Put, as a test's own values do, so Value and Names show both alike.
 */
#include "TestPropertyBag.h"

void TestPropertyBag::Put(const std::wstring& name, UniqueVariant value)
{
    m_values[name] = std::move(value);
}

const VARIANT& TestPropertyBag::Value(const std::wstring& name) const
{
    // Static, so that the returned reference stays valid when the name is not found.
    static const UniqueVariant empty;
    const auto found = m_values.find(name);
    return *(found == m_values.end() ? empty : found->second).get();
}

std::wstring TestPropertyBag::Names() const
{
    std::wstring names;
    for (const auto& entry : m_values)
        names += (names.empty() ? L"" : L" ") + entry.first;
    return names;
}

STDMETHODIMP TestPropertyBag::QueryInterface(REFIID iid, void** object)
{
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyBag)) {
        *object = static_cast<IPropertyBag*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP TestPropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*)
{
    if (!name || !value)
        return E_POINTER;
    const auto found = m_values.find(name);
    if (found == m_values.end())
        return E_INVALIDARG;
    // The wanted type must be read first, as VariantInit sets it to VT_EMPTY. VariantInit frees
    // nothing, so the caller must pass no owned content.
    const VARTYPE wanted = V_VT(value);
    VariantInit(value);
    if (wanted == VT_EMPTY)
        return VariantCopy(value, found->second.get());
    return VariantChangeType(value, found->second.get(), 0, wanted);
}

STDMETHODIMP TestPropertyBag::Write(LPCOLESTR name, VARIANT* value)
{
    if (!name || !value)
        return E_POINTER;
    // Checked before the copy, so a refused write leaves the held values unchanged.
    if (FAILED(m_writeResult))
        return m_writeResult;
    UniqueVariant copy;
    const HRESULT hr = VariantCopy(copy.get(), value);
    if (FAILED(hr))
        return hr;
    Put(name, std::move(copy));
    return S_OK;
}
