#include "XmlSigner.h"

CXmlSigner::~CXmlSigner()
{
    // The certificate before the store it came from, the provider last.
    m_pCertContext.reset();
    m_hCertStore.reset();
    m_hCryptProv.reset();
}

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
