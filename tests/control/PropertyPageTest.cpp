// The control's property page driven as a container's property frame drives
// it: site, objects, activation on the frame's window, apply, and the way back.
#include "BoxWatcher.h"
#include "ControlTest.h"
#include "ControlSigning.h"
#include "Identities.h"
#include "WindowOwner.h"
#include "WindowsText.h"

#include <gtest/gtest.h>
#include <ocidl.h>
#include <olectl.h>

#include <string>
#include <vector>

namespace {

// A property frame's site for one page: it records what the page tells it.
class TestPageSite final : public IPropertyPageSite {
public:
    // Answers for the two interfaces the site has. Anything else gets a null pointer and
    // E_NOINTERFACE, as COM requires.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyPageSite)) {
            *object = static_cast<IPropertyPageSite*>(this);
            // Each pointer handed out counts as a reference that the page has to release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // A stack object; the count only shows that the page lets go.
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++references); }
    // Never deletes, even at zero, because the tests own the site as a local variable.
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--references); }
    STDMETHODIMP OnStatusChange(DWORD) override
    {
        // Counted so that a test can show that the page reported no change.
        ++statusChanges;
        return S_OK;
    }
    STDMETHODIMP GetLocaleID(LCID* locale) override
    {
        *locale = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
        return S_OK;
    }
    STDMETHODIMP GetPageContainer(IUnknown** container) override
    {
        *container = nullptr;
        return E_NOTIMPL;
    }
    // S_FALSE tells the page that the frame did not use the key.
    STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }

    // Starts at 0 and not at 1, since the test's own hold is not counted. Zero at the end
    // therefore means that the page has released everything it took.
    LONG references = 0;
    int statusChanges = 0;
};

// The property frame's window that a page goes into.
UniqueWindow NewFrameWindow()
{
    // STATIC is a window class of the system, so none has to be registered. The window is created
    // without WS_VISIBLE and stays hidden.
    return UniqueWindow(CreateWindowExW(0, L"STATIC", L"Properties", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 600,
                                        400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
}

// Adds a page made by the same module to the control fixture. The page starts bare: each test
// gives it a site, objects and a window itself.
class PropertyPage : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the page would be created from a module that may not be there.
        if (HasFatalFailure())
            return;
        m_page = m_module.Create<IPropertyPage>(CLSID_QuillforgePennaAXPropPage, IID_IPropertyPage);
        ASSERT_TRUE(m_page);
    }

    // Belongs to the derived fixture, so it is destroyed before the members of the base classes.
    ComPtr<IPropertyPage> m_page;
};

TEST_F(PropertyPage, GeneralTabShowsAppliesNothingAndLetsEverythingGo)
{
    InstallTestCertificates();
    BoxWatcher boxes;
    ASSERT_TRUE(SelectCertificate(m_control.get(), Rsa2048Certificate()));
    ASSERT_TRUE(SignText(m_control.get(), L"<doc>page</doc>"));
    // Signed results give the page something it could disturb; they are compared again after
    // Apply.
    const SignResults signedBefore = ResultsOf(m_control.get());
    ASSERT_FALSE(signedBefore.signedXml.empty());
    // Settings that the page has no field for stay as the host set them.
    ASSERT_EQ(PutProperty(m_control.get(), L"SignatureMethod", *StringValue(L"rsa-sha256").get()), S_OK);
    ASSERT_EQ(PutProperty(m_control.get(), L"ShowErrors", *BoolValue(false).get()), S_OK);
    auto persist = m_control.query<IPersistStreamInit>(IID_IPersistStreamInit);
    // Recorded and not assumed, since the test is about whether Apply changes the state, whatever
    // it was.
    const HRESULT dirtyBefore = persist->IsDirty();
    // Taken while persist already holds its reference. That one is still held at the later
    // comparison, so the two counts match only if the page lets go.
    const ULONG controlReferences = References(m_control.get());

    auto page = m_page.query<IPropertyPage2>(IID_IPropertyPage2);
    ASSERT_TRUE(page);
    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    ASSERT_NE(info.pszTitle, nullptr);
    EXPECT_STREQ(info.pszTitle, L"General");
    // GetPageInfo hands its strings over to the caller. CoTaskMemFree accepts null, so the
    // optional ones need no check.
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);

    TestPageSite site;
    ASSERT_EQ(page->SetPageSite(&site), S_OK);
    IUnknown* objects[] = {m_control.get()};
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);

    UniqueWindow frame = NewFrameWindow();
    ASSERT_TRUE(frame);
    // Right and bottom are edges, not sizes, so the offset of 8 is added to the announced width
    // and height.
    const RECT place{8, 8, 8 + info.size.cx, 8 + info.size.cy};
    ASSERT_EQ(page->Activate(frame.get(), &place, TRUE), S_OK);
    // The frame was created without children, so its first child is the page's window.
    HWND window = GetWindow(frame.get(), GW_CHILD);
    ASSERT_NE(window, nullptr);
    // The size the page announced is its template's, in the page's own font.
    RECT units{0, 0, 250, 62};
    // MapDialogRect turns dialog units into pixels by the font of the dialog it is given, so this
    // needs the live window. It also fails for a window that is not a dialog.
    ASSERT_TRUE(MapDialogRect(window, &units));
    EXPECT_EQ(info.size.cx, units.right);
    EXPECT_EQ(info.size.cy, units.bottom);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, info.size.cx);
    EXPECT_EQ(client.bottom, info.size.cy);

    ASSERT_EQ(page->Show(SW_SHOW), S_OK);
    // Looks at the style bit because IsWindowVisible also asks about the parents, and the frame is
    // hidden.
    EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(ResultsOf(m_control.get()), signedBefore);
    EXPECT_EQ(TextOf(*GetProperty(m_control.get(), L"SignatureMethod").result.get()),
              L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
    EXPECT_EQ(V_BOOL(GetProperty(m_control.get(), L"ShowErrors").result.get()), VARIANT_FALSE);
    EXPECT_EQ(persist->IsDirty(), dirtyBefore);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    // Nothing on the page changes, so it never tells the frame about a change.
    EXPECT_EQ(site.statusChanges, 0);

    ASSERT_EQ(page->Deactivate(), S_OK);
    // The handle was kept from before, so this shows that Deactivate destroys the window and does
    // not just hide it.
    EXPECT_FALSE(IsWindow(window));
    // No objects is the way to make the page drop its references to the control; the count must
    // then be back where it was.
    ASSERT_EQ(page->SetObjects(0, nullptr), S_OK);
    EXPECT_EQ(References(m_control.get()), controlReferences);
    ASSERT_EQ(page->SetPageSite(nullptr), S_OK);
    EXPECT_EQ(site.references, 0);
    EXPECT_TRUE(boxes.Boxes().empty());

    page.reset();
    // First page gives up its reference, then release() hands over the last pointer without
    // releasing it. The Release by hand returns the remaining count, which must be 0.
    EXPECT_EQ(m_page.release()->Release(), 0u);
    // The control is still alive and keeps the module in use, even with the page gone.
    EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE);
    persist.reset();
    EXPECT_EQ(m_control.release()->Release(), 0u);
    // Only now may the module be unloaded, so neither the page nor the control left an object or
    // lock behind.
    EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
}

// A frame that goes away without the steps back still gets everything back.
TEST_F(PropertyPage, ReleasedWhileActiveTakesItsWindowAndReferencesAlong)
{
    const ULONG controlReferences = References(m_control.get());
    TestPageSite site;
    ASSERT_EQ(m_page->SetPageSite(&site), S_OK);
    IUnknown* objects[] = {m_control.get()};
    ASSERT_EQ(m_page->SetObjects(1, objects), S_OK);
    // Makes sure that the page really holds the control, or the equal count at the end would prove
    // nothing.
    EXPECT_GT(References(m_control.get()), controlReferences);
    UniqueWindow frame = NewFrameWindow();
    const RECT place{0, 0, 200, 100};
    ASSERT_EQ(m_page->Activate(frame.get(), &place, FALSE), S_OK);
    HWND window = GetWindow(frame.get(), GW_CHILD);
    ASSERT_NE(window, nullptr);
    // The frame moves it.
    const RECT moved{10, 20, 310, 220};
    ASSERT_EQ(m_page->Move(&moved), S_OK);
    RECT client{};
    GetClientRect(window, &client);
    // The size is the difference of the edges: 310 - 10 = 300 wide and 220 - 20 = 200 high. The
    // client area equals it, so the page has no border.
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    // Only one window at a time.
    EXPECT_EQ(m_page->Activate(frame.get(), &place, FALSE), E_UNEXPECTED);

    // The last reference goes while the page is still active, with its site and object set; the
    // checks below cover what its destruction must undo.
    EXPECT_EQ(m_page.release()->Release(), 0u);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(site.references, 0);
    EXPECT_EQ(References(m_control.get()), controlReferences);
}

// The page's class offered to COM for this thread, as a registered module offers it.
class PageClassRegistration {
public:
    // Fetches the factory from the module and registers it, so that CoCreateInstance in this
    // process finds the class without a registry entry. If the factory can't be had, m_hr keeps
    // its E_FAIL.
    explicit PageClassRegistration(const ControlModule& module)
    {
        ComPtr<IUnknown> factory;
        if (SUCCEEDED(module.GetClassObject(CLSID_QuillforgePennaAXPropPage, IID_IUnknown, factory.put_void())))
            m_hr = CoRegisterClassObject(CLSID_QuillforgePennaAXPropPage, factory.get(), CLSCTX_INPROC_SERVER,
                                         REGCLS_MULTIPLEUSE, &m_cookie);
    }
    ~PageClassRegistration()
    {
        // The cookie is valid only after a successful registration. As a local of the test, this
        // object revokes the class before the fixture lets the module go.
        if (SUCCEEDED(m_hr))
            CoRevokeClassObject(m_cookie);
    }
    // A copy would revoke the same cookie a second time.
    PageClassRegistration(const PageClassRegistration&) = delete;
    PageClassRegistration& operator=(const PageClassRegistration&) = delete;
    HRESULT Result() const noexcept { return m_hr; }

private:
    HRESULT m_hr = E_FAIL;
    DWORD m_cookie = 0;
};

// The "Properties..." verb: the system's property frame shows the page.
TEST_F(PropertyPage, PropertiesVerbShowsTheGeneralTabInTheSystemFrame)
{
    // The system's frame creates a page of its own, so the fixture's page is not needed here.
    m_page.reset();
    PageClassRegistration registration(m_module);
    ASSERT_EQ(registration.Result(), S_OK);
    UniqueWindow host = NewFrameWindow();
    std::vector<std::vector<std::wstring>> sheets;
    // Runs while DoVerb waits in the modal frame, so it has to press OK or the call would not
    // return. The vector is declared first because the callback refers to it.
    BoxWatcher watcher([&](HWND dialog) {
        sheets.push_back(TabTitles(dialog));
        PressButton(dialog, IDOK);
        return true;
    });
    auto object = m_control.query<IOleObject>(IID_IOleObject);
    ASSERT_TRUE(object);
    const HRESULT hr = object->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, host.get(), nullptr);
    EXPECT_EQ(hr, S_OK);
    // Exactly one property sheet may have opened; its tabs are checked next.
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0], std::vector<std::wstring>{L"General"});
    EXPECT_TRUE(watcher.Boxes().empty());

    // This pointer holds a reference to the control and must go first, or the last Release could
    // not return 0.
    object.reset();
    EXPECT_EQ(m_control.release()->Release(), 0u);
}

}  // namespace
