#include "OlePropertyPage.h"

#include "CaughtException.h"
#include "DialogTemplate.h"
#include "ModuleInstance.h"
#include "ModuleLock.h"
#include "ResourceText.h"

COlePropertyPage::COlePropertyPage(UINT templateId, UINT captionId) noexcept
    : m_templateId(templateId), m_captionId(captionId)
{
    AfxOleLockApp();
}

COlePropertyPage::~COlePropertyPage()
{
    AfxOleUnlockApp();
}

STDMETHODIMP COlePropertyPage::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyPage) || IsEqualIID(iid, IID_IPropertyPage2)) {
        *object = static_cast<IPropertyPage2*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) COlePropertyPage::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_references));
}

STDMETHODIMP_(ULONG) COlePropertyPage::Release()
{
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP COlePropertyPage::SetPageSite(IPropertyPageSite* site)
{
    m_site = ComPtr<IPropertyPageSite>::Borrow(site);
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Activate(HWND parent, LPCRECT rect, BOOL)
{
    if (!rect)
        return E_POINTER;
    if (m_page)
        return E_UNEXPECTED;
    m_page.reset(CreateDialogParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(m_templateId), parent, DialogProc, 0));
    if (!m_page)
        return E_FAIL;
    MoveWindow(m_page.get(), rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Deactivate()
{
    m_page.reset();
    return S_OK;
}

STDMETHODIMP COlePropertyPage::GetPageInfo(PROPPAGEINFO* info)
{
    if (!info)
        return E_POINTER;
    SIZE size{};
    if (!AfxGetDialogTemplateSize(m_templateId, size))
        return E_FAIL;
    LPOLESTR title = nullptr;
    HRESULT hr;
    try {
        hr = AfxCopyToTaskMem(AfxLoadString(m_captionId), &title);
    } catch (...) {
        hr = ResultFromCaughtException();
    }
    if (FAILED(hr))
        return hr;
    info->cb = sizeof(PROPPAGEINFO);
    info->pszTitle = title;
    info->size = size;
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

STDMETHODIMP COlePropertyPage::SetObjects(ULONG count, IUnknown** objects)
{
    if (count && !objects)
        return E_POINTER;
    std::vector<ComPtr<IUnknown>> held;
    try {
        held.reserve(count);
    } catch (...) {
        return ResultFromCaughtException();
    }
    for (ULONG i = 0; i < count; ++i)
        held.push_back(ComPtr<IUnknown>::Borrow(objects[i]));
    m_objects = std::move(held);
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Show(UINT command)
{
    if (!m_page)
        return E_UNEXPECTED;
    ShowWindow(m_page.get(), static_cast<int>(command));
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Move(LPCRECT rect)
{
    if (!rect)
        return E_POINTER;
    if (!m_page)
        return E_UNEXPECTED;
    MoveWindow(m_page.get(), rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

STDMETHODIMP COlePropertyPage::IsPageDirty()
{
    return S_FALSE;
}

STDMETHODIMP COlePropertyPage::Apply()
{
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Help(LPCOLESTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP COlePropertyPage::TranslateAccelerator(MSG* message)
{
    if (!message)
        return E_POINTER;
    return m_page && IsDialogMessageW(m_page.get(), message) ? S_OK : S_FALSE;
}

STDMETHODIMP COlePropertyPage::EditProperty(DISPID)
{
    return E_NOTIMPL;
}

INT_PTR CALLBACK COlePropertyPage::DialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}
