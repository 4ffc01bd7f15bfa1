/*
 * Plays the container side of in-place activation for a control under test, with no frame,
 * document or window of its own. The control reaches it through two interface bases that share one
 * reference count and one set of counters. Requests to activate, with or without a window, get
 * consent; notifications are counted or just accepted; services such as scrolling or drawing
 * contexts are declined. A test creates the site with a rectangle, lets a control use it, then
 * reads the counters and References().
 */
#pragma once
#include <ocidl.h>
#include <oleidl.h>

// A web page's container site for one control, reduced to what a windowless
// control needs: it allows windowless in-place activation and records it.
class TestSite final : public IOleClientSite, public IOleInPlaceSiteWindowless {
public:
    explicit TestSite(RECT position) noexcept : m_position(position) {}
    TestSite(const TestSite&) = delete;
    TestSite& operator=(const TestSite&) = delete;

    int activations = 0;
    int deactivations = 0;
    int uiActivations = 0;
    int uiDeactivations = 0;
    // Reflects the latest OnInPlaceActivateEx and is not reset on deactivation.
    bool windowless = false;

    // IUnknown: a stack object; the count only shows that the control lets go.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++m_references); }
    // Never deletes, even at zero, so the site must outlive every pointer a control holds to it.
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--m_references); }
    LONG References() const noexcept { return m_references; }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
    STDMETHODIMP GetContainer(IOleContainer** container) override;
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow
    STDMETHODIMP GetWindow(HWND* window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override;
    STDMETHODIMP OnUIActivate() override;
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override;
    STDMETHODIMP OnInPlaceDeactivate() override;
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }
    // IOleInPlaceSiteEx
    STDMETHODIMP OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) override;
    // Forwards so that both deactivation calls land in the same counter.
    STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override { return OnInPlaceDeactivate(); }
    STDMETHODIMP RequestUIActivate() override { return S_OK; }
    // IOleInPlaceSiteWindowless
    STDMETHODIMP CanWindowlessActivate() override { return S_OK; }
    // S_FALSE says the control has no capture, even after SetCapture was accepted, because the
    // site keeps no such state. Focus works the same way.
    STDMETHODIMP GetCapture() override { return S_FALSE; }
    STDMETHODIMP SetCapture(BOOL) override { return S_OK; }
    STDMETHODIMP GetFocus() override { return S_FALSE; }
    STDMETHODIMP SetFocus(BOOL) override { return S_OK; }
    STDMETHODIMP GetDC(LPCRECT, DWORD, HDC*) override { return E_NOTIMPL; }
    STDMETHODIMP ReleaseDC(HDC) override { return E_NOTIMPL; }
    STDMETHODIMP InvalidateRect(LPCRECT, BOOL) override { return S_OK; }
    STDMETHODIMP InvalidateRgn(HRGN, BOOL) override { return S_OK; }
    STDMETHODIMP ScrollRect(INT, INT, LPCRECT, LPCRECT) override { return E_NOTIMPL; }
    STDMETHODIMP AdjustRect(LPRECT) override { return S_OK; }
    STDMETHODIMP OnDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT* result) override;

private:
    // Starts at 0, not 1: after balanced AddRef and Release calls References() is back at 0, and
    // one reference still held shows as 1.
    LONG m_references = 0;
    RECT m_position;
};
