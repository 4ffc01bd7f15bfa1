#pragma once
#include "CaughtException.h"
#include "ComOwners.h"

#include <memory>
#include <new>
#include <vector>

// A COM enumerator (IEnumXxx) over a fixed list of elements. The elements
// stay valid while `owner` lives, so the enumerator keeps it alive.
// Traits::Copy(const Element&, Element*) hands one element to the caller
// (adding a reference or copying memory); Traits::Free undoes it.
template <class EnumInterface, class Element, class Traits>
class CEnumerator final : public EnumInterface {
public:
    static HRESULT Create(IUnknown* owner, std::vector<Element> elements, REFIID iid, void** result) noexcept
    {
        *result = nullptr;
        std::unique_ptr<CEnumerator> created(new (std::nothrow) CEnumerator(owner));
        if (!created)
            return E_OUTOFMEMORY;
        try {
            created->m_elements = std::make_shared<const std::vector<Element>>(std::move(elements));
        } catch (...) {
            return ResultFromCaughtException();
        }
        return Hand(std::move(created), iid, result);
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(EnumInterface))) {
            *object = static_cast<EnumInterface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    STDMETHODIMP Next(ULONG count, Element* out, ULONG* fetched) override
    {
        if (!out || (count > 1 && !fetched))
            return E_POINTER;
        ULONG done = 0;
        for (; done < count && m_position < m_elements->size(); ++done, ++m_position) {
            const HRESULT hr = Traits::Copy((*m_elements)[m_position], &out[done]);
            if (FAILED(hr)) {
                while (done > 0)
                    Traits::Free(&out[--done]);
                return hr;
            }
        }
        if (fetched)
            *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override
    {
        const size_t left = m_elements->size() - m_position;
        m_position += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(EnumInterface** copy) override
    {
        if (!copy)
            return E_POINTER;
        *copy = nullptr;
        std::unique_ptr<CEnumerator> created(new (std::nothrow) CEnumerator(m_owner.get()));
        if (!created)
            return E_OUTOFMEMORY;
        created->m_elements = m_elements;
        created->m_position = m_position;
        return Hand(std::move(created), __uuidof(EnumInterface), reinterpret_cast<void**>(copy));
    }

private:
    explicit CEnumerator(IUnknown* owner) noexcept : m_owner(ComPtr<IUnknown>::Borrow(owner)) {}

    static HRESULT Hand(std::unique_ptr<CEnumerator> created, REFIID iid, void** result) noexcept
    {
        // Checked first: the new object is owned by its count only once a query succeeded.
        if (!IsEqualIID(iid, __uuidof(EnumInterface)) && !IsEqualIID(iid, IID_IUnknown))
            return E_NOINTERFACE;
        // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): the query cannot fail; its reference owns it
        return created.release()->QueryInterface(iid, result);
    }

    ComPtr<IUnknown> m_owner;
    std::shared_ptr<const std::vector<Element>> m_elements;
    size_t m_position = 0;
    volatile LONG m_references = 0;
};
