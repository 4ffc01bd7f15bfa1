#include "ChainTrust.h"

#include "CryptOwners.h"

#include <algorithm>
#include <cstddef>
#include <cwchar>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t kTrusted[] = L"trusted";
constexpr wchar_t kOutOfValidity[] = L"a certificate of the chain has expired or is not yet valid";

// What the chain's error bits and the policy's errors say, in words. A row
// names the bits that mean it, the policy's error that means it, or both.
struct Finding {
    DWORD chainBits;
    HRESULT policyError;
    const wchar_t* words;
};
constexpr DWORD kNameConstraintBits =
    CERT_TRUST_INVALID_NAME_CONSTRAINTS | CERT_TRUST_HAS_NOT_SUPPORTED_NAME_CONSTRAINT |
    CERT_TRUST_HAS_NOT_DEFINED_NAME_CONSTRAINT | CERT_TRUST_HAS_NOT_PERMITTED_NAME_CONSTRAINT |
    CERT_TRUST_HAS_EXCLUDED_NAME_CONSTRAINT;
// The bit of time validity is told by the certificates themselves
// (AddTimeFindings); its row speaks for the policy's error only.
constexpr Finding kFindings[] = {
    {0, CERT_E_EXPIRED, kOutOfValidity},
    {CERT_TRUST_IS_NOT_TIME_NESTED, CERT_E_VALIDITYPERIODNESTING,
     L"a certificate's validity lies outside its issuer's"},
    {CERT_TRUST_IS_REVOKED, CRYPT_E_REVOKED, L"a certificate of the chain is revoked"},
    {CERT_TRUST_IS_NOT_SIGNATURE_VALID, TRUST_E_CERT_SIGNATURE, L"a certificate's signature is not valid"},
    {CERT_TRUST_IS_NOT_VALID_FOR_USAGE, CERT_E_WRONG_USAGE, L"a certificate is not valid for this use"},
    {CERT_TRUST_IS_UNTRUSTED_ROOT, CERT_E_UNTRUSTEDROOT, L"the root is not trusted"},
    {0, CERT_E_UNTRUSTEDTESTROOT, L"the root is not trusted"},
    {CERT_TRUST_IS_EXPLICIT_DISTRUST, TRUST_E_EXPLICIT_DISTRUST, L"a certificate of the chain is distrusted"},
    {CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION, CRYPT_E_NO_REVOCATION_CHECK,
     L"the revocation status is unknown"},
    {0, CRYPT_E_REVOCATION_OFFLINE, L"the revocation status is unknown"},
    {CERT_TRUST_IS_CYCLIC, 0, L"the chain is cyclic"},
    {CERT_TRUST_IS_PARTIAL_CHAIN, CERT_E_CHAINING, L"an issuer's certificate was not found"},
    {CERT_TRUST_INVALID_EXTENSION, 0, L"a certificate has an invalid extension"},
    {CERT_TRUST_HAS_NOT_SUPPORTED_CRITICAL_EXT, CERT_E_CRITICAL, L"a certificate has an unknown critical extension"},
    {CERT_TRUST_INVALID_POLICY_CONSTRAINTS, CERT_E_INVALID_POLICY, L"the policy constraints are not met"},
    {CERT_TRUST_INVALID_BASIC_CONSTRAINTS, TRUST_E_BASIC_CONSTRAINTS, L"the basic constraints are not met"},
    {kNameConstraintBits, CERT_E_INVALID_NAME, L"the name constraints are not met"},
    {CERT_TRUST_HAS_WEAK_SIGNATURE, 0, L"a certificate's signature is weak"},
};

using Findings = std::vector<std::wstring>;

void AddWords(Findings& findings, std::wstring words)
{
    if (std::find(findings.begin(), findings.end(), words) == findings.end())
        findings.push_back(std::move(words));
}

std::wstring Joined(const Findings& findings)
{
    std::wstring status;
    for (const std::wstring& words : findings)
        status += (status.empty() ? L"" : L", ") + words;
    return status;
}

// What failed, and the platform's error code or status bits for it.
std::wstring CodeWords(const wchar_t* what, const wchar_t* kind, DWORD code)
{
    wchar_t text[100];
    swprintf(text, sizeof text / sizeof text[0], L"%ls (%ls 0x%08lX)", what, kind, code);
    return text;
}

// Each certificate of the chain that is out of its validity: which one, and
// on which side of the period.
void AddTimeFindings(Findings& findings, const CERT_CHAIN_CONTEXT& chain)
{
    for (DWORD c = 0; c < chain.cChain; ++c) {
        const CERT_SIMPLE_CHAIN& simple = *chain.rgpChain[c];
        for (DWORD e = 0; e < simple.cElement; ++e) {
            const CERT_CHAIN_ELEMENT& element = *simple.rgpElement[e];
            if (!(element.TrustStatus.dwErrorStatus & CERT_TRUST_IS_NOT_TIME_VALID))
                continue;
            const bool root = e > 0 && (element.TrustStatus.dwInfoStatus & CERT_TRUST_IS_SELF_SIGNED);
            std::wstring words = c == 0 && e == 0 ? L"the certificate"
                                 : root           ? L"the root certificate"
                                                  : L"an issuer's certificate";
            words += CertVerifyTimeValidity(nullptr, element.pCertContext->pCertInfo) < 0 ? L" is not yet valid"
                                                                                          : L" has expired";
            AddWords(findings, std::move(words));
        }
    }
}

std::wstring ChainWords(const CERT_CHAIN_CONTEXT& chain)
{
    Findings findings;
    const DWORD bits = chain.TrustStatus.dwErrorStatus;
    if (bits & CERT_TRUST_IS_NOT_TIME_VALID) {
        AddTimeFindings(findings, chain);
        if (findings.empty())
            AddWords(findings, kOutOfValidity);
    }
    for (const Finding& finding : kFindings)
        if (bits & finding.chainBits)
            AddWords(findings, finding.words);
    return Joined(findings);
}

std::wstring PolicyWords(DWORD error)
{
    for (const Finding& finding : kFindings)
        if (finding.policyError != 0 && static_cast<DWORD>(finding.policyError) == error)
            return finding.words;
    return CodeWords(L"the chain is refused", L"error", error);
}

UniqueChainEngine NewChainEngine()
{
    CERT_CHAIN_ENGINE_CONFIG config{};
    // The size before the exclusive roots, which every version accepts
    // (Wine 8 refuses the size with dwExclusiveFlags).
    config.cbSize = offsetof(CERT_CHAIN_ENGINE_CONFIG, hExclusiveRoot);
    config.dwFlags = CERT_CHAIN_CACHE_ONLY_URL_RETRIEVAL;
    HCERTCHAINENGINE engine = nullptr;
    if (!CertCreateCertificateChainEngine(&config, &engine))
        return UniqueChainEngine();
    return UniqueChainEngine(engine);
}

}  // namespace

ChainTrust EvaluateChainTrust(PCCERT_CONTEXT certificate, HCERTSTORE documentCertificates)
{
    return ChainTrustEvaluator().Evaluate(certificate, documentCertificates);
}

ChainTrust ChainTrustEvaluator::Evaluate(PCCERT_CONTEXT certificate, HCERTSTORE documentCertificates)
{
    // Asked first, so that a change while the engine is made makes the next one anew.
    if (m_stores.ChangedSinceLastAsked() || !m_engine)
        m_engine = NewChainEngine();
    if (!m_engine)
        return {false, CodeWords(L"the chain cannot be built", L"error", GetLastError())};
    const UniqueChainEngine& engine = m_engine;
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof(parameters);
    // No revocation flag; the rest keep the platform from fetching issuers or roots.
    const DWORD flags =
        CERT_CHAIN_CACHE_ONLY_URL_RETRIEVAL | CERT_CHAIN_DISABLE_AUTH_ROOT_AUTO_UPDATE | CERT_CHAIN_DISABLE_AIA;
    PCCERT_CHAIN_CONTEXT built = nullptr;
    if (!CertGetCertificateChain(engine.get(), certificate, nullptr, documentCertificates, &parameters, flags, nullptr,
                                 &built))
        return {false, CodeWords(L"the chain cannot be built", L"error", GetLastError())};
    const UniqueCertChain chain(built);

    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof(policy);
    CERT_CHAIN_POLICY_STATUS verdict{};
    verdict.cbSize = sizeof(verdict);
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_BASE, chain.get(), &policy, &verdict))
        return {false, CodeWords(L"the chain's policy cannot be checked", L"error", GetLastError())};

    // The chain's own bits decide as much as the policy: Wine's base policy
    // passes a chain that ends short of any root.
    const DWORD bits = chain.get()->TrustStatus.dwErrorStatus;
    if (std::wstring words = ChainWords(*chain.get()); !words.empty())
        return {false, std::move(words)};
    if (verdict.dwError != 0)
        return {false, PolicyWords(verdict.dwError)};
    if (bits != CERT_TRUST_NO_ERROR)
        return {false, CodeWords(L"the chain is refused", L"status", bits)};
    return {true, kTrusted};
}
