#pragma once
#include "ComOwners.h"

#include <ocidl.h>

#include <map>
#include <string>

// A container's property bag, as a page's <param> elements fill one: values
// by name, each held as the VARIANT that was written or put in.
class TestPropertyBag final : public IPropertyBag {
public:
    TestPropertyBag() = default;
    TestPropertyBag(const TestPropertyBag&) = delete;
    TestPropertyBag& operator=(const TestPropertyBag&) = delete;

    // Replaces the value of that name.
    void Put(const std::wstring& name, UniqueVariant value);
    // The held value; VT_EMPTY where there is none.
    const VARIANT& Value(const std::wstring& name) const;
    // The names held, in order.
    std::wstring Names() const;
    // From now on every Write fails with hr, as a container's read-only bag does.
    void RefuseWrites(HRESULT hr) noexcept { m_writeResult = hr; }

    // IUnknown: a stack object; the count only shows that the control lets go.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++m_references); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--m_references); }
    LONG References() const noexcept { return m_references; }

    // IPropertyBag: Read converts to the type the caller asks for, as
    // containers do with the strings of <param> elements.
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override;

private:
    LONG m_references = 0;
    HRESULT m_writeResult = S_OK;
    std::map<std::wstring, UniqueVariant> m_values;
};
