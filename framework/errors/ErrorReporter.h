#pragma once
#include <windows.h>

#include <string>

// Where one control's failures go: the error box, unless the host turned the
// boxes off to run unattended, and the text of the last failure, which stays
// readable either way. Outcomes that are failures to the host but show no
// box (nothing chosen, nothing found) are kept as text only.
class CErrorReporter {
public:
    bool ShowsBoxes() const noexcept { return m_showBoxes; }
    void SetShowsBoxes(bool show) noexcept { m_showBoxes = show; }
    const std::wstring& LastError() const noexcept { return m_lastError; }

    // At the start of an operation: it has not failed yet.
    void Clear() noexcept { m_lastError.clear(); }
    // A failure: kept as the last error, then shown in a box of the given type
    // when boxes are on.
    void Report(const wchar_t* text, UINT type = MB_ICONERROR) noexcept;
    void Report(const std::wstring& text, UINT type = MB_ICONERROR) noexcept { Report(text.c_str(), type); }
    // A failure that shows no box: kept as the last error only.
    void Note(const wchar_t* text) noexcept;

private:
    bool m_showBoxes = true;
    std::wstring m_lastError;
};
