/*
 * Makes BoxWatcher handlers that operate the certificate selection dialog. A handler recognizes
 * the dialog by a list view among its child windows and returns false without one, which leaves
 * the dialog to the watcher.
 */
#include "CertificateDialog.h"

#include "WindowsText.h"

#include <commctrl.h>

namespace {

BOOL CALLBACK FindList(HWND child, LPARAM param)
{
    if (WindowClass(child) != WC_LISTVIEWW)
        return TRUE;
    *reinterpret_cast<HWND*>(param) = child;
    // Stops at the first list view; without one the caller's handle stays null.
    return FALSE;
}

HWND CertificateList(HWND dialog)
{
    HWND list = nullptr;
    EnumChildWindows(dialog, FindList, reinterpret_cast<LPARAM>(&list));
    return list;
}

std::wstring ItemText(HWND list, int index)
{
    wchar_t text[256] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 256;
    // The message carries a pointer to this buffer, which works because the dialog belongs to the
    // same process. Longer texts are cut to 255 characters.
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return text;
}

}  // namespace

BoxWatcher::Handler ChooseCertificate(std::wstring subject)
{
    return [subject = std::move(subject)](HWND dialog) {
        HWND list = CertificateList(dialog);
        if (!list)
            return false;
        const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            if (ItemText(list, i) != subject)
                continue;
            LVITEMW state{};
            state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            state.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
            PressButton(dialog, IDOK);
            return true;
        }
        // With no matching entry the watcher records the dialog and presses its default button.
        return false;
    };
}

BoxWatcher::Handler CancelCertificateDialog()
{
    return [](HWND dialog) {
        if (!CertificateList(dialog))
            return false;
        PressButton(dialog, IDCANCEL);
        return true;
    };
}
