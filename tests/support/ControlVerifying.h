#pragma once
#include "BoxWatcher.h"

#include <oaidl.h>

#include <string>
#include <vector>

// One Verify call through IDispatch, as a script makes it, with the boxes it
// showed and what the control tells afterwards.
struct VerifyOutcome {
    HRESULT hr = E_FAIL;
    bool result = false;
    std::vector<ShownBox> boxes;
    std::wstring lastError;
    std::wstring report;  // VerificationReport
};

// Fails the whole program when Verify has not returned within the bound: a
// hang is a failure, not a stalled suite.
VerifyOutcome WatchedVerify(IDispatch* control, const std::wstring& xml, unsigned long withinMs);

// VerificationReport as lines of columns (CR LF between lines, TAB between columns).
std::vector<std::vector<std::wstring>> ReportLines(const std::wstring& report);
// The columns from the tenth on of a report line: each reference as URI=path.
std::vector<std::wstring> CoveredReferences(const std::vector<std::wstring>& line);
