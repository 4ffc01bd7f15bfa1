// The control's pages in the system's property frame, as a container shows
// them for the Properties verb: one "General" tab holding the empty page,
// and neither OK, Cancel nor Apply changes the control. Runs in a prefix
// where the control and its page are registered (property-frame-test.sh).
#include "BoxWatcher.h"
#include "ControlModule.h"
#include "Identities.h"
#include "TestCertificates.h"
#include "WindowsText.h"

#include <gtest/gtest.h>
#include <olectl.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kApplyButtonId = 0x3021;

// What the frame showed when it came up.
struct FrameView {
    std::vector<std::wstring> tabs;
    bool applyEnabled = true;
    int pages = 0;          // page windows: dialogs inside the frame's page holder
    int pageControls = -1;  // windows on them
};

// The frame holds each page in a dialog of its own (a child of the frame);
// the page's window is a dialog inside that, and its controls lie below it.
BOOL CALLBACK CountPageWindows(HWND child, LPARAM param)
{
    auto* view = reinterpret_cast<FrameView*>(param);
    const HWND parent = GetParent(child);
    const HWND frame = GetAncestor(child, GA_ROOT);
    if (parent == frame || WindowClass(parent) != L"#32770")
        return TRUE;
    if (GetParent(parent) == frame && WindowClass(child) == L"#32770")
        ++view->pages;
    else
        ++view->pageControls;
    return TRUE;
}

FrameView Look(HWND frame)
{
    FrameView view;
    view.tabs = TabTitles(frame);
    view.applyEnabled = IsWindowEnabled(GetDlgItem(frame, kApplyButtonId));
    view.pageControls = 0;
    EnumChildWindows(frame, CountPageWindows, reinterpret_cast<LPARAM>(&view));
    return view;
}

// Drives the frame that the watcher hands over. The frame becomes active
// before it has created its page, so it is looked at once it is shown; then
// the buttons are pressed in order.
class FrameDriver {
public:
    explicit FrameDriver(std::vector<int> buttons) : m_buttons(std::move(buttons)) {}
    ~FrameDriver()
    {
        if (m_timer)
            KillTimer(nullptr, m_timer);
        t_driver = nullptr;
    }
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    bool Take(HWND frame)
    {
        m_frame = frame;
        t_driver = this;
        m_timer = SetTimer(nullptr, 0, 20, OnTimer);
        return m_timer != 0;
    }
    const FrameView& View() const noexcept { return m_view; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        if (t_driver)
            t_driver->Poll();
    }
    void Poll()
    {
        if (!IsWindowVisible(m_frame))
            return;
        KillTimer(nullptr, m_timer);
        m_timer = 0;
        m_view = Look(m_frame);
        for (int id : m_buttons)
            PressButton(m_frame, id);
    }

    static thread_local FrameDriver* t_driver;
    std::vector<int> m_buttons;
    HWND m_frame = nullptr;
    UINT_PTR m_timer = 0;
    FrameView m_view;
};

thread_local FrameDriver* FrameDriver::t_driver = nullptr;

bool IsTrue(const DispatchCall& call)
{
    return call.hr == S_OK && V_VT(call.result.get()) == VT_BOOL && V_BOOL(call.result.get()) == VARIANT_TRUE;
}

struct Results {
    std::wstring signedXml, signature, withoutKeyInfo;
    bool selected = false;
};

Results ResultsOf(IDispatch* control)
{
    return {TextOf(*GetProperty(control, L"SignedXml").result.get()),
            TextOf(*GetProperty(control, L"Signature").result.get()),
            TextOf(*GetProperty(control, L"SignatureWithoutKeyInfo").result.get()),
            IsTrue(GetProperty(control, L"IsCertificateSelected"))};
}

TEST(PropertyFrame, ShowsOneGeneralTabAndOkCancelOrApplyChangeNothing)
{
    OleSession ole;
    ComPtr<IDispatch> control;
    ASSERT_EQ(CoCreateInstance(CLSID_QuillforgePennaAX, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               control.put_void()),
              S_OK);
    const auto persist = control.query<IPersistStreamInit>(IID_IPersistStreamInit);
    ASSERT_TRUE(persist);
    ASSERT_EQ(persist->InitNew(), S_OK);
    ASSERT_TRUE(IsTrue(CallMethod(control.get(), L"SelectCertificateByThumbprint",
                                  {StringValue(Rsa1024Certificate().thumbprint.c_str()).get()})));
    ASSERT_TRUE(IsTrue(CallMethod(control.get(), L"Sign", {StringValue(L"<frame/>").get()})));
    const Results before = ResultsOf(control.get());
    ASSERT_NE(before.signedXml, L"");
    ASSERT_EQ(persist->IsDirty(), S_FALSE);

    CAUUID pages{};
    ASSERT_EQ(control.query<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages)->GetPages(&pages), S_OK);
    const UniqueCoTaskMem pageList(pages.pElems);

    const struct {
        const char* name;
        std::vector<int> buttons;  // pressed in this order
    } closings[] = {{"OK", {IDOK}}, {"Cancel", {IDCANCEL}}, {"Apply, then OK", {kApplyButtonId, IDOK}}};
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing.name);
        FrameDriver driver(closing.buttons);
        BoxWatcher watcher([&driver](HWND frame) { return driver.Take(frame); });
        IUnknown* objects[] = {control.get()};
        ASSERT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, L"Control", 1, objects, pages.cElems, pages.pElems,
                                         LOCALE_USER_DEFAULT, 0, nullptr),
                  S_OK);
        EXPECT_EQ(watcher.HandledDialogs(), 1);
        EXPECT_TRUE(watcher.Boxes().empty());
        const FrameView& view = driver.View();
        EXPECT_EQ(view.tabs, std::vector<std::wstring>{L"General"});
        EXPECT_FALSE(view.applyEnabled) << "the empty page has nothing to apply";
        EXPECT_EQ(view.pages, 1);
        EXPECT_EQ(view.pageControls, 0);

        EXPECT_EQ(persist->IsDirty(), S_FALSE);
        const Results after = ResultsOf(control.get());
        EXPECT_EQ(after.signedXml, before.signedXml);
        EXPECT_EQ(after.signature, before.signature);
        EXPECT_EQ(after.withoutKeyInfo, before.withoutKeyInfo);
        EXPECT_TRUE(after.selected);
    }
}

}  // namespace
