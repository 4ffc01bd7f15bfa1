/*
 * Answers a control's calls to its container during in-place activation with fixed replies and a
 * few counters. A control queries the site for its interfaces, announces activation, asks for the
 * window context and later reports deactivation; the activation and deactivation calls bump public
 * counters that a test can read afterwards.
 */
#include "TestSite.h"

STDMETHODIMP TestSite::QueryInterface(REFIID iid, void** object)
{
    // Both base interfaces derive from IUnknown, so the cast has to pick one. IUnknown is answered
    // from the IOleClientSite side each time, which keeps the pointer equal across queries, as COM
    // identity demands.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite))
        *object = static_cast<IOleClientSite*>(this);
    else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite) ||
             IsEqualIID(iid, IID_IOleInPlaceSiteEx) || IsEqualIID(iid, IID_IOleInPlaceSiteWindowless))
        *object = static_cast<IOleInPlaceSiteWindowless*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP TestSite::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TestSite::GetContainer(IOleContainer** container)
{
    *container = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP TestSite::GetWindow(HWND* window)
{
    *window = GetDesktopWindow();
    return S_OK;
}

STDMETHODIMP TestSite::OnInPlaceActivate()
{
    ++activations;
    return S_OK;
}

STDMETHODIMP TestSite::OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags)
{
    if (noRedraw)
        *noRedraw = FALSE;
    // Plain OnInPlaceActivate leaves this flag as it was; either call adds one to the same
    // activation counter.
    windowless = (flags & ACTIVATE_WINDOWLESS) != 0;
    return OnInPlaceActivate();
}

STDMETHODIMP TestSite::OnUIActivate()
{
    ++uiActivations;
    return S_OK;
}

// The clip equals the position, so no part of the control is cut off.
STDMETHODIMP TestSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                        LPRECT clip, LPOLEINPLACEFRAMEINFO info)
{
    *frame = nullptr;
    *document = nullptr;
    *position = m_position;
    *clip = m_position;
    info->fMDIApp = FALSE;
    info->hwndFrame = GetDesktopWindow();
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP TestSite::OnUIDeactivate(BOOL)
{
    ++uiDeactivations;
    return S_OK;
}

STDMETHODIMP TestSite::OnInPlaceDeactivate()
{
    ++deactivations;
    return S_OK;
}

STDMETHODIMP TestSite::OnDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT* result)
{
    *result = 0;
    return S_OK;
}
