// Embedding: the client site, verbs, extent, advise sinks, the property frame.
#include "OleControl.h"

#include "CaughtException.h"
#include "Enumerator.h"
#include "ResourceText.h"

#include <olectl.h>

namespace {

// The verbs the control offers in its container's menu.
enum : LONG { kVerbEdit = 0, kVerbProperties = 1 };

const OLEVERB kVerbs[] = {
    {kVerbEdit, const_cast<LPOLESTR>(L"&Edit"), 0, OLEVERBATTRIB_ONCONTAINERMENU},
    {kVerbProperties, const_cast<LPOLESTR>(L"&Properties..."), 0, OLEVERBATTRIB_ONCONTAINERMENU},
};

struct VerbCopy {
    static HRESULT Copy(const OLEVERB& from, OLEVERB* to) noexcept
    {
        *to = from;
        return AfxCopyToTaskMem(from.lpszVerbName, &to->lpszVerbName);
    }
    static void Free(OLEVERB* element) noexcept
    {
        CoTaskMemFree(element->lpszVerbName);
        element->lpszVerbName = nullptr;
    }
};

using CEnumVerbs = CEnumerator<IEnumOLEVERB, OLEVERB, VerbCopy>;

}  // namespace

STDMETHODIMP COleControl::SetClientSite(IOleClientSite* site)
{
    m_clientSite = ComPtr<IOleClientSite>::Borrow(site);
    return S_OK;
}

STDMETHODIMP COleControl::GetClientSite(IOleClientSite** site)
{
    if (!site)
        return E_POINTER;
    *site = m_clientSite.copy();
    return S_OK;
}

STDMETHODIMP COleControl::SetHostNames(LPCOLESTR, LPCOLESTR)
{
    return S_OK;
}

STDMETHODIMP COleControl::Close(DWORD saveOption)
{
    InPlaceDeactivate();
    if (m_modified && m_clientSite && (saveOption == OLECLOSE_SAVEIFDIRTY || saveOption == OLECLOSE_PROMPTSAVE))
        m_clientSite->SaveObject();
    if (m_adviseHolder)
        m_adviseHolder->SendOnClose();
    return S_OK;
}

STDMETHODIMP COleControl::SetMoniker(DWORD, IMoniker*)
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    if (!moniker)
        return E_POINTER;
    *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::InitFromData(IDataObject*, BOOL, DWORD)
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::GetClipboardData(DWORD, IDataObject** data)
{
    if (!data)
        return E_POINTER;
    *data = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT)
{
    switch (verb) {
    case kVerbEdit:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE:
        return InPlaceActivate(true);
    case OLEIVERB_INPLACEACTIVATE:
        return InPlaceActivate(false);
    case OLEIVERB_HIDE:
        return UIDeactivate();
    case kVerbProperties:
    case OLEIVERB_PROPERTIES:
        return OnProperties(parent);
    default:
        if (verb < 0)
            return E_NOTIMPL;
        // An unknown positive verb runs the primary one.
        {
            const HRESULT hr = InPlaceActivate(true);
            return FAILED(hr) ? hr : OLEOBJ_S_INVALIDVERB;
        }
    }
}

STDMETHODIMP COleControl::EnumVerbs(IEnumOLEVERB** verbs)
{
    if (!verbs)
        return E_POINTER;
    std::vector<OLEVERB> list;
    try {
        list.assign(std::begin(kVerbs), std::end(kVerbs));
    } catch (...) {
        *verbs = nullptr;
        return ResultFromCaughtException();
    }
    return CEnumVerbs::Create(static_cast<IDispatch*>(this), std::move(list), IID_IEnumOLEVERB,
                              reinterpret_cast<void**>(verbs));
}

STDMETHODIMP COleControl::Update()
{
    return S_OK;
}

STDMETHODIMP COleControl::IsUpToDate()
{
    return S_OK;
}

STDMETHODIMP COleControl::GetUserClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    return GetClassID(clsid);
}

STDMETHODIMP COleControl::GetUserType(DWORD, LPOLESTR* name)
{
    if (!name)
        return E_POINTER;
    *name = nullptr;
    try {
        return AfxCopyToTaskMem(AfxLoadString(GetUserTypeNameID()), name);
    } catch (...) {
        return ResultFromCaughtException();
    }
}

STDMETHODIMP COleControl::SetExtent(DWORD aspect, SIZEL* size)
{
    if (!size)
        return E_POINTER;
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (size->cx <= 0 || size->cy <= 0)
        return E_INVALIDARG;
    if (size->cx != m_cxExtent || size->cy != m_cyExtent) {
        m_cxExtent = size->cx;
        m_cyExtent = size->cy;
        SetModifiedFlag(TRUE);
    }
    return S_OK;
}

STDMETHODIMP COleControl::GetExtent(DWORD aspect, SIZEL* size)
{
    if (!size)
        return E_POINTER;
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    size->cx = m_cxExtent;
    size->cy = m_cyExtent;
    return S_OK;
}

STDMETHODIMP COleControl::Advise(IAdviseSink* sink, DWORD* connection)
{
    if (!connection)
        return E_POINTER;
    *connection = 0;
    if (!m_adviseHolder) {
        const HRESULT hr = CreateOleAdviseHolder(m_adviseHolder.put());
        if (FAILED(hr))
            return hr;
    }
    return m_adviseHolder->Advise(sink, connection);
}

STDMETHODIMP COleControl::Unadvise(DWORD connection)
{
    return m_adviseHolder ? m_adviseHolder->Unadvise(connection) : OLE_E_NOCONNECTION;
}

STDMETHODIMP COleControl::EnumAdvise(IEnumSTATDATA** advises)
{
    if (!advises)
        return E_POINTER;
    *advises = nullptr;
    return m_adviseHolder ? m_adviseHolder->EnumAdvise(advises) : S_OK;
}

STDMETHODIMP COleControl::GetMiscStatus(DWORD, DWORD* status)
{
    if (!status)
        return E_POINTER;
    *status = GetMiscStatus();
    return S_OK;
}

STDMETHODIMP COleControl::SetColorScheme(LOGPALETTE*)
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::GetControlInfo(CONTROLINFO* info)
{
    if (!info)
        return E_POINTER;
    // No mnemonics.
    info->cb = sizeof(CONTROLINFO);
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP COleControl::OnMnemonic(MSG*)
{
    return S_OK;
}

STDMETHODIMP COleControl::OnAmbientPropertyChange(DISPID)
{
    return S_OK;
}

STDMETHODIMP COleControl::FreezeEvents(BOOL)
{
    return S_OK;
}

HRESULT COleControl::OnProperties(HWND parent)
{
    // A container that shows property frames itself gets the first word.
    if (auto controlSite = m_clientSite.query<IOleControlSite>(IID_IOleControlSite))
        if (controlSite->ShowPropertyFrame() == S_OK)
            return S_OK;
    ULONG count = 0;
    const CLSID* pages = GetPropPageIDs(count);
    std::wstring caption;
    try {
        caption = AfxLoadString(GetUserTypeNameID());
    } catch (...) {
        return ResultFromCaughtException();
    }
    IUnknown* objects[] = {static_cast<IDispatch*>(this)};
    return OleCreatePropertyFrame(parent ? parent : GetActiveWindow(), 0, 0, caption.c_str(), 1, objects, count,
                                  const_cast<CLSID*>(pages), GetUserDefaultLCID(), 0, nullptr);
}
