#pragma once
#include <string_view>

// One canonicalisation the signature can name: SignedInfo's
// CanonicalizationMethod, and the reference's transform after the enveloped
// one when the reference is not the default.
struct Canonicalization {
    const wchar_t* shortName;
    const wchar_t* uri;
};

// Canonical XML 1.0 without comments, what the control has always used.
const Canonicalization& DefaultCanonicalization() noexcept;
// By its URI (exactly) or its short name (any letter case); null for any other text.
const Canonicalization* FindCanonicalization(std::wstring_view name) noexcept;

// The failure of a write of an unknown name: says what is accepted.
extern const wchar_t kUnknownCanonicalization[];
