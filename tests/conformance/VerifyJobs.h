#pragma once
#include <string>
#include <vector>

// One text for Verify and what it must answer, as the Linux side worked it
// out (tests/conformance/verify_jobs.py describes the file).
struct VerifyJob {
    std::wstring file;      // a Linux path
    std::wstring select;    // the thumbprint of the certificate to select; empty: none
    std::wstring storePem;  // a certificate to put into "MY" for the job (one "MY" lacks); empty: none
    bool result = false;    // what Verify returns
    std::wstring error;     // LastError after it
    std::wstring report;    // VerificationReport, each line ended by CR LF
    // The platform's algorithm that the signer's key needs (empty: none), and
    // what Verify answers where the platform has none: the key refused,
    // "{status}" standing for the platform's status.
    std::wstring needs;
    std::wstring refusedError;
    std::wstring refusedReport;
    std::string document;  // the file name's part before its first dot, for grouping

    std::string Name() const;  // the file's name, for messages
};

// The jobs of a file, in its order; throws std::runtime_error when it cannot
// be read or holds a block it does not know.
std::vector<VerifyJob> ReadVerifyJobs(const std::wstring& path);

// The documents that the jobs name, each once, in the jobs' order.
std::vector<std::string> DocumentsOf(const std::vector<VerifyJob>& jobs);
