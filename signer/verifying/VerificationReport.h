#pragma once
#include <string>
#include <vector>

// What Verify found out about one Signature, the columns of its line in
// VerificationReport.
struct SignatureOutcome {
    bool valid = false;
    std::wstring reason;           // why it is invalid; empty when valid
    std::wstring subject;          // the signer's certificate (RFC 4514); empty for a bare key
    std::wstring thumbprint;       // its SHA-1 thumbprint, upper-case hexadecimal
    std::wstring signatureMethod;  // SignatureMethod's Algorithm
    std::wstring trust = L"not checked";
    std::wstring signingTime;              // XAdES SigningTime
    std::wstring policyId;                 // XAdES SigPolicyId's Identifier
    std::vector<std::wstring> references;  // each as URI=path of what it covers
};

// One line of the report, columns separated by tabs, for scripts that read
// no JSON: number, valid or invalid, reason, subject, thumbprint, method,
// trust, signing time, policy, then one column for each reference. Tabs and
// line breaks inside a value are written as spaces, so that every line
// keeps its columns.
std::wstring ReportLine(size_t number, const SignatureOutcome& outcome);
