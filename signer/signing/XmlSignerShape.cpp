/*
 * Checks the host's choices for the form of a signature and keeps them in m_shape, which a later
 * Sign reads. Each setter parses or looks up first and assigns last, so a refused value is
 * reported and leaves the earlier one in force.
 */
#include "XmlSigner.h"

#include "ElementIds.h"

bool CXmlSigner::SetReferenceUri(std::wstring_view uri)
{
    // An empty URI skips the check and is stored as it is.
    if (!uri.empty() && !IsIdReference(uri)) {
        m_errors.Report(kMalformedReferenceUri);
        return false;
    }
    m_shape.referenceUri = uri;
    return true;
}

bool CXmlSigner::SetSignatureLocation(std::wstring_view path)
{
    std::optional<std::vector<LocationStep>> steps = ParseSignatureLocation(path);
    if (!steps) {
        m_errors.Report(kMalformedSignatureLocation);
        return false;
    }
    // The path and its parsed steps change together, after the parse has succeeded, so neither
    // describes a different location.
    m_shape.location = path;
    m_shape.locationSteps = std::move(*steps);
    return true;
}

bool CXmlSigner::SetCanonicalization(std::wstring_view name)
{
    const Canonicalization* canonicalization = FindCanonicalization(name);
    if (!canonicalization) {
        m_errors.Report(kUnknownCanonicalization);
        return false;
    }
    m_shape.canonicalization = canonicalization;
    return true;
}

bool CXmlSigner::SetKeyInfoContent(std::wstring_view words)
{
    std::optional<KeyInfoItems> items = ParseKeyInfoContent(words);
    if (!items) {
        m_errors.Report(kUnknownKeyInfoContent);
        return false;
    }
    m_shape.keyInfo = std::move(*items);
    return true;
}
