// Watches the desktop of a Wine prefix from outside the host under test:
// every top-level dialog (#32770) that is shown is recorded as one line
// "<title>|<text>" (the text is the message of a message box, line breaks
// written as \n) and dismissed with its default button. It takes every
// dialog, not only the control's, so that an unexpected one shows in the
// record instead of stalling the host.
//   box_watcher.exe <record file> <stop file>
// Runs until the stop file exists; each line is on disk before its box is
// dismissed, so the record is complete when the host has ended.
#include "BoxWatcher.h"
#include "WindowsText.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr int kMessageBoxTextId = 0xFFFF;

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

std::wstring OneLine(const std::wstring& text)
{
    std::wstring line;
    for (wchar_t c : text) {
        if (c == L'\r')
            continue;
        line += c == L'\n' ? std::wstring(L"\\n") : std::wstring(1, c);
    }
    return line;
}

struct Scan {
    std::set<HWND>* seen;
    std::FILE* record;
};

BOOL CALLBACK OfferDialog(HWND window, LPARAM param)
{
    auto* scan = reinterpret_cast<Scan*>(param);
    if (WindowClass(window) != L"#32770" || !IsWindowVisible(window) || scan->seen->count(window))
        return TRUE;
    scan->seen->insert(window);
    const std::wstring line =
        OneLine(WindowText(window)) + L"|" + OneLine(WindowText(GetDlgItem(window, kMessageBoxTextId))) + L"\n";
    std::fputs(ToUtf8(line).c_str(), scan->record);
    std::fflush(scan->record);
    PressDefaultButton(window);
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fputs("usage: box_watcher.exe <record file> <stop file>\n", stderr);
        return 2;
    }
    UniqueFile record(_wfopen(argv[1], L"wb"));
    if (!record) {
        std::fputs("box_watcher: cannot create the record file\n", stderr);
        return 1;
    }
    std::set<HWND> seen;
    while (GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES) {
        // A closed box's handle may come back for a new one.
        for (auto it = seen.begin(); it != seen.end();)
            it = IsWindow(*it) ? std::next(it) : seen.erase(it);
        Scan scan{&seen, record.get()};
        EnumWindows(OfferDialog, reinterpret_cast<LPARAM>(&scan));
        Sleep(20);
    }
    return 0;
}
