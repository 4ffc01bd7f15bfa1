#pragma once
#include "ChainTrust.h"
#include "ErrorReporter.h"

#include <windows.h>
#include <wincrypt.h>

#include <string>
#include <string_view>

struct SignatureUnderCheck;
class XSECProvider;

// Checks the signatures of a document as a receiver would: every
// ds:Signature in it, each reference's digest over what it selects, the
// signature value with the signer's key, XAdES's signing certificate and,
// unless told not to, the signer's chain. Only what is inside the document
// is read: no URI is dereferenced, no XSLT or XPath runs, and the work per
// signature is bounded. The outcome is a line per signature in the report;
// the first failure is reported (a box unless boxes are off) and ends in
// false. Nothing of the signer's state is touched.
class CXmlVerifier {
public:
    explicit CXmlVerifier(CErrorReporter& errors) noexcept : m_errors(errors) {}
    CXmlVerifier(const CXmlVerifier&) = delete;
    CXmlVerifier& operator=(const CXmlVerifier&) = delete;

    // True when the text holds at least one signature and every one of them
    // is valid (and, with VerifyTrust, trusted). A signature that carries no
    // key is checked with `selectedCertificate` (may be null).
    bool Verify(std::wstring_view xml, PCCERT_CONTEXT selectedCertificate);

    // True (the default): a valid signature must also chain to a trusted root.
    bool GetVerifyTrust() const noexcept { return m_verifyTrust; }
    void SetVerifyTrust(bool verify) noexcept { m_verifyTrust = verify; }

    // Of the last Verify: a line per signature (VerificationReport.h), and
    // the first signature's signer.
    const std::wstring& Report() const noexcept { return m_report; }
    const std::wstring& SignerThumbprint() const noexcept { return m_signerThumbprint; }
    const std::wstring& SignerSubject() const noexcept { return m_signerSubject; }

private:
    // Runs the steps over one signature; its outcome says how it ended. A
    // failure message for the host is set when this signature is the first to fail.
    void CheckSignature(XSECProvider& provider, SignatureUnderCheck& check, PCCERT_CONTEXT selectedCertificate,
                        size_t number, std::wstring& failure);

    CErrorReporter& m_errors;
    bool m_verifyTrust = true;
    ChainTrustEvaluator m_trust;
    std::wstring m_report;
    std::wstring m_signerThumbprint;
    std::wstring m_signerSubject;
};
