// The control inside a container, as a web page's container embeds an
// invisible control: site first, then state, windowless activation, drawing,
// deactivation and close.
#include "ControlTest.h"
#include "Identities.h"
#include "TestSite.h"

#include <gtest/gtest.h>
#include <olectl.h>

#include <string>
#include <vector>

namespace {

// Drives one control through the calls a container makes and checks its answers against a site and
// an event sink that count what they receive. The main test runs in protocol order: site, InitNew,
// in-place activation, drawing, UI activation, deactivation, Close, and then the release of the
// references. The other tests query one interface at a time for verbs, identities, connection
// points and type information. The control and its module come from the base fixture, so a
// reference left over in the main test shows up as a module that can't unload.
class ControlEmbedding : public ControlTest {
protected:
    // The iid has to name the same interface as the template argument, because the result is used
    // as that type. A temporary result gives its reference back at the end of the statement that
    // uses it.
    template <class Interface>
    ComPtr<Interface> As(REFIID iid) const
    {
        return m_control.query<Interface>(iid);
    }
};

// Every pixel of a bitmap has the colour it was filled with.
bool Untouched(HDC dc, int width, int height, COLORREF fill)
{
    // Stops at the first pixel that differs. GetPixel answers CLR_INVALID outside the bitmap, so a
    // size larger than the bitmap also counts as touched.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (GetPixel(dc, x, y) != fill)
                return false;
    return true;
}

TEST_F(ControlEmbedding, ActivatesWindowlessDrawsNothingAndLetsTheSiteGo)
{
    // Left, top, right, bottom: the control is given 100 x 50 pixels at (10, 20).
    const RECT position{10, 20, 110, 70};
    TestSite site(position);
    auto object = As<IOleObject>(IID_IOleObject);
    ASSERT_TRUE(object);
    DWORD status = 0;
    ASSERT_EQ(object->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 0x20491u);

    ASSERT_EQ(object->SetClientSite(&site), S_OK);
    ASSERT_EQ(As<IPersistStreamInit>(IID_IPersistStreamInit)->InitNew(), S_OK);
    ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, nullptr, &position), S_OK);
    EXPECT_EQ(site.activations, 1);
    EXPECT_TRUE(site.windowless);
    // In-place activation stops short of UI activation. The primary verb further down is what
    // raises this count.
    EXPECT_EQ(site.uiActivations, 0);
    // Starts non-null so that it can't be mistaken for a handle from a successful call. A
    // windowless control has no window to report, so GetWindow has to fail.
    HWND window = reinterpret_cast<HWND>(1);
    EXPECT_TRUE(FAILED(As<IOleInPlaceObjectWindowless>(IID_IOleInPlaceObjectWindowless)->GetWindow(&window)));

    // Drawing, with and without bounds (a windowless control knows its place).
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made from the screen DC because a new memory DC holds a 1 x 1 monochrome bitmap, and a
    // bitmap compatible with that would lose the fill colour.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 128, 96);
    ReleaseDC(nullptr, screen);
    // The old bitmap is kept so it can be selected back later: GDI doesn't delete a bitmap that is
    // still selected into a DC.
    HGDIOBJ previous = SelectObject(memory, bitmap);
    const COLORREF fill = RGB(0x12, 0x34, 0x56);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all{0, 0, 128, 96};
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    auto view = As<IViewObjectEx>(IID_IViewObjectEx);
    ASSERT_TRUE(view);
    const RECTL bounds{0, 0, 128, 96};
    // Success is required even though nothing is painted, since a container may treat a failed
    // Draw as a broken control.
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, memory, &bounds, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, memory, nullptr, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, memory, &bounds, nullptr, nullptr, 0),
              DV_E_DVASPECT);
    // Checked after all three Draw calls, so a pixel written by any of them, the refused icon
    // aspect included, fails here.
    EXPECT_TRUE(Untouched(memory, 128, 96, fill));
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);

    // The Edit verb UI-activates; deactivation undoes both levels once.
    ASSERT_EQ(object->DoVerb(OLEIVERB_PRIMARY, nullptr, &site, 0, nullptr, &position), S_OK);
    EXPECT_EQ(site.activations, 1);
    EXPECT_EQ(site.uiActivations, 1);
    ASSERT_EQ(As<IOleInPlaceObject>(IID_IOleInPlaceObject)->InPlaceDeactivate(), S_OK);
    EXPECT_EQ(site.uiDeactivations, 1);
    EXPECT_EQ(site.deactivations, 1);

    // The control was deactivated just before, so Close must not tell the site again: the count
    // stays at 1.
    ASSERT_EQ(object->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_EQ(site.deactivations, 1);
    ASSERT_EQ(object->SetClientSite(nullptr), S_OK);
    // The site lives on the stack, so the control has to give up its references before the test
    // returns.
    EXPECT_EQ(site.References(), 0);
    // These two pointers hold references to the control. Without the resets the last Release below
    // could not return 0.
    view.reset();
    object.reset();
    // release() hands over the raw pointer, and the explicit Release then returns the remaining
    // count, which a plain reset would hide.
    EXPECT_EQ(m_control.release()->Release(), 0u);
    EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
}

TEST_F(ControlEmbedding, OffersTheEditAndPropertiesVerbs)
{
    ComPtr<IEnumOLEVERB> verbs;
    ASSERT_EQ(As<IOleObject>(IID_IOleObject)->EnumVerbs(verbs.put()), S_OK);
    std::vector<std::pair<LONG, std::wstring>> listed;
    OLEVERB verb;
    // Next answers S_FALSE once the verbs run out, which is also a success code, so the loop
    // compares with S_OK rather than using SUCCEEDED.
    while (verbs->Next(1, &verb, nullptr) == S_OK) {
        listed.emplace_back(verb.lVerb, verb.lpszVerbName);
        // The enumerator allocates the name and the caller frees it. The wstring in the list
        // already has its own copy.
        CoTaskMemFree(verb.lpszVerbName);
    }
    const std::vector<std::pair<LONG, std::wstring>> expected{{0, L"&Edit"}, {1, L"&Properties..."}};
    // Comparing whole vectors also checks the order and rejects an extra verb.
    EXPECT_EQ(listed, expected);
}

TEST_F(ControlEmbedding, NamesItsPagesEventsAndUserType)
{
    CAUUID pages{};
    ASSERT_EQ(As<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages)->GetPages(&pages), S_OK);
    // Has to hold before pElems[0] is read.
    ASSERT_EQ(pages.cElems, 1u);
    EXPECT_TRUE(IsEqualGUID(pages.pElems[0], CLSID_QuillforgePennaAXPropPage));
    // The array of page identifiers belongs to the caller once GetPages succeeds.
    CoTaskMemFree(pages.pElems);

    GUID events{};
    ASSERT_EQ(As<IProvideClassInfo2>(IID_IProvideClassInfo2)->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events),
              S_OK);
    EXPECT_TRUE(IsEqualGUID(events, DIID__DQuillforgePennaAXEvents));

    CLSID clsid{};
    ASSERT_EQ(As<IPersist>(IID_IPersist)->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualGUID(clsid, CLSID_QuillforgePennaAX));

    LPOLESTR name = nullptr;
    ASSERT_EQ(As<IOleObject>(IID_IOleObject)->GetUserType(USERCLASSTYPE_FULL, &name), S_OK);
    EXPECT_STREQ(name, L"QuillforgePennaAX Control");
    CoTaskMemFree(name);
}

// A script engine's event sink: it answers for IDispatch only.
class ScriptSink final : public IDispatch {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        // The event interface's own IID is refused too, so Advise succeeds only if the connection
        // point also accepts a sink through plain IDispatch.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++references); }
    // Counts without deleting, because the sink is a local variable of the test.
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--references); }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        ++invoked;
        return S_OK;
    }
    // Starts at 0 rather than 1, so the count shows just the references that others hold.
    LONG references = 0;
    int invoked = 0;
};

TEST_F(ControlEmbedding, EventConnectionPointAcceptsSinksAndLetsThemGo)
{
    auto container = As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    ASSERT_TRUE(container);
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, point.put()), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(DIID__DQuillforgePennaAXEvents, point.put()), S_OK);

    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(points.put()), S_OK);
    // Room for two although one is expected: S_FALSE with a count of 1 proves that there is no
    // second connection point.
    IConnectionPoint* listed[2] = {};
    ULONG count = 0;
    EXPECT_EQ(points->Next(2, listed, &count), S_FALSE);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(listed[0], point.get());
    // The array holds raw pointers, so the reference from Next is given back by hand.
    listed[0]->Release();

    ScriptSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(sink.references, 1);
    // The control fires nothing, whatever the page calls.
    CallMethod(m_control.get(), L"SelectCertificateByThumbprint", {StringValue(L"00").get()});
    EXPECT_EQ(sink.invoked, 0);
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_EQ(sink.references, 0);
    // The cookie is spent after the first Unadvise, so a repeat is refused instead of releasing
    // the sink twice.
    EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
}

// Removes the type library's registration where it exists, and again at the end.
class TypeLibRegistration {
public:
    // A registration left by an earlier run or an installed control would make the unregistered
    // case succeed, so it is removed first. The result is ignored because there may be nothing to
    // remove.
    TypeLibRegistration() { Remove(); }
    ~TypeLibRegistration() { Remove(); }
    HRESULT Register()
    {
        wchar_t path[MAX_PATH];
        // Asks for the path of the DLL already loaded in this process, so the control's module has
        // to be loaded before Register is called.
        GetModuleFileNameW(GetModuleHandleW(L"QuillforgePennaLiteAX.dll"), path, MAX_PATH);
        ComPtr<ITypeLib> library;
        return LoadTypeLibEx(path, REGKIND_REGISTER, library.put());
    }

private:
    static void Remove()
    {
        // Registrations are kept per platform, so the pointer size picks the one for this process:
        // 8 bytes means SYS_WIN64, 4 bytes SYS_WIN32.
        UnRegisterTypeLib(LIBID_QuillforgePennaAXLib, 1, 0, LOCALE_NEUTRAL,
                          sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32);
    }
};

GUID TypeGuid(ITypeInfo* info)
{
    TYPEATTR* attributes = nullptr;
    if (FAILED(info->GetTypeAttr(&attributes)))
        return GUID_NULL;
    // Copied out before ReleaseTypeAttr, after which the attributes may no longer be read.
    const GUID guid = attributes->guid;
    info->ReleaseTypeAttr(attributes);
    return guid;
}

TEST_F(ControlEmbedding, TypeInformationComesFromTheRegisteredLibrary)
{
    // Built before the first check, so its destructor also removes the registration when a failed
    // ASSERT leaves the test early.
    TypeLibRegistration registration;
    UINT count = 0;
    ASSERT_EQ(m_control->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    EXPECT_EQ(m_control->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.put()), TYPE_E_LIBNOTREGISTERED);
    EXPECT_FALSE(info);

    ASSERT_EQ(registration.Register(), S_OK);
    // The same control is asked again, so an earlier failure must not be remembered.
    ASSERT_EQ(m_control->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.put()), S_OK);
    EXPECT_TRUE(IsEqualGUID(TypeGuid(info.get()), DIID__DQuillforgePennaAX));
    // The count is 1, so index 0 is the one valid index.
    EXPECT_EQ(m_control->GetTypeInfo(1, LOCALE_USER_DEFAULT, info.put()), DISP_E_BADINDEX);

    // The class information describes the coclass, hence the CLSID here where GetTypeInfo gave the
    // dispatch interface.
    ASSERT_EQ(As<IProvideClassInfo>(IID_IProvideClassInfo)->GetClassInfo(info.put()), S_OK);
    EXPECT_TRUE(IsEqualGUID(TypeGuid(info.get()), CLSID_QuillforgePennaAX));
}

}  // namespace
