#include "ErrorReporter.h"

#include "ErrorBox.h"

void CErrorReporter::Report(const wchar_t* text, UINT type) noexcept
{
    Note(text);
    if (m_showBoxes)
        AfxMessageBox(text, type);
}

void CErrorReporter::Note(const wchar_t* text) noexcept
{
    try {
        m_lastError = text ? text : L"";
    } catch (...) {
        // Without memory for the text the failure still ends in FALSE; an
        // empty text is all that can be kept.
        m_lastError.clear();
    }
}
