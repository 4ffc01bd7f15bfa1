#include "ConnectionPoint.h"

#include "CaughtException.h"

STDMETHODIMP CConnectionPoint::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CConnectionPoint::GetConnectionInterface(IID* iid)
{
    if (!iid)
        return E_POINTER;
    *iid = m_iid;
    return S_OK;
}

STDMETHODIMP CConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    if (!container)
        return E_POINTER;
    m_container->AddRef();
    *container = m_container;
    return S_OK;
}

STDMETHODIMP CConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (!cookie)
        return E_POINTER;
    *cookie = 0;
    if (!sink)
        return E_POINTER;
    // Script engines' sinks for a dispatch interface answer for IDispatch only.
    ComPtr<IUnknown> connected;
    if (FAILED(sink->QueryInterface(m_iid, connected.put_void())) &&
        FAILED(sink->QueryInterface(IID_IDispatch, connected.put_void())))
        return CONNECT_E_CANNOTCONNECT;
    try {
        m_sinks.push_back(Sink{m_lastCookie + 1, std::move(connected)});
    } catch (...) {
        return ResultFromCaughtException();
    }
    *cookie = ++m_lastCookie;
    return S_OK;
}

STDMETHODIMP CConnectionPoint::Unadvise(DWORD cookie)
{
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->cookie == cookie) {
            // Released after it left the list: the sink may call back into us.
            ComPtr<IUnknown> leaving = std::move(it->sink);
            m_sinks.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP CConnectionPoint::EnumConnections(IEnumConnections** connections)
{
    if (!connections)
        return E_POINTER;
    *connections = nullptr;
    return E_NOTIMPL;
}
