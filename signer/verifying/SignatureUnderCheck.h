#pragma once
#include "CryptOwners.h"
#include "SignatureOwner.h"
#include "VerificationReport.h"

#include <windows.h>
#include <wincrypt.h>

#include <xercesc/dom/DOMElement.hpp>

#include <string>
#include <vector>

// A Reference as the checks see it: its URI as written, its Type, and the
// node that it selects in this document.
struct CheckedReference {
    const XMLCh* uri;
    const XMLCh* type;
    XERCES_CPP_NAMESPACE::DOMNode* covered = nullptr;
};

// One Signature on its way through the steps: what they found so far, and
// the outcome that the report shows.
struct SignatureUnderCheck {
    XERCES_CPP_NAMESPACE::DOMElement* element = nullptr;
    XERCES_CPP_NAMESPACE::DOMElement* signedInfo = nullptr;
    XERCES_CPP_NAMESPACE::DOMElement* keyInfo = nullptr;
    std::vector<CheckedReference> references;
    UniqueSignature signature{nullptr, {nullptr}};
    // The certificates that KeyInfo carries, the chain material of the trust check.
    UniqueCertStore documentCertificates;
    // The certificate whose key verified the signature: one of the document's,
    // or the host's selected one; null for a bare KeyValue.
    UniqueCertContext signer;
    SignatureOutcome outcome;
};
