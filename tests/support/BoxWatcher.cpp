/*
 * Catches the dialogs that come up on one thread and answers them, which keeps a modal box from
 * holding up a test. The CBT hook and the timer both lead to OnActivate, where m_seen limits each
 * window handle to one pass. The static callbacks receive no object, so they reach the watcher
 * through t_watcher, which the constructor sets and the destructor clears. The timer fires only
 * while the thread dispatches messages, as a modal box's own loop does.
 */
#include "BoxWatcher.h"
#include "WindowsText.h"

#include <stdexcept>

namespace {

thread_local BoxWatcher* t_watcher = nullptr;

constexpr int kMessageBoxTextId = 0xFFFF;

// The icon of a message box is a static icon control holding one of the
// shared system icons.
struct IconSearch {
    UINT style = 0;
};

BOOL CALLBACK FindIcon(HWND child, LPARAM param)
{
    auto* search = reinterpret_cast<IconSearch*>(param);
    // The type is a value in the low style bits, not a flag, so it is masked out and compared
    // whole.
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
        return TRUE;
    const HICON icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    const struct {
        const wchar_t* id;
        UINT style;
    } known[] = {{IDI_HAND, MB_ICONERROR},
                 {IDI_EXCLAMATION, MB_ICONWARNING},
                 {IDI_ASTERISK, MB_ICONINFORMATION},
                 {IDI_QUESTION, MB_ICONQUESTION}};
    for (const auto& entry : known)
        if (icon && icon == LoadIconW(nullptr, entry.id))
            search->style = entry.style;
    // Enumeration goes on only until an icon has been recognized.
    return search->style == 0;
}

UINT IconStyle(HWND dialog)
{
    IconSearch search;
    EnumChildWindows(dialog, FindIcon, reinterpret_cast<LPARAM>(&search));
    return search.style;
}

}  // namespace

BoxWatcher::BoxWatcher() : BoxWatcher(Handler{}) {}

BoxWatcher::BoxWatcher(Handler handler) : m_handler(std::move(handler))
{
    if (t_watcher)
        throw std::logic_error("one BoxWatcher per thread");
    m_hook = SetWindowsHookExW(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
    if (!m_hook)
        throw std::runtime_error("SetWindowsHookEx failed");
    // Set only once the hook is in place: a constructor that throws runs no destructor, and the
    // pointer would be left dangling.
    t_watcher = this;
    m_sweep = SetTimer(nullptr, 0, 50, SweepProc);
}

BoxWatcher::~BoxWatcher()
{
    // Cleared first, so a callback that still arrives finds no watcher.
    t_watcher = nullptr;
    KillTimer(nullptr, m_sweep);
    UnhookWindowsHookEx(m_hook);
}

LRESULT CALLBACK BoxWatcher::CbtProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && t_watcher)
        t_watcher->OnActivate(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK BoxWatcher::SweepProc(HWND, UINT, UINT_PTR, DWORD)
{
    if (t_watcher)
        EnumThreadWindows(GetCurrentThreadId(), OfferWindow, 0);
}

BOOL CALLBACK BoxWatcher::OfferWindow(HWND window, LPARAM)
{
    if (t_watcher && IsWindowVisible(window))
        t_watcher->OnActivate(window);
    return TRUE;
}

void BoxWatcher::OnActivate(HWND window)
{
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return;
    // A dialog becomes active again when a box above it closes.
    if (WindowClass(window) != L"#32770" || !m_seen.insert(window).second)
        return;
    // The window is already in m_seen here, so the handler gets one chance at a dialog, even if it
    // declines.
    if (m_handler && m_handler(window)) {
        ++m_handled;
        return;
    }
    m_boxes.push_back({WindowText(window), WindowText(GetDlgItem(window, kMessageBoxTextId)), IconStyle(window)});
    PressDefaultButton(window);
}

std::string Describe(const std::vector<ShownBox>& boxes)
{
    std::wstring text;
    for (const ShownBox& box : boxes)
        text += L"[" + box.title + L": " + box.text + L"] ";
    return ToUtf8(text);
}

void PressButton(HWND dialog, int id)
{
    // Posted, not sent: the hook callback returns before the dialog handles the press and closes.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void PressDefaultButton(HWND dialog)
{
    const LRESULT defaultId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    // The high word tells whether the low word is valid. With DC_HASDEFID and 6 the button is
    // IDYES; a result of 0 falls back to IDOK.
    PressButton(dialog, HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : IDOK);
}
