#include "XmlVerifier.h"

#include "DsigElements.h"
#include "HostText.h"
#include "VerificationSteps.h"

#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xsec/framework/XSECProvider.hpp>

#include <new>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace {

std::wstring InvalidMessage(size_t number, const std::wstring& reason)
{
    return L"Signature " + std::to_wstring(number) + L" is invalid: " + reason + L".";
}

}  // namespace

// Lack of memory in the parser library comes as its own exception type, not
// a standard one: it is passed on as std::bad_alloc, as everywhere else.
bool CXmlVerifier::Verify(std::wstring_view xml, PCCERT_CONTEXT selectedCertificate)
try {
    m_report.clear();
    m_signerThumbprint.clear();
    m_signerSubject.clear();
    HostText text;
    if (!text.Parse(xml, m_errors))
        return false;
    DOMDocument* document = text.Document();
    // In document order, nested ones (a countersignature, the authority's
    // protocol inside a signed envelope) included; collected first, as the
    // list is live.
    std::vector<DOMElement*> elements;
    DOMNodeList* found = document->getElementsByTagNameNS(kDsigNamespace, u"Signature");
    for (XMLSize_t i = 0; i < found->getLength(); ++i)
        elements.push_back(static_cast<DOMElement*>(found->item(i)));
    if (elements.empty()) {
        m_errors.Report(L"The document holds no signature.");
        return false;
    }

    // Before the checks, whose library signatures go back to it.
    XSECProvider provider;
    std::wstring failure;
    for (size_t i = 0; i < elements.size(); ++i) {
        SignatureUnderCheck check;
        check.element = elements[i];
        CheckSignature(provider, check, selectedCertificate, i + 1, failure);
        if (i == 0) {
            m_signerThumbprint = check.outcome.thumbprint;
            m_signerSubject = check.outcome.subject;
        }
        m_report += ReportLine(i + 1, check.outcome) + L"\r\n";
    }
    if (!failure.empty()) {
        m_errors.Report(failure);
        return false;
    }
    return true;
} catch (const OutOfMemoryException&) {
    throw std::bad_alloc();
}

void CXmlVerifier::CheckSignature(XSECProvider& provider, SignatureUnderCheck& check,
                                  PCCERT_CONTEXT selectedCertificate, size_t number, std::wstring& failure)
{
    DOMDocument* document = check.element->getOwnerDocument();
    bool carriesNoKey = false;
    std::wstring reason = CheckSignatureContent(check);
    if (reason.empty())
        reason = ResolveReferences(document, check);
    if (reason.empty())
        reason = LoadSignature(provider, document, check);
    // The signer first, so that a changed reference is reported with whoever signed it.
    if (reason.empty())
        reason = CheckSignatureValue(check, selectedCertificate, carriesNoKey);
    if (reason.empty())
        reason = CheckReferenceDigests(check);
    if (reason.empty())
        reason = CheckSignedProperties(check);
    check.outcome.reason = reason;
    check.outcome.valid = reason.empty();

    if (!check.outcome.valid) {
        if (failure.empty()) {
            failure = carriesNoKey ? L"Signature " + std::to_wstring(number) +
                                         L" carries no key: select the signer's certificate before Verify."
                                   : InvalidMessage(number, reason);
        }
        return;
    }
    if (m_verifyTrust && !CheckTrust(check, m_trust) && failure.empty())
        failure = L"Signature " + std::to_wstring(number) + L" is not trusted: " + check.outcome.trust + L".";
}
