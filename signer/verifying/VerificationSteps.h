#pragma once
#include "ChainTrust.h"
#include "SignatureUnderCheck.h"

#include <windows.h>
#include <wincrypt.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xsec/framework/XSECProvider.hpp>

#include <string>

// The steps that check one Signature, in their order, one function each (as
// xmlsec's xmlSecDSigCtxVerify calls one per step). Each returns why the
// signature is invalid, or an empty text when it passed; a later step runs
// only after the earlier ones passed.

// SignedInfo, its algorithms, the references' URIs and transforms, against
// what Verify accepts and its bounds, before anything is computed or read.
std::wstring CheckSignatureContent(SignatureUnderCheck& check);

// The node of each reference, by the Id rule of Sign: a duplicated Id or an
// Id that nothing carries ends the check. The Id is registered so that the
// library digests this very element.
std::wstring ResolveReferences(XERCES_CPP_NAMESPACE::DOMDocument* document, SignatureUnderCheck& check);

// The library's signature object over the element.
std::wstring LoadSignature(XSECProvider& provider, XERCES_CPP_NAMESPACE::DOMDocument* document,
                           SignatureUnderCheck& check);

// SignatureValue over the canonical SignedInfo, with the key of the first
// certificate in KeyInfo that verifies it, else KeyValue's, else (when the
// signature carries no key) the host's selected certificate. `carriesNoKey`
// tells the last case without a selected certificate.
std::wstring CheckSignatureValue(SignatureUnderCheck& check, PCCERT_CONTEXT selectedCertificate, bool& carriesNoKey);

// Each reference's digest over what it selects after its transforms.
std::wstring CheckReferenceDigests(SignatureUnderCheck& check);

// The XAdES SignedProperties that a reference covers: they must name the
// signer's certificate; their signing time and policy go into the report.
std::wstring CheckSignedProperties(SignatureUnderCheck& check);

// The signer's certificate chained to a trusted root; the status in words
// goes into the report's trust column. False when not trusted.
bool CheckTrust(SignatureUnderCheck& check, ChainTrustEvaluator& trust);
