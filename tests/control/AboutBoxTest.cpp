// The control's about box, called by name or DISPID as a page's script or a
// container's "About" command calls it.
#include "BoxWatcher.h"
#include "WindowsText.h"
#include "ControlTest.h"
#include "WindowOwner.h"

#include <gtest/gtest.h>
#include <olectl.h>

#include <string>
#include <vector>

namespace {

// What a dialog showed when it became active.
struct SeenDialog {
    HWND window = nullptr;
    HWND owner = nullptr;
    std::wstring caption;
    std::vector<std::wstring> staticTexts;
    std::vector<std::wstring> buttons;
    std::wstring defaultButton;  // empty where the dialog names none
};

// Sorts the children by window class, compared without regard to case, and keeps their texts in
// the order of enumeration. Children of other classes are passed over. It must return TRUE, since
// FALSE would end the enumeration at that child.
BOOL CALLBACK CollectChild(HWND child, LPARAM param)
{
    auto* seen = reinterpret_cast<SeenDialog*>(param);
    const std::wstring type = WindowClass(child);
    if (_wcsicmp(type.c_str(), L"Static") == 0)
        seen->staticTexts.push_back(WindowText(child));
    else if (_wcsicmp(type.c_str(), L"Button") == 0)
        seen->buttons.push_back(WindowText(child));
    return TRUE;
}

SeenDialog Inspect(HWND dialog)
{
    SeenDialog seen;
    seen.window = dialog;
    seen.owner = GetWindow(dialog, GW_OWNER);
    seen.caption = WindowText(dialog);
    EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&seen));
    // The answer holds two values: the high word says whether there is a default button, the low
    // word is its control id. Without the check an id of 0 would be looked up.
    const LRESULT defaultId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(defaultId) == DC_HASDEFID)
        seen.defaultButton = WindowText(GetDlgItem(dialog, LOWORD(defaultId)));
    return seen;
}

// Ways a user ends the box.
void PressOk(HWND dialog)
{
    PressDefaultButton(dialog);
}
void PressCloseButton(HWND dialog)
{
    // Posted rather than sent, so the call does not wait until the box has dealt with it.
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}
void SendClose(HWND dialog)
{
    PostMessageW(dialog, WM_CLOSE, 0, 0);
}

class AboutBox : public ControlTest {};

// Whole lists are compared, so one more static text or button fails the test just as a missing one
// does.
void ExpectAboutBox(const SeenDialog& seen)
{
    EXPECT_EQ(seen.caption, L"About QuillforgePennaAX Control");
    EXPECT_EQ(seen.staticTexts, std::vector<std::wstring>{L"Xml Signature ActiveX Control, Version 1.0"});
    EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_EQ(seen.defaultButton, L"OK");
}

TEST_F(AboutBox, ShowsTheBoxAndReturnsWhenTheUserClosesIt)
{
    // Each ending gets a box and a watcher of its own, so a failure in one names its way of
    // closing through the trace.
    const struct {
        const char* how;
        void (*close)(HWND);
    } endings[] = {
        {"OK", PressOk},
        {"caption's close button", PressCloseButton},
        {"WM_CLOSE", SendClose},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.how);
        std::vector<SeenDialog> seen;
        BoxWatcher watcher([&](HWND dialog) {
            seen.push_back(Inspect(dialog));
            ending.close(dialog);
            return true;
        });
        // The call comes back only after the box has ended, so the watcher has to be in place
        // before it.
        DispatchCall call = Invoke(m_control.get(), DISPID_ABOUTBOX, DISPATCH_METHOD);
        EXPECT_EQ(call.hr, S_OK);
        EXPECT_EQ(V_VT(call.result.get()), VT_EMPTY);
        // A fatal check, because the lines below read seen[0].
        ASSERT_EQ(seen.size(), 1u);
        ExpectAboutBox(seen[0]);
        // It returned because the box was closed, not left behind.
        EXPECT_FALSE(IsWindow(seen[0].window));
        EXPECT_TRUE(watcher.Boxes().empty());
    }
}

TEST_F(AboutBox, EachCallShowsItAgain)
{
    std::vector<SeenDialog> seen;
    BoxWatcher watcher([&](HWND dialog) {
        seen.push_back(Inspect(dialog));
        PressOk(dialog);
        return true;
    });
    for (int call = 0; call < 2; ++call)
        EXPECT_EQ(CallMethod(m_control.get(), L"AboutBox").hr, S_OK);
    ASSERT_EQ(seen.size(), 2u);
    for (const SeenDialog& dialog : seen)
        ExpectAboutBox(dialog);
    // A dialog for which the handler returned true counts as handled and is not listed among the
    // boxes, hence 2 here and none below.
    EXPECT_EQ(watcher.HandledDialogs(), 2);
    EXPECT_TRUE(watcher.Boxes().empty());
}

// A host's window that is active when the page calls: the box is modal to it.
TEST_F(AboutBox, BlocksTheHostsActiveWindowWhileShown)
{
    UniqueWindow host(CreateWindowExW(0, L"STATIC", L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(host);
    // The box takes the active window as its owner, so the test makes sure of the activation
    // before it calls the control.
    SetActiveWindow(host.get());
    ASSERT_EQ(GetActiveWindow(), host.get());
    std::vector<SeenDialog> seen;
    // Starts with the value that fails, so it turns false only if the handler saw the host
    // disabled.
    bool hostEnabledWhileShown = true;
    BoxWatcher watcher([&](HWND dialog) {
        seen.push_back(Inspect(dialog));
        // Read inside the handler, while the box is still up; after the call the host is enabled
        // again, which the last line checks.
        hostEnabledWhileShown = IsWindowEnabled(host.get()) != FALSE;
        PressOk(dialog);
        return true;
    });
    EXPECT_EQ(CallMethod(m_control.get(), L"AboutBox").hr, S_OK);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].owner, host.get());
    EXPECT_FALSE(hostEnabledWhileShown);
    EXPECT_TRUE(IsWindowEnabled(host.get()));
}

}  // namespace
