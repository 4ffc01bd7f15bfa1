/*
 * Looks up a signature method by name; an unknown one is reported and leaves the profile that
 * SignDocument dereferences unchanged.
 */
#include "XmlSigner.h"

bool CXmlSigner::SetSignatureMethod(std::wstring_view name)
{
    const SignatureProfile* profile = FindSignatureProfile(name);
    if (!profile) {
        m_errors.Report(kUnknownSignatureMethod);
        return false;
    }
    m_pSignatureProfile = profile;
    return true;
}
