#pragma once
#include "EcCurve.h"
#include "ErrorReporter.h"
#include "SignatureOwner.h"
#include "SignatureProfile.h"
#include "SignatureShape.h"

#include <windows.h>
#include <wincrypt.h>

#include <xercesc/dom/DOM.hpp>
#include <xsec/dsig/DSIGKeyInfoX509.hpp>
#include <xsec/enc/XSECCryptoKey.hpp>

#include <memory>

// The steps that build one enveloped signature in a parsed document, one
// function each, in the order of what they write (as xmlsec's
// xmlSecDSigCtxSign calls one function per step). The profile decides every
// algorithm URI; nothing else here names one.

// SignedXml is the root element alone, so the digest must not cover the
// processing instructions around it (canonical XML keeps them), or the
// signed document could not verify on its own.
void RemoveInstructionsOutsideRoot(XERCES_CPP_NAMESPACE::DOMDocument* document);

// A signature object of the provider and its Signature element.
struct BlankSignature {
    UniqueSignature signature;
    XERCES_CPP_NAMESPACE::DOMElement* element;
};

// Where the Signature goes, and that the element it signs is there, once:
// null parent after a failure, which has been reported.
struct SignatureTarget {
    XERCES_CPP_NAMESPACE::DOMElement* parent = nullptr;
};
SignatureTarget FindSignatureTarget(XERCES_CPP_NAMESPACE::DOMDocument* document, const SignatureShape& shape,
                                    CErrorReporter& errors);

// Signature with SignedInfo: the shape's CanonicalizationMethod and the
// profile's SignatureMethod; not attached yet.
BlankSignature CreateSignature(XSECProvider& provider, XERCES_CPP_NAMESPACE::DOMDocument* document,
                               const SignatureProfile& profile, const Canonicalization& canonicalization);

// The prefixed namespace declarations in scope where the Signature goes
// (for the root, the root's own), copied onto the Signature.
void CopyNamespaceDeclarations(const XERCES_CPP_NAMESPACE::DOMElement* parent,
                               XERCES_CPP_NAMESPACE::DOMElement* signatureElement);

// The reference to the whole document or to the element of the shape's Id:
// the enveloped-signature transform, then (unless the reference is the
// default one) the shape's canonicalisation; the profile's DigestMethod.
void AddReference(DSIGSignature& signature, const SignatureProfile& profile, const SignatureShape& shape);

// The key object that signs, given to the signature, which owns it from now on.
void SetSigningKey(DSIGSignature& signature, std::unique_ptr<XSECCryptoKey> key);

// KeyValue in KeyInfo: the modulus and exponent of the certificate's RSA key,
// which the signing key was checked to be.
void AppendKeyValue(DSIGSignature& signature, PCCERT_CONTEXT certificate);
// KeyValue with dsig11:ECKeyValue: the certificate's curve and its public
// point, uncompressed. The library declares no way to make it that it also
// defines, so it is built here: KeyInfo's first child, or its last.
void AppendEcKeyValue(XERCES_CPP_NAMESPACE::DOMElement* signatureElement, const EcCurve& curve,
                      PCCERT_CONTEXT certificate, bool first);

// The certificate in X509Data.
void AppendCertificate(DSIGKeyInfoX509& x509Data, PCCERT_CONTEXT certificate, HCRYPTPROV provider);
// The certificate and the CA certificates of its chain, the root left out.
void AppendCertificateChain(DSIGKeyInfoX509& x509Data, PCCERT_CONTEXT certificate, HCRYPTPROV provider);
// The issuer's name (RFC 4514) and the serial number in decimal.
void AppendIssuerSerial(DSIGKeyInfoX509& x509Data, PCCERT_CONTEXT certificate);
// The subject's name (RFC 4514).
void AppendSubjectName(DSIGKeyInfoX509& x509Data, PCCERT_CONTEXT certificate);

// KeyInfo with the shape's items in their order, the X509 ones in one
// X509Data; no KeyInfo for no items. The KeyValue is the curve's for an
// elliptic-curve key (curve not null), else the RSA key's.
void AppendKeyInfo(DSIGSignature& signature, XERCES_CPP_NAMESPACE::DOMElement* signatureElement,
                   const KeyInfoItems& items, const EcCurve* curve, PCCERT_CONTEXT certificate, HCRYPTPROV provider);

// Attaches the Signature as the last child of its parent and computes
// DigestValue and SignatureValue there.
void ComputeSignature(XERCES_CPP_NAMESPACE::DOMElement* parent, const BlankSignature& blank);
