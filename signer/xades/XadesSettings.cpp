/*
 * Maps the host's names for signature formats and policy digests to internal values by searching
 * two constant tables, and tests whether text can go into an element unchanged. Both format
 * lookups read kFormats and both digest lookups read kDigestMethods, so the two directions agree.
 * Nothing here keeps state or allocates.
 */
#include "XadesSettings.h"

#include "ShortNames.h"

namespace {

struct FormatName {
    SignatureFormat format;
    const wchar_t* name;
};

// The first row doubles as SignatureFormatName's answer for a value that no row holds.
const FormatName kFormats[] = {
    {SignatureFormat::XmlDsig, L"XMLDSig"},
    {SignatureFormat::XadesBes, L"XAdES-BES"},
    {SignatureFormat::XadesEpes, L"XAdES-EPES"},
};

struct DigestMethod {
    const wchar_t* shortName;
    const wchar_t* uri;
    size_t length;
};

const DigestMethod kDigestMethods[] = {
    {L"sha1", L"http://www.w3.org/2000/09/xmldsig#sha1", 20},
    {L"sha256", L"http://www.w3.org/2001/04/xmlenc#sha256", 32},
    {L"sha512", L"http://www.w3.org/2001/04/xmlenc#sha512", 64},
};

bool IsHighSurrogate(wchar_t unit) noexcept
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t unit) noexcept
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A unit that is a character by itself and that an element can carry as it is.
bool IsWritableUnit(wchar_t unit) noexcept
{
    const bool control = unit < 0x20 && unit != L'\t' && unit != L'\n';
    return !control && !IsLowSurrogate(unit) && unit != 0xFFFE && unit != 0xFFFF;
}

}  // namespace

// These lists are written by hand: a new row in kFormats or kDigestMethods needs its name here
// too.
const wchar_t kUnknownSignatureFormat[] = L"Unknown signature format. Accepted: XMLDSig, XAdES-BES, XAdES-EPES";
const wchar_t kUnknownSigningCertificateVersion[] = L"Unknown signing certificate version. Accepted: 1, 2";
const wchar_t kUnknownPolicyDigestMethod[] =
    L"Unknown policy digest method. Accepted: http://www.w3.org/2000/09/xmldsig#sha1, "
    L"http://www.w3.org/2001/04/xmlenc#sha256, http://www.w3.org/2001/04/xmlenc#sha512, sha1, sha256, sha512";

const wchar_t* SignatureFormatName(SignatureFormat format) noexcept
{
    for (const FormatName& entry : kFormats)
        if (entry.format == format)
            return entry.name;
    return kFormats[0].name;
}

bool FindSignatureFormat(std::wstring_view name, SignatureFormat& format) noexcept
{
    for (const FormatName& entry : kFormats) {
        if (SameShortName(name, entry.name)) {
            format = entry.format;
            return true;
        }
    }
    return false;
}

const wchar_t* FindPolicyDigestMethod(std::wstring_view name) noexcept
{
    // Returns the table's own literal, not the caller's text, so settings can keep the pointer
    // without owning it.
    for (const DigestMethod& method : kDigestMethods)
        if (name == method.uri || SameShortName(name, method.shortName))
            return method.uri;
    return nullptr;
}

size_t DigestLength(const wchar_t* digestMethod) noexcept
{
    // Compares the characters, not the pointers, so the argument must not be null. A method
    // outside the table gives 0.
    for (const DigestMethod& method : kDigestMethods)
        if (std::wstring_view(digestMethod) == method.uri)
            return method.length;
    return 0;
}

bool IsWritableText(std::wstring_view text) noexcept
{
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t unit = text[i];
        // A character above U+FFFF takes two units: D83D DE00 passes as a pair, while D83D at the
        // end or DE00 alone is refused.
        if (IsHighSurrogate(unit)) {
            if (i + 1 == text.size() || !IsLowSurrogate(text[i + 1]))
                return false;
            ++i;
        } else if (!IsWritableUnit(unit)) {
            return false;
        }
    }
    return true;
}

bool IsWritableIdentifier(std::wstring_view text) noexcept
{
    // A carriage return is left to IsWritableText. Empty text passes both tests.
    for (const wchar_t unit : text)
        if (unit == L' ' || unit == L'\t' || unit == L'\n')
            return false;
    return IsWritableText(text);
}
