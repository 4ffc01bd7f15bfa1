// The control's identity and automation: references, interfaces, dispatch,
// class information, property pages, connection points.
#include "OleControl.h"

#include "CaughtException.h"
#include "Enumerator.h"
#include "ModuleLock.h"

#include <cstring>

namespace {

struct ConnectionPointCopy {
    static HRESULT Copy(IConnectionPoint* const& from, IConnectionPoint** to) noexcept
    {
        from->AddRef();
        *to = from;
        return S_OK;
    }
    static void Free(IConnectionPoint** element) noexcept { (*element)->Release(); }
};

using CEnumConnectionPoints = CEnumerator<IEnumConnectionPoints, IConnectionPoint*, ConnectionPointCopy>;

}  // namespace

COleControl::COleControl(const IID& dispatchIid, const IID& eventsIid, CTypeLibCache& typeLib) noexcept
    : m_dispatchIid(dispatchIid), m_typeLib(typeLib), m_eventPoint(this, eventsIid)
{
    m_typeLib.Lock();
    AfxOleLockApp();
}

COleControl::~COleControl()
{
    m_typeLib.Unlock();
    AfxOleUnlockApp();
}

STDMETHODIMP COleControl::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    void* found = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, m_dispatchIid))
        found = static_cast<IDispatch*>(this);
    else if (IsEqualIID(iid, IID_IOleObject))
        found = static_cast<IOleObject*>(this);
    else if (IsEqualIID(iid, IID_IOleControl))
        found = static_cast<IOleControl*>(this);
    else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject) ||
             IsEqualIID(iid, IID_IOleInPlaceObjectWindowless))
        found = static_cast<IOleInPlaceObjectWindowless*>(this);
    else if (IsEqualIID(iid, IID_IOleInPlaceActiveObject))
        found = static_cast<IOleInPlaceActiveObject*>(this);
    else if (IsEqualIID(iid, IID_IViewObject) || IsEqualIID(iid, IID_IViewObject2) ||
             IsEqualIID(iid, IID_IViewObjectEx))
        found = static_cast<IViewObjectEx*>(this);
    // IPersistStream's table is the start of IPersistStreamInit's.
    else if (IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IPersistStream) ||
             IsEqualIID(iid, IID_IPersistStreamInit))
        found = static_cast<IPersistStreamInit*>(this);
    else if (IsEqualIID(iid, IID_IPersistPropertyBag))
        found = static_cast<IPersistPropertyBag*>(this);
    else if (IsEqualIID(iid, IID_IPersistStorage))
        found = static_cast<IPersistStorage*>(this);
    else if (IsEqualIID(iid, IID_IProvideClassInfo) || IsEqualIID(iid, IID_IProvideClassInfo2))
        found = static_cast<IProvideClassInfo2*>(this);
    else if (IsEqualIID(iid, IID_ISpecifyPropertyPages))
        found = static_cast<ISpecifyPropertyPages*>(this);
    else if (IsEqualIID(iid, IID_IConnectionPointContainer))
        found = static_cast<IConnectionPointContainer*>(this);
    *object = found;
    if (!found)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) COleControl::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_references));
}

STDMETHODIMP_(ULONG) COleControl::Release()
{
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP COleControl::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 1;
    return S_OK;
}

STDMETHODIMP COleControl::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    if (index != 0)
        return DISP_E_BADINDEX;
    return m_typeLib.GetTypeInfoOfGuid(lcid, m_dispatchIid, info);
}

STDMETHODIMP COleControl::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* dispids)
{
    return DispatchGetIDsOfNames(GetDispatchMap(), iid, names, count, dispids);
}

STDMETHODIMP COleControl::Invoke(DISPID dispid, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO* exception, UINT* argumentError)
{
    // A host may release its references from inside a handler (a modal box runs script).
    ComPtr<IDispatch> alive = ComPtr<IDispatch>::Borrow(this);
    return DispatchInvoke(GetDispatchMap(), this, dispid, iid, flags, params, result, exception, argumentError);
}

STDMETHODIMP COleControl::GetClassInfo(ITypeInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    CLSID clsid;
    const HRESULT hr = GetClassID(&clsid);
    if (FAILED(hr))
        return hr;
    return m_typeLib.GetTypeInfoOfGuid(GetUserDefaultLCID(), clsid, info);
}

STDMETHODIMP COleControl::GetGUID(DWORD kind, GUID* guid)
{
    if (!guid)
        return E_POINTER;
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *guid = GUID_NULL;
        return E_INVALIDARG;
    }
    *guid = m_eventPoint.GetIID();
    return S_OK;
}

STDMETHODIMP COleControl::GetPages(CAUUID* pages)
{
    if (!pages)
        return E_POINTER;
    pages->cElems = 0;
    pages->pElems = nullptr;
    ULONG count = 0;
    const CLSID* ids = GetPropPageIDs(count);
    if (count == 0)
        return S_OK;
    auto* copy = static_cast<GUID*>(CoTaskMemAlloc(count * sizeof(GUID)));
    if (!copy)
        return E_OUTOFMEMORY;
    std::memcpy(copy, ids, count * sizeof(GUID));
    pages->cElems = count;
    pages->pElems = copy;
    return S_OK;
}

STDMETHODIMP COleControl::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    if (!points)
        return E_POINTER;
    *points = nullptr;
    std::vector<IConnectionPoint*> list;
    try {
        list.push_back(&m_eventPoint);
    } catch (...) {
        return ResultFromCaughtException();
    }
    return CEnumConnectionPoints::Create(static_cast<IDispatch*>(this), std::move(list), IID_IEnumConnectionPoints,
                                         reinterpret_cast<void**>(points));
}

STDMETHODIMP COleControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    if (!point)
        return E_POINTER;
    *point = nullptr;
    if (!IsEqualIID(iid, m_eventPoint.GetIID()))
        return CONNECT_E_NOCONNECTION;
    m_eventPoint.AddRef();
    *point = &m_eventPoint;
    return S_OK;
}

DWORD COleControl::GetControlFlags()
{
    return clipPaintDC;
}
