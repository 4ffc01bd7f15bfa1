#pragma once
#include <string>
#include <string_view>

// What the host chose for the XAdES qualifying properties. With the format
// XMLDSig (the default) none of it is written and Sign makes the plain
// signature it always made.
enum class SignatureFormat { XmlDsig, XadesBes, XadesEpes };

struct XadesSettings {
    SignatureFormat format = SignatureFormat::XmlDsig;
    // 2: SigningCertificateV2 and SignerRoleV2 (EN 319 132-1); 1: the
    // SigningCertificate and SignerRole of XAdES 1.3.2.
    int signingCertificateVersion = 2;
    std::wstring policyId;
    std::wstring policyDescription;
    // Base64 of the policy document's digest, as its publisher states it.
    std::wstring policyDigest;
    // The DigestMethod URI of that digest.
    const wchar_t* policyDigestMethod = L"http://www.w3.org/2001/04/xmlenc#sha256";
    std::wstring signerRole;
    bool signKeyInfo = false;
};

// The format's name as the host reads it: "XMLDSig", "XAdES-BES", "XAdES-EPES".
const wchar_t* SignatureFormatName(SignatureFormat format) noexcept;
// The format of that name, letter case ignored; false for any other text.
bool FindSignatureFormat(std::wstring_view name, SignatureFormat& format) noexcept;

// A policy digest's method: its DigestMethod URI (exactly) or short name
// (sha1, sha256, sha512; letter case ignored). Null for any other text.
const wchar_t* FindPolicyDigestMethod(std::wstring_view name) noexcept;
// The length in bytes of a digest made with that method.
size_t DigestLength(const wchar_t* digestMethod) noexcept;

// Text that an element can carry as it is: XML characters only, no
// unpaired surrogate, and of the control characters only tab and line feed
// (a carriage return would come back as a line feed).
bool IsWritableText(std::wstring_view text) noexcept;
// A URI or URN, which holds no white space either.
bool IsWritableIdentifier(std::wstring_view text) noexcept;

extern const wchar_t kUnknownSignatureFormat[];
extern const wchar_t kUnknownSigningCertificateVersion[];
extern const wchar_t kUnknownPolicyDigestMethod[];
