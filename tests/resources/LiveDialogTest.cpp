// The two dialog templates, created as real windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ResourceModule.h"
#include "WindowOwner.h"

namespace {

// The buffer holds 255 characters and a terminator, so longer text is cut. A window without text,
// or a failed call, gives an empty string.
std::wstring TextOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// TRUE for WM_INITDIALOG lets the dialog manager set the default focus; FALSE for the rest leaves
// each message to its default handling.
INT_PTR CALLBACK PlainDialog(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

// Ends the modal run with the command the dialog manager turns Enter into.
INT_PTR CALLBACK PressEnter(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        // Posted, not sent: the key must pass through the modal loop, which translates it into a
        // WM_COMMAND for the default button. Sent straight to the window it would skip that
        // translation.
        PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 0);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        // The low word is the command id and becomes the return value of the modal call.
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// The pointer refers to bytes inside the mapped module, so the module must outlive its use. It is
// null when the dialog is not there.
LPCDLGTEMPLATEW TemplateOf(const ResourceModule& module, WORD id)
{
    return reinterpret_cast<LPCDLGTEMPLATEW>(module.Find(RT_DIALOG, MAKEINTRESOURCEW(id)).data);
}

// Dialog units depend on the dialog's font, so the pixel size is worked out at run time. With base
// units of 8 by 16 pixels, 231 by 63 units become 231 * 8 / 4 = 462 by 63 * 16 / 8 = 126 pixels.
void ExpectClientSizeInDialogUnits(HWND dialog, int width, int height)
{
    RECT expected{0, 0, width, height};
    ASSERT_TRUE(MapDialogRect(dialog, &expected));
    RECT client{};
    ASSERT_TRUE(GetClientRect(dialog, &client));
    EXPECT_EQ(client.right - client.left, expected.right - expected.left);
    EXPECT_EQ(client.bottom - client.top, expected.bottom - expected.top);
}

TEST(LiveDialog, AboutBoxShowsCaptionLineAndDefaultOk)
{
    ResourceModule module;
    LPCDLGTEMPLATEW about = TemplateOf(module, 1);
    ASSERT_NE(about, nullptr);
    UniqueWindow dialog(CreateDialogIndirectParamW(GetModuleHandleW(nullptr), about, nullptr, PlainDialog, 0));
    ASSERT_NE(dialog.get(), nullptr) << GetLastError();

    EXPECT_EQ(TextOf(dialog.get()), L"About QuillforgePennaAX Control");
    ExpectClientSizeInDialogUnits(dialog.get(), 231, 63);

    // Controls are created in template order, so the first child is the first item and GW_HWNDNEXT
    // steps to the second.
    HWND line = GetWindow(dialog.get(), GW_CHILD);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(ClassOf(line), L"Static");
    EXPECT_EQ(TextOf(line), L"Xml Signature ActiveX Control, Version 1.0");

    HWND ok = GetWindow(line, GW_HWNDNEXT);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok, GetDlgItem(dialog.get(), IDOK));
    EXPECT_EQ(ClassOf(ok), L"Button");
    EXPECT_EQ(TextOf(ok), L"OK");
    EXPECT_EQ(GetWindow(ok, GW_HWNDNEXT), nullptr) << "no further control";
    EXPECT_EQ(SendMessageW(dialog.get(), DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
}

TEST(LiveDialog, AboutBoxClosesWithOkOnEnter)
{
    ResourceModule module;
    LPCDLGTEMPLATEW about = TemplateOf(module, 1);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(DialogBoxIndirectParamW(GetModuleHandleW(nullptr), about, nullptr, PressEnter, 0), IDOK);
}

TEST(LiveDialog, PropertyPageIsAnEmptyChildOfItsSize)
{
    ResourceModule module;
    LPCDLGTEMPLATEW page = TemplateOf(module, 200);
    ASSERT_NE(page, nullptr);
    // The page has the child style and cannot be created without a parent. Declared before the
    // dialog, the frame is also destroyed after it.
    UniqueWindow frame(CreateWindowExW(0, L"Static", L"frame", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr));
    ASSERT_NE(frame.get(), nullptr);
    UniqueWindow dialog(CreateDialogIndirectParamW(GetModuleHandleW(nullptr), page, frame.get(), PlainDialog, 0));
    ASSERT_NE(dialog.get(), nullptr) << GetLastError();

    EXPECT_EQ(GetParent(dialog.get()), frame.get());
    EXPECT_TRUE(GetWindowLongW(dialog.get(), GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(TextOf(dialog.get()), L"");
    EXPECT_EQ(GetWindow(dialog.get(), GW_CHILD), nullptr);
    ExpectClientSizeInDialogUnits(dialog.get(), 250, 62);
}

}  // namespace
