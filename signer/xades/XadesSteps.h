#pragma once
#include "CryptOwners.h"
#include "ErrorReporter.h"
#include "SignatureProfile.h"
#include "XadesSettings.h"

#include <windows.h>
#include <wincrypt.h>

#include <xercesc/dom/DOM.hpp>

#include <string>

class DSIGSignature;

// The steps that turn a plain signature into XAdES-BES or XAdES-EPES, in the
// order of what they write. They run after KeyInfo is complete and before
// the signature is computed, so that every reference they add is digested
// over its finished element.

// Whether the settings make a XAdES signature that can be made; reports
// why not.
bool CheckXadesSettings(const XadesSettings& settings, CErrorReporter& errors);
// SignKeyInfo needs a KeyInfo to sign; reports when there is none.
bool CheckKeyInfoToSign(const XadesSettings& settings, const XERCES_CPP_NAMESPACE::DOMElement* signatureElement,
                        CErrorReporter& errors);

// The Ids of one XAdES signature, none of them taken in the document.
struct XadesIds {
    std::u16string signature;
    std::u16string signatureValue;
    std::u16string documentReference;
    std::u16string keyInfo;
    std::u16string signedProperties;
};
XadesIds ChooseXadesIds(const XERCES_CPP_NAMESPACE::DOMDocument* document);

// Id on Signature, SignatureValue, the document's Reference and KeyInfo (if any).
void SetSignatureIds(DSIGSignature& signature, XERCES_CPP_NAMESPACE::DOMElement* signatureElement,
                     const XadesIds& ids);

// The platform's UTC clock as xsd:dateTime, to the second: YYYY-MM-DDThh:mm:ssZ.
std::wstring CurrentSigningTime();

// What the signed properties say about the signer and the document.
struct SignedPropertiesContent {
    const XadesSettings& settings;
    const SignatureProfile& profile;
    PCCERT_CONTEXT certificate;
    const std::wstring& signingTime;
};

// ds:Object/xades:QualifyingProperties/xades:SignedProperties, the last child of the Signature.
void AppendQualifyingProperties(DSIGSignature& signature, XERCES_CPP_NAMESPACE::DOMElement* signatureElement,
                                const XadesIds& ids, const SignedPropertiesContent& content);

// The Reference to SignedProperties, of the type that XAdES gives it.
void AddSignedPropertiesReference(DSIGSignature& signature, const XadesIds& ids, const SignatureProfile& profile,
                                  const XMLCh* canonicalization);

// The Reference to KeyInfo, which some receivers ask to be signed.
void AddKeyInfoReference(DSIGSignature& signature, const XadesIds& ids, const SignatureProfile& profile,
                         const XMLCh* canonicalization);
