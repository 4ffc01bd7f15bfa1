#pragma once
#include "ComOwners.h"
#include "WindowOwner.h"

#include <ocidl.h>

#include <vector>

// A property page on one of the module's dialog templates, shown by a
// container's property frame as one tab titled with a caption string. The
// page binds no control to any property: applying or cancelling changes
// nothing. Created by a class factory (AfxCreateComObject); it lives as long
// as its references.
class COlePropertyPage : public IPropertyPage2 {
public:
    COlePropertyPage(UINT templateId, UINT captionId) noexcept;
    virtual ~COlePropertyPage();
    COlePropertyPage(const COlePropertyPage&) = delete;
    COlePropertyPage& operator=(const COlePropertyPage&) = delete;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IPropertyPage, IPropertyPage2
    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
    STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
    STDMETHODIMP Show(UINT command) override;
    STDMETHODIMP Move(LPCRECT rect) override;
    STDMETHODIMP IsPageDirty() override;
    STDMETHODIMP Apply() override;
    STDMETHODIMP Help(LPCOLESTR helpDirectory) override;
    STDMETHODIMP TranslateAccelerator(MSG* message) override;
    STDMETHODIMP EditProperty(DISPID dispid) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    volatile LONG m_references = 0;
    const UINT m_templateId;
    const UINT m_captionId;
    // Held as IPropertyPage asks of a page, though this one binds no property
    // and so never calls them.
    ComPtr<IPropertyPageSite> m_site;
    std::vector<ComPtr<IUnknown>> m_objects;
    UniqueWindow m_page;  // while active
};
