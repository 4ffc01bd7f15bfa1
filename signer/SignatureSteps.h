#pragma once
#include "EcCurve.h"
#include "SignatureOwner.h"
#include "SignatureProfile.h"

#include <windows.h>
#include <wincrypt.h>

#include <xercesc/dom/DOM.hpp>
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

// Signature with SignedInfo: CanonicalizationMethod (Canonical XML 1.0
// without comments) and the profile's SignatureMethod; not attached yet.
BlankSignature CreateSignature(XSECProvider& provider, XERCES_CPP_NAMESPACE::DOMDocument* document,
                               const SignatureProfile& profile);

// The root's prefixed namespace declarations, copied onto the Signature.
void CopyNamespaceDeclarations(const XERCES_CPP_NAMESPACE::DOMElement* root,
                               XERCES_CPP_NAMESPACE::DOMElement* signatureElement);

// Reference to the whole document: the enveloped-signature transform and the profile's DigestMethod.
void AddDocumentReference(DSIGSignature& signature, const SignatureProfile& profile);

// The key object that signs, given to the signature, which owns it from now on.
void SetSigningKey(DSIGSignature& signature, std::unique_ptr<XSECCryptoKey> key);

// KeyInfo with KeyValue: the modulus and exponent of the certificate's key,
// which the signing key was checked to be.
void AppendKeyValue(DSIGSignature& signature, PCCERT_CONTEXT certificate);

// X509Data with the certificate, after KeyValue.
void AppendCertificate(DSIGSignature& signature, PCCERT_CONTEXT certificate, HCRYPTPROV provider);

// KeyValue with dsig11:ECKeyValue: the certificate's curve and its public
// point, uncompressed. The library declares no way to make it that it also
// defines, so it is built here, as KeyInfo's first child: after
// AppendCertificate, which makes KeyInfo.
void InsertEcKeyValue(XERCES_CPP_NAMESPACE::DOMElement* signatureElement, const EcCurve& curve,
                      PCCERT_CONTEXT certificate);

// Attaches the Signature as the root's last child and computes DigestValue
// and SignatureValue.
void ComputeSignature(XERCES_CPP_NAMESPACE::DOMElement* root, const BlankSignature& blank);
