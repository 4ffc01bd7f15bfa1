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

// While alive, watches the creating thread: every dialog (#32770) of the
// thread that becomes active, or is found visible by a sweep of the thread's
// windows every 50 ms (activation can go astray while other programs show
// windows on the same display), is offered to the handler first; one that the
// handler does not take is recorded and dismissed with its default button.
// Dialogs of other threads and processes are left alone. One watcher per
// thread at a time.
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
    static void CALLBACK SweepProc(HWND, UINT, UINT_PTR, DWORD);
    static BOOL CALLBACK OfferWindow(HWND window, LPARAM);
    void OnActivate(HWND window);

    Handler m_handler;
    HHOOK m_hook = nullptr;
    UINT_PTR m_sweep = 0;
    std::set<HWND> m_seen;
    std::vector<ShownBox> m_boxes;
    int m_handled = 0;
};

// "[title: text] ..." of each box, for failure messages.
std::string Describe(const std::vector<ShownBox>& boxes);

// Presses a dialog's default button (OK when it names none).
void PressDefaultButton(HWND dialog);
// Presses a button of a dialog by its command id.
void PressButton(HWND dialog, int id);
