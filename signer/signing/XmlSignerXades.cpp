/*
 * Checks the XAdES settings one by one and keeps the accepted ones in m_shape.xades, which signing
 * uses when the format is not XmlDsig. No setter looks at another's value, so they can be called
 * in any order; CheckXadesSettings gets the whole set when SignDocument runs. A refused value is
 * reported and the setter returns false.
 */
#include "XmlSigner.h"

#include "Base64Text.h"

namespace {

// A refused write names the property and why.
bool Refused(CErrorReporter& errors, const wchar_t* property, const wchar_t* why)
{
    // The parts join into one sentence, so `why` has to begin with a space: "The " + "SignerRole"
    // + " cannot be written into XML...".
    errors.Report(std::wstring(L"The ") + property + why);
    return false;
}

const wchar_t kNotWritable[] =
    L" cannot be written into XML: it holds a control character, an unpaired surrogate or a noncharacter.";

}  // namespace

bool CXmlSigner::SetSignatureFormat(std::wstring_view name)
{
    // The lookup fills in the format itself, so nothing is left to assign after it succeeds.
    if (!FindSignatureFormat(name, m_shape.xades.format)) {
        m_errors.Report(kUnknownSignatureFormat);
        return false;
    }
    return true;
}

bool CXmlSigner::SetSigningCertificateVersion(long version)
{
    // Tested as a long, before the cast to int, so that only 1 or 2 can be stored.
    if (version != 1 && version != 2) {
        m_errors.Report(kUnknownSigningCertificateVersion);
        return false;
    }
    m_shape.xades.signingCertificateVersion = static_cast<int>(version);
    return true;
}

bool CXmlSigner::SetSignaturePolicyId(std::wstring_view id)
{
    // Stricter than the check on the description and the role: white space is refused here too,
    // hence the separate message.
    if (!IsWritableIdentifier(id))
        return Refused(m_errors, L"SignaturePolicyId",
                       L" cannot be written into XML: it holds white space, a control character, an unpaired "
                       L"surrogate or a noncharacter.");
    m_shape.xades.policyId = id;
    return true;
}

bool CXmlSigner::SetSignaturePolicyDescription(std::wstring_view description)
{
    if (!IsWritableText(description))
        return Refused(m_errors, L"SignaturePolicyDescription", kNotWritable);
    m_shape.xades.policyDescription = description;
    return true;
}

bool CXmlSigner::SetSignaturePolicyDigest(std::wstring_view digest)
{
    // Decoding serves only as the test; the bytes are dropped and the base64 text is kept as
    // given.
    std::string bytes;
    if (!DecodeBase64(digest, bytes))
        return Refused(m_errors, L"SignaturePolicyDigest",
                       L" is not base64 text (the letters, digits, + and /, padded with = to a multiple of four "
                       L"characters, without white space).");
    m_shape.xades.policyDigest = digest;
    return true;
}

bool CXmlSigner::SetSignaturePolicyDigestMethod(std::wstring_view name)
{
    const wchar_t* method = FindPolicyDigestMethod(name);
    if (!method) {
        m_errors.Report(kUnknownPolicyDigestMethod);
        return false;
    }
    // Keeps what the lookup returned, not the host's spelling of the name.
    m_shape.xades.policyDigestMethod = method;
    return true;
}

bool CXmlSigner::SetSignerRole(std::wstring_view role)
{
    if (!IsWritableText(role))
        return Refused(m_errors, L"SignerRole", kNotWritable);
    m_shape.xades.signerRole = role;
    return true;
}
