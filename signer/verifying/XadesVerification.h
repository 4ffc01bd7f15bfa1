#pragma once
#include <windows.h>
#include <wincrypt.h>

#include <xercesc/util/XercesDefs.hpp>

#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

// What the report tells of a signature's XAdES signed properties (the
// xades:SignedProperties element that one of its references covers).
struct XadesFacts {
    std::wstring signingTime;  // SignedSignatureProperties/SigningTime, empty when absent
    // SignaturePolicyIdentifier/SignaturePolicyId/SigPolicyId/Identifier,
    // empty when absent or implied
    std::wstring policyId;
};
XadesFacts ReadXadesFacts(const XERCES_CPP_NAMESPACE::DOMElement* signedProperties);

// Whether the signed properties name the signer's certificate: empty when
// SigningCertificate (XAdES 1.3.2) and SigningCertificateV2 name it, each
// where present, or when neither is present; otherwise the reason, a
// lower-case phrase without a final period ("the signed properties name
// another certificate"). One of their Cert elements must carry the digest of
// the certificate's DER (SHA-1, SHA-256, SHA-384 or SHA-512; another method
// is refused by its URI) and its issuer and serial number: IssuerSerial's
// name and decimal number (required in SigningCertificate), IssuerSerialV2's
// DER (optional).
std::wstring CheckSigningCertificate(const XERCES_CPP_NAMESPACE::DOMElement* signedProperties, PCCERT_CONTEXT signer);
