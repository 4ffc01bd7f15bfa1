#pragma once
#include <windows.h>

// A modal dialog on one of the module's dialog templates. OK and Cancel
// (also the caption's close button) end it.
class CDialog {
public:
    // Without a parent, the calling thread's active window owns the dialog.
    explicit CDialog(UINT templateId, HWND parent = nullptr) noexcept : m_templateId(templateId), m_parent(parent) {}
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog and returns the button that ended it, or -1 where it
    // could not be shown.
    INT_PTR DoModal() noexcept;

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    const UINT m_templateId;
    const HWND m_parent;
};
