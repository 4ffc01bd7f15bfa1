// Windowless in-place activation inside a container's site.
#include "OleControl.h"

#include "ResourceText.h"

HRESULT COleControl::InPlaceActivate(bool uiActivate)
{
    if (!m_clientSite)
        return E_UNEXPECTED;
    if (!m_inPlaceSite) {
        // The control draws through its container and has no window of its own.
        if (!(GetControlFlags() & windowlessActivate))
            return E_NOTIMPL;
        auto site = m_clientSite.query<IOleInPlaceSiteWindowless>(IID_IOleInPlaceSiteWindowless);
        if (!site || site->CanInPlaceActivate() != S_OK || site->CanWindowlessActivate() != S_OK)
            return OLEOBJ_E_INVALIDVERB;
        BOOL noRedraw = FALSE;
        HRESULT hr = site->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
        if (FAILED(hr))
            return hr;
        RECT clip{};
        OLEINPLACEFRAMEINFO frameInfo{};
        frameInfo.cb = sizeof frameInfo;
        ComPtr<IOleInPlaceFrame> frame;
        ComPtr<IOleInPlaceUIWindow> uiWindow;
        hr = site->GetWindowContext(frame.put(), uiWindow.put(), &m_position, &clip, &frameInfo);
        if (FAILED(hr)) {
            site->OnInPlaceDeactivate();
            return hr;
        }
        m_frame = std::move(frame);
        m_uiWindow = std::move(uiWindow);
        m_inPlaceSite = std::move(site);
    }
    if (uiActivate && !m_uiActive) {
        const HRESULT hr = m_inPlaceSite->OnUIActivate();
        if (FAILED(hr))
            return hr;
        m_uiActive = true;
        std::wstring name;
        try {
            name = AfxLoadString(GetUserTypeNameID());
        } catch (const std::bad_alloc&) {
            // The name only labels the active object; activation goes on without it.
        }
        auto* active = static_cast<IOleInPlaceActiveObject*>(this);
        if (m_frame) {
            m_frame->SetActiveObject(active, name.c_str());
            m_frame->SetBorderSpace(nullptr);
        }
        if (m_uiWindow) {
            m_uiWindow->SetActiveObject(active, name.c_str());
            m_uiWindow->SetBorderSpace(nullptr);
        }
    }
    return S_OK;
}

STDMETHODIMP COleControl::GetWindow(HWND* window)
{
    if (!window)
        return E_POINTER;
    *window = nullptr;
    return E_FAIL;
}

STDMETHODIMP COleControl::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::InPlaceDeactivate()
{
    if (!m_inPlaceSite)
        return S_OK;
    UIDeactivate();
    ComPtr<IOleInPlaceSiteWindowless> site = std::move(m_inPlaceSite);
    m_frame.reset();
    m_uiWindow.reset();
    site->OnInPlaceDeactivate();
    return S_OK;
}

STDMETHODIMP COleControl::UIDeactivate()
{
    if (!m_uiActive)
        return S_OK;
    m_uiActive = false;
    if (m_uiWindow)
        m_uiWindow->SetActiveObject(nullptr, nullptr);
    if (m_frame)
        m_frame->SetActiveObject(nullptr, nullptr);
    m_inPlaceSite->OnUIDeactivate(FALSE);
    return S_OK;
}

STDMETHODIMP COleControl::SetObjectRects(LPCRECT position, LPCRECT)
{
    if (!position)
        return E_POINTER;
    m_position = *position;
    return S_OK;
}

STDMETHODIMP COleControl::ReactivateAndUndo()
{
    return INPLACE_E_NOTUNDOABLE;
}

STDMETHODIMP COleControl::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT* result)
{
    if (result)
        *result = 0;
    return S_FALSE;
}

STDMETHODIMP COleControl::GetDropTarget(IDropTarget** target)
{
    if (!target)
        return E_POINTER;
    *target = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::TranslateAccelerator(LPMSG)
{
    return S_FALSE;
}

STDMETHODIMP COleControl::OnFrameWindowActivate(BOOL)
{
    return S_OK;
}

STDMETHODIMP COleControl::OnDocWindowActivate(BOOL)
{
    return S_OK;
}

STDMETHODIMP COleControl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL)
{
    return S_OK;
}

STDMETHODIMP COleControl::EnableModeless(BOOL)
{
    return S_OK;
}
