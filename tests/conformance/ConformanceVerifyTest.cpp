// Verify through the control, over texts that the Linux side prepared: every
// output of the conformance signing (conformance-verify-jobs.py) and
// signatures that xmlsec1 and Santuario made over the corpus
// (sign-elsewhere.py), each with a tampered copy. A job says what Verify must
// return, its LastError and every line of VerificationReport; trust is not
// what these check (VerifyTrust FALSE), and no box may open (ShowErrors FALSE).
#include "BCryptOwners.h"
#include "BoxWatcher.h"
#include "ControlModule.h"
#include "CorpusDocument.h"
#include "CryptOwners.h"
#include "VerifyJobs.h"
#include "WindowsText.h"

#include <bcrypt.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The jobs of a file, read once; an unreadable file gives its error instead.
struct JobsOfFile {
    std::vector<VerifyJob> jobs;
    std::string error;
};

const JobsOfFile& Jobs(const std::wstring& path)
{
    static std::map<std::wstring, JobsOfFile> read;
    auto found = read.find(path);
    if (found == read.end()) {
        JobsOfFile jobs;
        try {
            jobs.jobs = ReadVerifyJobs(path);
            if (jobs.jobs.empty())
                jobs.error = "the jobs file holds no job";
        } catch (const std::exception& error) {
            jobs.error = error.what();
        }
        found = read.emplace(path, std::move(jobs)).first;
    }
    return found->second;
}

struct DocumentJobs {
    std::wstring jobsFile;
    std::string document;  // empty: the file could not be read
};

std::vector<DocumentJobs> DocumentsIn(const std::wstring& jobsFile)
{
    const JobsOfFile& jobs = Jobs(jobsFile);
    if (!jobs.error.empty())
        return {{jobsFile, ""}};
    std::vector<DocumentJobs> documents;
    for (const std::string& document : DocumentsOf(jobs.jobs))
        documents.push_back({jobsFile, document});
    return documents;
}

// The certificate that a job selects, put into "MY" while the job runs
// where "MY" lacks it (one made by the ECDSA signing); one that "MY" holds
// stays as it is, with its key. The store is closed after each change, which
// is when the platform writes it for the control's own opening of "MY".
class CertificateInMy {
public:
    explicit CertificateInMy(const std::wstring& pemFile)
    {
        std::ifstream file(pemFile.c_str(), std::ios::binary);
        const std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        DWORD size = 0;
        if (pem.empty() || !CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()),
                                                 CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
            throw std::runtime_error("cannot read the certificate of a job");
        std::vector<BYTE> der(size);
        CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
                             nullptr, nullptr);
        const UniqueCertStore my = OpenMy();
        PCCERT_CONTEXT added = nullptr;
        if (CertAddEncodedCertificateToStore(my.get(), X509_ASN_ENCODING, der.data(), size, CERT_STORE_ADD_NEW,
                                             &added)) {
            const UniqueCertContext owned(added);
            DWORD hashSize = sizeof(m_hash);
            m_added = CertGetCertificateContextProperty(added, CERT_SHA1_HASH_PROP_ID, m_hash, &hashSize) != FALSE;
            if (!m_added)
                throw std::runtime_error("cannot read the thumbprint of a job's certificate");
        } else if (GetLastError() != static_cast<DWORD>(CRYPT_E_EXISTS)) {
            throw std::runtime_error("cannot put the certificate of a job into MY");
        }
    }
    ~CertificateInMy()
    {
        if (!m_added)
            return;
        const UniqueCertStore my(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"MY"));
        CRYPT_HASH_BLOB hash{sizeof(m_hash), m_hash};
        // Deleting frees the context it is given.
        if (PCCERT_CONTEXT found =
                my ? CertFindCertificateInStore(my.get(), X509_ASN_ENCODING, 0, CERT_FIND_SHA1_HASH, &hash, nullptr)
                   : nullptr)
            CertDeleteCertificateFromStore(found);
    }
    CertificateInMy(const CertificateInMy&) = delete;
    CertificateInMy& operator=(const CertificateInMy&) = delete;

private:
    static UniqueCertStore OpenMy()
    {
        UniqueCertStore my(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"MY"));
        if (!my)
            throw std::runtime_error("cannot open MY for the certificate of a job");
        return my;
    }

    BYTE m_hash[20] = {};
    bool m_added = false;
};

// What a job must answer here: where the platform lacks the algorithm that
// the signer's key needs (Wine's bcrypt has no P-521), the refusal with the
// platform's own status, as bcrypt gives it to anyone who asks.
struct Answer {
    bool result;
    std::wstring error;
    std::wstring report;
};

std::wstring WithStatus(std::wstring text, NTSTATUS status)
{
    wchar_t code[16];
    swprintf(code, sizeof code / sizeof *code, L"0x%08lX", static_cast<unsigned long>(status));
    const std::wstring placeholder = L"{status}";
    for (size_t at = text.find(placeholder); at != std::wstring::npos; at = text.find(placeholder, at))
        text.replace(at, placeholder.size(), code);
    return text;
}

Answer ExpectedAnswer(const VerifyJob& job)
{
    if (job.needs.empty())
        return {job.result, job.error, job.report};
    UniqueBCryptAlgorithm algorithm;
    const NTSTATUS status = BCryptOpenAlgorithmProvider(algorithm.put(), job.needs.c_str(), nullptr, 0);
    if (status >= 0)
        return {job.result, job.error, job.report};
    return {false, WithStatus(job.refusedError, status), WithStatus(job.refusedReport, status)};
}

class Verified : public testing::TestWithParam<DocumentJobs> {
protected:
    void SetUp() override { ASSERT_TRUE(m_module.Loaded()) << GetLastError(); }

    void Check(const VerifyJob& job)
    {
        SCOPED_TRACE(job.Name());
        const ComPtr<IDispatch> control = m_module.CreateControl();
        ASSERT_TRUE(control);
        ASSERT_EQ(PutProperty(control.get(), L"ShowErrors", *BoolValue(false).get()), S_OK);
        ASSERT_EQ(PutProperty(control.get(), L"VerifyTrust", *BoolValue(false).get()), S_OK);
        std::unique_ptr<CertificateInMy> stored;
        if (!job.storePem.empty())
            stored = std::make_unique<CertificateInMy>(L"Z:" + job.storePem);
        if (!job.select.empty()) {
            const DispatchCall selected =
                CallMethod(control.get(), L"SelectCertificateByThumbprint", {StringValue(job.select.c_str()).get()});
            ASSERT_EQ(V_BOOL(selected.result.get()), VARIANT_TRUE) << ToUtf8(job.select);
        }
        const std::wstring text = ReadDocumentText(L"Z:" + job.file);
        const DispatchCall verified = CallMethod(control.get(), L"Verify", {StringValue(text.c_str()).get()});
        ASSERT_EQ(verified.hr, S_OK);
        ASSERT_EQ(V_VT(verified.result.get()), VT_BOOL);
        const Answer expected = ExpectedAnswer(job);
        EXPECT_EQ(V_BOOL(verified.result.get()) == VARIANT_TRUE, expected.result);
        EXPECT_EQ(ToUtf8(TextOf(*GetProperty(control.get(), L"LastError").result.get())), ToUtf8(expected.error));
        EXPECT_EQ(ToUtf8(TextOf(*GetProperty(control.get(), L"VerificationReport").result.get())),
                  ToUtf8(expected.report));
    }

    OleSession m_ole;
    ControlModule m_module;
};

TEST_P(Verified, AsTheJobsSay)
{
    const DocumentJobs& documentJobs = GetParam();
    const JobsOfFile& jobs = Jobs(documentJobs.jobsFile);
    ASSERT_TRUE(jobs.error.empty()) << jobs.error;
    BoxWatcher boxes;
    for (const VerifyJob& job : jobs.jobs)
        if (job.document == documentJobs.document)
            Check(job);
    EXPECT_TRUE(boxes.Boxes().empty()) << Describe(boxes.Boxes());
}

std::string DocumentName(const testing::TestParamInfo<DocumentJobs>& info)
{
    return info.param.document.empty() ? std::string("unreadable_jobs") : CorpusTestName({info.param.document, L""});
}

INSTANTIATE_TEST_SUITE_P(Outputs, Verified, testing::ValuesIn(DocumentsIn(VERIFY_JOBS_OF_OUTPUTS)), DocumentName);
INSTANTIATE_TEST_SUITE_P(Foreign, Verified, testing::ValuesIn(DocumentsIn(VERIFY_JOBS_OF_FOREIGN)), DocumentName);

}  // namespace
