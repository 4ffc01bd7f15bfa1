#pragma once
#include <windows.h>
#include <wincrypt.h>

#include <string_view>

// The kind of key that a signature method signs with.
enum class KeyKind { Rsa, Ecdsa };

// What the signature method decides in one place: the Algorithm URIs of
// SignatureMethod and of the reference's DigestMethod, the hash of both, and
// the kind of key that signs.
struct SignatureProfile {
    const wchar_t* shortName;
    const wchar_t* signatureMethod;
    const wchar_t* digestMethod;
    const wchar_t* hashName;
    ALG_ID hash;
    KeyKind keyKind;
};

// RSA-SHA1, the signature the control has always made.
const SignatureProfile& DefaultSignatureProfile() noexcept;
// The profile named by its SignatureMethod URI (exactly) or its short name
// (in any letter case); null for any other text.
const SignatureProfile* FindSignatureProfile(std::wstring_view name) noexcept;
// Whether the URI (exactly) is the DigestMethod of one of the profiles: the
// digests that the platform makes (SHA-1, SHA-256, SHA-384, SHA-512; it
// makes no SHA-224).
bool IsProfileDigestMethod(std::wstring_view uri) noexcept;

// The failure of a write of an unknown name: says what is accepted.
extern const wchar_t kUnknownSignatureMethod[];
