/*
 * Holds the table of RSA signature methods and looks a row up by URI or short name. A row ties the
 * method to its digest, so one choice settles both. Results refer to static rows, which callers
 * must not free.
 */
#include "SignatureProfile.h"

namespace {

const SignatureProfile kProfiles[] = {
    {L"rsa-sha1", L"http://www.w3.org/2000/09/xmldsig#rsa-sha1", L"http://www.w3.org/2000/09/xmldsig#sha1", CALG_SHA1,
     L"SHA-1"},
    {L"rsa-sha256", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", L"http://www.w3.org/2001/04/xmlenc#sha256",
     CALG_SHA_256, L"SHA-256"},
    {L"rsa-sha512", L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512", L"http://www.w3.org/2001/04/xmlenc#sha512",
     CALG_SHA_512, L"SHA-512"},
};

bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) noexcept
{
    // Folds only A to Z, so the locale has no say.
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

}  // namespace

// Written out by hand: a new row in kProfiles needs its names added here.
const wchar_t kUnknownSignatureMethod[] =
    L"Unknown signature method. Accepted: http://www.w3.org/2000/09/xmldsig#rsa-sha1, "
    L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256, http://www.w3.org/2001/04/xmldsig-more#rsa-sha512, "
    L"rsa-sha1, rsa-sha256, rsa-sha512";

const SignatureProfile& DefaultSignatureProfile() noexcept
{
    // Depends on the row order: the first row is the default.
    return kProfiles[0];
}

const SignatureProfile* FindSignatureProfile(std::wstring_view name) noexcept
{
    // The URI must match exactly, while "RSA-SHA256" still finds the second row.
    for (const SignatureProfile& profile : kProfiles)
        if (name == profile.signatureMethod || EqualsIgnoringAsciiCase(name, profile.shortName))
            return &profile;
    return nullptr;
}
