/*
 * Keeps the signature profiles in one constant table and answers from it: the default row, the row
 * that a name selects, and whether a digest URI occurs in some row. The pointers and references
 * handed out lead into that table, so they stay valid while the program runs and nobody frees
 * them.
 */
#include "SignatureProfile.h"

#include "ShortNames.h"

namespace {

// The first row is the default, so a new row goes after it. Digest URIs may repeat, as rsa-sha256
// and ecdsa-sha256 share one.
const SignatureProfile kProfiles[] = {
    {L"rsa-sha1", L"http://www.w3.org/2000/09/xmldsig#rsa-sha1", L"http://www.w3.org/2000/09/xmldsig#sha1", L"SHA-1",
     CALG_SHA1, KeyKind::Rsa},
    {L"rsa-sha256", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", L"http://www.w3.org/2001/04/xmlenc#sha256",
     L"SHA-256", CALG_SHA_256, KeyKind::Rsa},
    {L"rsa-sha512", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512", L"http://www.w3.org/2001/04/xmlenc#sha512",
     L"SHA-512", CALG_SHA_512, KeyKind::Rsa},
    {L"ecdsa-sha256", L"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256",
     L"http://www.w3.org/2001/04/xmlenc#sha256", L"SHA-256", CALG_SHA_256, KeyKind::Ecdsa},
    {L"ecdsa-sha384", L"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha384",
     L"http://www.w3.org/2001/04/xmldsig-more#sha384", L"SHA-384", CALG_SHA_384, KeyKind::Ecdsa},
    {L"ecdsa-sha512", L"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha512",
     L"http://www.w3.org/2001/04/xmlenc#sha512", L"SHA-512", CALG_SHA_512, KeyKind::Ecdsa},
};

}  // namespace

// Spelt out apart from the table: a row added there needs its URI and short name added here.
const wchar_t kUnknownSignatureMethod[] =
    L"Unknown signature method. Accepted: http://www.w3.org/2000/09/xmldsig#rsa-sha1, "
    L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256, http://www.w3.org/2001/04/xmldsig-more#rsa-sha512, "
    L"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256, http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha384, "
    L"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha512, "
    L"rsa-sha1, rsa-sha256, rsa-sha512, ecdsa-sha256, ecdsa-sha384, ecdsa-sha512";

const SignatureProfile& DefaultSignatureProfile() noexcept
{
    return kProfiles[0];
}

const SignatureProfile* FindSignatureProfile(std::wstring_view name) noexcept
{
    // "RSA-SHA256" finds the second row by its short name; its URI in capitals finds none.
    for (const SignatureProfile& profile : kProfiles)
        if (name == profile.signatureMethod || SameShortName(name, profile.shortName))
            return &profile;
    return nullptr;
}

bool IsProfileDigestMethod(std::wstring_view uri) noexcept
{
    // The SHA-384 digest is known only through the ecdsa-sha384 row.
    for (const SignatureProfile& profile : kProfiles)
        if (uri == profile.digestMethod)
            return true;
    return false;
}
