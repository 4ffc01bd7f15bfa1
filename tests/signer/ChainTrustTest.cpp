// Trust of a signer's certificate as the platform's chain engine answers it
// over the prefix's own stores. The test chain's root is in the user's
// "Root" and its CA in "CA" (TestCertificates.cpp); the other certificates
// named here are in no store until a test puts them there.
#include "ChainTrust.h"
#include "DocumentCertificates.h"
#include "BoxWatcher.h"
#include "TestCertificates.h"
#include "Watchdog.h"

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

UniqueCertContext CertificateFile(const std::wstring& name)
{
    const std::string der = ReadTestCertificateFile(name + L".cert.der");
    return UniqueCertContext(CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                                          static_cast<DWORD>(der.size())));
}

// The certificates that a signature would carry, by their files' names.
UniqueCertStore CarriedStore(const std::vector<const wchar_t*>& names)
{
    UniqueCertStore store = OpenDocumentCertificateStore();
    for (const wchar_t* name : names) {
        const std::string der = ReadTestCertificateFile(std::wstring(name) + L".cert.der");
        if (!AddEncodedCertificate(store.get(), reinterpret_cast<const BYTE*>(der.data()),
                                   static_cast<DWORD>(der.size())))
            throw std::runtime_error("a test certificate is no certificate");
    }
    return store;
}

struct TrustCase {
    const char* name;
    const wchar_t* certificate;
    std::vector<const wchar_t*> carried;  // empty: no store of the document's certificates
    bool trusted;
    const wchar_t* status;
};

void PrintTo(const TrustCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChainTrustCases : public testing::TestWithParam<TrustCase> {};

TEST_P(ChainTrustCases, AnswerTheChainsStatus)
{
    const TrustCase& c = GetParam();
    const UniqueCertContext certificate = CertificateFile(c.certificate);
    ASSERT_TRUE(certificate);
    const UniqueCertStore carried = c.carried.empty() ? UniqueCertStore() : CarriedStore(c.carried);
    const ChainTrust trust = EvaluateChainTrust(certificate.get(), carried.get());
    EXPECT_EQ(trust.trusted, c.trusted);
    EXPECT_EQ(trust.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, ChainTrustCases,
    testing::Values(TrustCase{"LeafWithItsRootInTheUsersRoot", L"chained", {}, true, L"trusted"},
                    // The CA comes from the signature alone.
                    TrustCase{"IntermediateCarriedByTheSignature", L"unlisted", {L"unlistedca"}, true, L"trusted"},
                    TrustCase{"IntermediateNowhere", L"unlisted", {}, false, L"an issuer's certificate was not found"},
                    // Carried certificates unrelated to the chain neither complete nor spoil it.
                    TrustCase{"OtherCertificatesCarried",
                              L"unlisted",
                              {L"rsa2048", L"chainca"},
                              false,
                              L"an issuer's certificate was not found"},
                    TrustCase{"SelfSignedOutsideRoot", L"rsa2048", {}, false, L"the root is not trusted"},
                    // A root that the signature carries is no root that the user trusts.
                    TrustCase{"SelfSignedCarryingItself", L"rsa2048", {L"rsa2048"}, false, L"the root is not trusted"},
                    TrustCase{"ExpiredUnderTheUsersRoot", L"expired", {}, false, L"the certificate has expired"},
                    TrustCase{"ExpiredOfNoTrustedRoot",
                              L"expiredself",
                              {},
                              false,
                              L"the certificate has expired, the root is not trusted"}),
    [](const testing::TestParamInfo<TrustCase>& info) { return std::string(info.param.name); });

UniqueCertStore UsersRoot()
{
    return UniqueCertStore(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root"));
}

bool InUsersRoot(PCCERT_CONTEXT certificate)
{
    const UniqueCertStore root = UsersRoot();
    const UniqueCertContext found(
        CertFindCertificateInStore(root.get(), X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, certificate, nullptr));
    return static_cast<bool>(found);
}

// A certificate in the user's "Root" while the entry lives, and never after:
// the other test programs share the prefix. Each change is committed, since
// Wine writes a store's changes to the registry only then, where another
// store of the same name reads them.
class RootEntry {
public:
    explicit RootEntry(PCCERT_CONTEXT certificate) : m_certificate(certificate), m_root(UsersRoot())
    {
        if (m_root &&
            CertAddCertificateContextToStore(m_root.get(), certificate, CERT_STORE_ADD_REPLACE_EXISTING, nullptr) &&
            CertControlStore(m_root.get(), 0, CERT_STORE_CTRL_COMMIT, nullptr))
            return;
        const DWORD error = GetLastError();
        Remove();
        throw std::runtime_error("cannot add to Root, error " + std::to_string(error));
    }
    ~RootEntry() { Remove(); }
    RootEntry(const RootEntry&) = delete;
    RootEntry& operator=(const RootEntry&) = delete;

    bool Remove() noexcept
    {
        if (!m_root)
            return true;
        UniqueCertContext held(CertFindCertificateInStore(m_root.get(), X509_ASN_ENCODING, 0, CERT_FIND_EXISTING,
                                                          m_certificate, nullptr));
        // The deletion frees the context it is handed.
        const bool removed = (!held || CertDeleteCertificateFromStore(held.release())) &&
                             CertControlStore(m_root.get(), 0, CERT_STORE_CTRL_COMMIT, nullptr);
        m_root.reset();
        return removed;
    }

private:
    PCCERT_CONTEXT m_certificate;
    UniqueCertStore m_root;
};

// Each evaluation on its own, and one evaluator that keeps its engine
// between them (as a verifier does): both see the root come and go.
class ChainTrustFollowsRoot : public testing::TestWithParam<bool> {};

TEST_P(ChainTrustFollowsRoot, AsTheUsersRootChanges)
{
    const bool oneEvaluator = GetParam();
    ChainTrustEvaluator evaluator;
    const auto evaluate = [&](PCCERT_CONTEXT certificate) {
        return oneEvaluator ? evaluator.Evaluate(certificate, nullptr) : EvaluateChainTrust(certificate, nullptr);
    };
    const UniqueCertContext certificate = CertificateFile(L"rootable");
    ASSERT_TRUE(certificate);
    ASSERT_FALSE(InUsersRoot(certificate.get())) << "left in Root by an earlier run";
    // The first evaluation comes before the change: an engine that kept the
    // stores as it read them then would miss the new root.
    ChainTrust trust = evaluate(certificate.get());
    EXPECT_FALSE(trust.trusted);
    EXPECT_EQ(trust.status, L"the root is not trusted");
    {
        const Watchdog watchdog(60000, "adding a certificate to Root");
        const BoxWatcher boxes;
        RootEntry entry(certificate.get());
        EXPECT_TRUE(boxes.Boxes().empty()) << Describe(boxes.Boxes());
        trust = evaluate(certificate.get());
        EXPECT_TRUE(trust.trusted);
        EXPECT_EQ(trust.status, L"trusted");
        ASSERT_TRUE(entry.Remove());
        EXPECT_TRUE(boxes.Boxes().empty()) << Describe(boxes.Boxes());
    }
    trust = evaluate(certificate.get());
    EXPECT_FALSE(trust.trusted);
    EXPECT_EQ(trust.status, L"the root is not trusted");
    EXPECT_FALSE(InUsersRoot(certificate.get()));
}

INSTANTIATE_TEST_SUITE_P(Evaluations, ChainTrustFollowsRoot, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OneEvaluator" : "EachOnItsOwn");
                         });

}  // namespace
