/*
 * Runs a control's Verify through IDispatch under a time bound, gathers what it answered and
 * showed, and takes its report apart. The report text in the outcome goes to ReportLines, and one
 * of the resulting lines to CoveredReferences. The functions share no state.
 */
#include "ControlVerifying.h"

#include "ControlModule.h"
#include "Watchdog.h"

#include <string>

namespace {

std::string Ascii(const std::wstring& text)
{
    std::string ascii;
    for (wchar_t c : text.substr(0, 80))
        ascii += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    return ascii;
}

// Empty parts are kept, so n separators give n + 1 parts: "a", TAB, TAB, "b" gives "a", "" and
// "b". The separator must not be empty, or start would never advance.
std::vector<std::wstring> Split(const std::wstring& text, const std::wstring& separator)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::wstring::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

VerifyOutcome WatchedVerify(IDispatch* control, const std::wstring& xml, unsigned long withinMs)
{
    UniqueVariant text;
    V_VT(text.get()) = VT_BSTR;
    V_BSTR(text.get()) = SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size()));
    VerifyOutcome outcome;
    {
        // The block ends the watch before the properties are read below, so neither the time bound
        // nor the list of boxes covers those reads.
        const Watchdog watchdog(withinMs, "Verify of \"" + Ascii(xml) + "\"");
        BoxWatcher boxes;
        const DispatchCall call = CallMethod(control, L"Verify", {text.get()});
        outcome.hr = call.hr;
        outcome.result = V_VT(call.result.get()) == VT_BOOL && V_BOOL(call.result.get()) == VARIANT_TRUE;
        outcome.boxes = boxes.Boxes();
    }
    outcome.lastError = TextOf(*GetProperty(control, L"LastError").result.get());
    outcome.report = TextOf(*GetProperty(control, L"VerificationReport").result.get());
    return outcome;
}

std::vector<std::vector<std::wstring>> ReportLines(const std::wstring& report)
{
    std::vector<std::vector<std::wstring>> lines;
    // Split would turn an empty report into one line with one empty column.
    if (report.empty())
        return lines;
    for (const std::wstring& line : Split(report, L"\r\n"))
        lines.push_back(Split(line, L"\t"));
    return lines;
}

std::vector<std::wstring> CoveredReferences(const std::vector<std::wstring>& line)
{
    // A line of 11 columns gives two references, at index 9 and 10.
    if (line.size() <= 9)
        return {};
    return {line.begin() + 9, line.end()};
}
