/*
 * Keeps the table of accepted canonicalizations and finds a row by URI or short name. Callers get
 * references or pointers into the table, which lasts as long as the program.
 */
#include "Canonicalization.h"

#include "ShortNames.h"

namespace {

// The first row is the default, so the order matters. A new row must also be added to the text of
// kUnknownCanonicalization.
const Canonicalization kCanonicalizations[] = {
    {L"c14n", L"http://www.w3.org/TR/2001/REC-xml-c14n-20010315"},
    {L"exc-c14n", L"http://www.w3.org/2001/10/xml-exc-c14n#"},
    {L"c14n11", L"http://www.w3.org/2006/12/xml-c14n11"},
};

}  // namespace

const wchar_t kUnknownCanonicalization[] =
    L"Unknown canonicalization. Accepted: http://www.w3.org/TR/2001/REC-xml-c14n-20010315, "
    L"http://www.w3.org/2001/10/xml-exc-c14n#, http://www.w3.org/2006/12/xml-c14n11, c14n, exc-c14n, c14n11";

const Canonicalization& DefaultCanonicalization() noexcept
{
    return kCanonicalizations[0];
}

const Canonicalization* FindCanonicalization(std::wstring_view name) noexcept
{
    for (const Canonicalization& canonicalization : kCanonicalizations)
        if (name == canonicalization.uri || SameShortName(name, canonicalization.shortName))
            return &canonicalization;
    return nullptr;
}
