#pragma once
#include "ComOwners.h"

#include <ocidl.h>
#include <olectl.h>

#include <vector>

// One outgoing dispatch interface of an object. It lives inside its object and counts
// references on the object's behalf. Sinks may connect and disconnect; this
// framework's controls have no events, so nothing is ever called on them.
class CConnectionPoint final : public IConnectionPoint {
public:
    CConnectionPoint(IConnectionPointContainer* container, const IID& iid) noexcept
        : m_container(container), m_iid(iid)
    {
    }
    CConnectionPoint(const CConnectionPoint&) = delete;
    CConnectionPoint& operator=(const CConnectionPoint&) = delete;

    const IID& GetIID() const noexcept { return m_iid; }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return m_container->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_container->Release(); }

    STDMETHODIMP GetConnectionInterface(IID* iid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** connections) override;

private:
    struct Sink {
        DWORD cookie;
        ComPtr<IUnknown> sink;
    };

    IConnectionPointContainer* const m_container;
    const IID m_iid;
    std::vector<Sink> m_sinks;
    DWORD m_lastCookie = 0;
};
