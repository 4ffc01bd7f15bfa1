/*
 * Decides which algorithm URIs are accepted in a signature under verification, by exact comparison
 * with fixed lists; a URI outside them is refused. A signature method also yields the kind of key
 * it needs, while the other checks give a plain yes or no. The canonicalisation list serves two
 * checks, since its entries are accepted as transforms too.
 */
#include "VerificationAlgorithms.h"

#include <algorithm>
#include <iterator>

namespace {

struct AcceptedMethod {
    std::wstring_view uri;
    KeyKind kind;
};

// Wider than the signing profiles: rsa-sha384 and ecdsa-sha1 are accepted here, though no profile
// signs with them.
constexpr AcceptedMethod kSignatureMethods[] = {
    {L"http://www.w3.org/2000/09/xmldsig#rsa-sha1", KeyKind::Rsa},
    {L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", KeyKind::Rsa},
    {L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha384", KeyKind::Rsa},
    {L"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512", KeyKind::Rsa},
    {L"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha1", KeyKind::Ecdsa},
    {L"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256", KeyKind::Ecdsa},
    {L"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha384", KeyKind::Ecdsa},
    {L"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha512", KeyKind::Ecdsa},
};

constexpr std::wstring_view kDigestMethods[] = {
    L"http://www.w3.org/2000/09/xmldsig#sha1",
    L"http://www.w3.org/2001/04/xmlenc#sha256",
    L"http://www.w3.org/2001/04/xmldsig-more#sha384",
    L"http://www.w3.org/2001/04/xmlenc#sha512",
};

// The exclusive form ends in "#" even without comments; the same text lacking it does not match.
constexpr std::wstring_view kCanonicalizations[] = {
    L"http://www.w3.org/TR/2001/REC-xml-c14n-20010315",
    L"http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments",
    L"http://www.w3.org/2006/12/xml-c14n11",
    L"http://www.w3.org/2006/12/xml-c14n11#WithComments",
    L"http://www.w3.org/2001/10/xml-exc-c14n#",
    L"http://www.w3.org/2001/10/xml-exc-c14n#WithComments",
};

// Accepted as transforms only, not as a CanonicalizationMethod.
constexpr std::wstring_view kOtherTransforms[] = {
    L"http://www.w3.org/2000/09/xmldsig#enveloped-signature",
    L"http://www.w3.org/2000/09/xmldsig#base64",
};

// N is deduced from the array, so a list can grow with no count to update.
template <size_t N>
bool Holds(const std::wstring_view (&uris)[N], std::wstring_view uri) noexcept
{
    return std::find(std::begin(uris), std::end(uris), uri) != std::end(uris);
}

}  // namespace

bool AcceptedSignatureMethod(std::wstring_view uri, KeyKind& kind) noexcept
{
    for (const AcceptedMethod& method : kSignatureMethods) {
        if (method.uri == uri) {
            // Written only on a match: after false, the caller's variable keeps its earlier value.
            kind = method.kind;
            return true;
        }
    }
    return false;
}

bool AcceptedDigestMethod(std::wstring_view uri) noexcept
{
    return Holds(kDigestMethods, uri);
}

bool AcceptedCanonicalization(std::wstring_view uri) noexcept
{
    return Holds(kCanonicalizations, uri);
}

bool AcceptedTransform(std::wstring_view uri) noexcept
{
    return Holds(kCanonicalizations, uri) || Holds(kOtherTransforms, uri);
}
