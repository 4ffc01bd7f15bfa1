#pragma once
#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

// A message box or dialog that became active while a watcher was alive.
struct ShownBox {
    std::wstring title;
    std::wstring text;  // the message of a message box; empty for other dialogs
    UINT icon = 0;      // MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION, MB_ICONQUESTION or 0
};

// While alive, watches the creating thread: every dialog (#32770) that
// becomes active is offered to the handler first; one that the handler does
// not take is recorded and dismissed with its default button. One watcher
// per thread at a time.
class BoxWatcher {
public:
    // Drives a dialog itself (by posting to it) and returns true, or returns
    // false to leave it to the watcher.
    using Handler = std::function<bool(HWND dialog)>;

    BoxWatcher();
    explicit BoxWatcher(Handler handler);
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    std::vector<ShownBox> Boxes() const { return m_boxes; }
    // Dialogs that the handler took.
    int HandledDialogs() const { return m_handled; }

private:
    static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam);
    void OnActivate(HWND window);

    Handler m_handler;
    HHOOK m_hook = nullptr;
    std::set<HWND> m_seen;
    std::vector<ShownBox> m_boxes;
    int m_handled = 0;
};

// Presses a dialog's default button (OK when it names none).
void PressDefaultButton(HWND dialog);
// Presses a button of a dialog by its command id.
void PressButton(HWND dialog, int id);
