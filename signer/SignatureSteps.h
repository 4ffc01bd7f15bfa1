#pragma once
#include "EcCurve.h"
#include "SignatureOwner.h"
#include "SignatureProfile.h"

#include <windows.h>
#include <wincrypt.h>
#include <ncrypt.h>

#include <xercesc/dom/DOM.hpp>
#include <xsec/enc/WinCAPI/WinCAPICryptoKeyRSA.hpp>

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

// The RSA key over the provider handle, given to the signature, which owns it from now on.
WinCAPICryptoKeyRSA& SetSigningKey(DSIGSignature& signature, HCRYPTPROV provider, DWORD keySpec);

// KeyInfo with KeyValue: the key's modulus and exponent.
void AppendKeyValue(DSIGSignature& signature, WinCAPICryptoKeyRSA& key, PCCERT_CONTEXT certificate);

// The elliptic-curve key over the CNG key handle, given to the signature,
// which owns the key object from now on; the handle stays its owner's.
void SetEcSigningKey(DSIGSignature& signature, NCRYPT_KEY_HANDLE key, const EcCurve& curve);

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
