/*
 * Writes the outcome of one signature as a single line, with a tab before each column after the
 * number, so that an empty value still holds its place.
 */
#include "VerificationReport.h"

namespace {

void AppendColumn(std::wstring& line, const std::wstring& value)
{
    line += L'\t';
    // Characters are replaced one by one, so a CR LF pair becomes two spaces.
    for (wchar_t c : value)
        line += c == L'\t' || c == L'\r' || c == L'\n' ? L' ' : c;
}

}  // namespace

std::wstring ReportLine(size_t number, const SignatureOutcome& outcome)
{
    std::wstring line = std::to_wstring(number);
    AppendColumn(line, outcome.valid ? L"valid" : L"invalid");
    AppendColumn(line, outcome.reason);
    AppendColumn(line, outcome.subject);
    AppendColumn(line, outcome.thumbprint);
    AppendColumn(line, outcome.signatureMethod);
    AppendColumn(line, outcome.trust);
    AppendColumn(line, outcome.signingTime);
    AppendColumn(line, outcome.policyId);
    for (const std::wstring& reference : outcome.references)
        AppendColumn(line, reference);
    return line;
}
