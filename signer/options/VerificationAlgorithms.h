#pragma once
#include "SignatureProfile.h"

#include <cstddef>
#include <string_view>

// What Verify accepts in a signature it did not make: every other algorithm
// is refused by name before anything is computed. HMAC is refused because
// its key is whatever the document says (CVE-2009-0217); MD5, DSA and SHA-224
// (which the platform's providers do not compute) are refused as well.

// The kind of key that an accepted SignatureMethod needs; false for any other URI.
bool AcceptedSignatureMethod(std::wstring_view uri, KeyKind& kind) noexcept;

bool AcceptedDigestMethod(std::wstring_view uri) noexcept;

// CanonicalizationMethod of SignedInfo: Canonical XML 1.0 and 1.1 and the
// exclusive form, each with or without comments.
bool AcceptedCanonicalization(std::wstring_view uri) noexcept;

// A reference's transform: the canonicalisations, enveloped-signature and
// base64. XSLT, the XPath filters and anything else run code or queries that
// the document chooses.
bool AcceptedTransform(std::wstring_view uri) noexcept;

// Bounds on the work that one signature may ask for (those of Santuario's
// secure validation).
constexpr size_t kMostReferences = 30;
constexpr size_t kMostTransforms = 5;
