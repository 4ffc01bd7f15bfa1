/*
 * Turns the text of a jobs file into VerifyJob records, one block of "key value" lines to a
 * record, with blank lines between blocks. ReadVerifyJobs fills one job line by line and moves it
 * to the result at a blank line or at the end of the input; report lines add up, while another key
 * given twice keeps its last value. DocumentsOf then yields the groups that those jobs fall into.
 */
#include "VerifyJobs.h"

#include "WindowsText.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

std::string VerifyJob::Name() const
{
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is the
    // name.
    const std::wstring name = file.substr(file.find_last_of(L'/') + 1);
    return std::string(name.begin(), name.end());
}

std::vector<VerifyJob> ReadVerifyJobs(const std::wstring& path)
{
    std::ifstream input(path.c_str(), std::ios::binary);
    if (!input)
        throw std::runtime_error("cannot read the jobs file (the Linux side writes it first)");
    std::vector<VerifyJob> jobs;
    VerifyJob job;
    bool open = false;
    for (std::string line; std::getline(input, line);) {
        if (line.empty()) {
            // The flag keeps leading or repeated blank lines from adding empty jobs.
            if (open)
                jobs.push_back(std::move(job));
            job = VerifyJob();
            open = false;
            continue;
        }
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        // A key alone on its line has an empty value: a bare "line" adds an empty line to the
        // report.
        const std::wstring value = space == std::string::npos ? L"" : FromUtf8(line.substr(space + 1));
        open = true;
        if (key == "file") {
            job.file = value;
            // "/jobs/order.signed.xml" gives the name "order.signed.xml" and the document "order".
            const std::wstring name = value.substr(value.find_last_of(L'/') + 1);
            const std::wstring document = name.substr(0, name.find(L'.'));
            job.document.assign(document.begin(), document.end());
        } else if (key == "select") {
            job.select = value;
        } else if (key == "store") {
            job.storePem = value;
        } else if (key == "result") {
            job.result = value == L"TRUE";
        } else if (key == "error") {
            job.error = value;
        } else if (key == "line") {
            job.report += value + L"\r\n";
        } else if (key == "needs") {
            job.needs = value;
        } else if (key == "refused-error") {
            job.refusedError = value;
        } else if (key == "refused-line") {
            job.refusedReport += value + L"\r\n";
        } else {
            throw std::runtime_error("a jobs file holds an unknown line: " + key);
        }
    }
    // The last block needs no blank line after it.
    if (open)
        jobs.push_back(std::move(job));
    return jobs;
}

std::vector<std::string> DocumentsOf(const std::vector<VerifyJob>& jobs)
{
    std::vector<std::string> documents;
    for (const VerifyJob& job : jobs)
        if (std::find(documents.begin(), documents.end(), job.document) == documents.end())
            documents.push_back(job.document);
    return documents;
}
