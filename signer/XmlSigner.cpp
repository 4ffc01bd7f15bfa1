#include "XmlSigner.h"

CXmlSigner::~CXmlSigner()
{
    // The certificate before the store it came from, the provider last.
    m_pCertContext.reset();
    m_hCertStore.reset();
    m_hCryptProv.reset();
}
