#pragma once
#include "Canonicalization.h"
#include "KeyInfoContent.h"
#include "SignatureLocation.h"
#include "XadesSettings.h"

#include <string>
#include <vector>

// The shape of the signature that a receiver prescribes, beside the
// signature method's profile: what is signed, where the Signature goes, how
// it is canonicalised, and what KeyInfo holds. Each field is set (and
// checked) by its property's writer in XmlSignerShape.cpp and read by one
// step of SignatureSteps.cpp. At its defaults the signature is the one the
// control has always made.
struct SignatureShape {
    // As written: empty, or "#" and the Id of the signed element.
    std::wstring referenceUri;
    // As written, and its steps: empty for the root.
    std::wstring location;
    std::vector<LocationStep> locationSteps;
    const Canonicalization* canonicalization = &DefaultCanonicalization();
    KeyInfoItems keyInfo = DefaultKeyInfoItems();
    // The XAdES qualifying properties; none with the format XMLDSig.
    XadesSettings xades;

    // Anything but a reference to the whole document in Canonical XML 1.0:
    // the reference names its canonicalisation after the enveloped transform.
    bool HasDefaultReference() const noexcept
    {
        return referenceUri.empty() && canonicalization == &DefaultCanonicalization();
    }
};
