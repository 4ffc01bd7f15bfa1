/*
 * Imports a test certificate's key into a container named after that certificate, links a separate
 * certificate context to it, and lets the platform acquire the key through that link.
 */
#include "ContainerKeySource.h"

#include "KeyContainers.h"
#include "TestCertificateStore.h"

#include <stdexcept>

ContainerKeySource::ContainerKeySource(const TestCertificate& certificate)
    : m_container(L"Quillforge kept test key " + certificate.name)
{
    PutKeyInContainer(m_container.c_str(), PROV_RSA_FULL, ReadTestCertificateFile(certificate.name + L".key.blob"));
    const UniqueCertContext inStore = FindTestCertificate(certificate);
    if (!inStore)
        throw std::runtime_error("the test certificate is not in the store");
    // A new context made from the encoded bytes shares no properties with the one in the store, so
    // the link set below leaves the store's certificate pointing at its own container.
    m_linkedCopy.reset(
        CertCreateCertificateContext(X509_ASN_ENCODING, inStore.get()->pbCertEncoded, inStore.get()->cbCertEncoded));
    CRYPT_KEY_PROV_INFO link{};
    link.pwszContainerName = m_container.data();
    link.dwProvType = PROV_RSA_FULL;
    link.dwKeySpec = AT_KEYEXCHANGE;
    if (!m_linkedCopy || !CertSetCertificateContextProperty(m_linkedCopy.get(), CERT_KEY_PROV_INFO_PROP_ID, 0, &link))
        throw std::runtime_error("cannot link the certificate's copy to the container");
}

ContainerKeySource::~ContainerKeySource()
{
    DeleteKeyContainer(m_container.c_str(), PROV_RSA_FULL);
}

KeyAcquisition ContainerKeySource::Acquisition()
{
    return [this](PCCERT_CONTEXT, DWORD& error) {
        ++m_acquisitions;
        // The certificate asked about is ignored; the copy's link decides which key is opened.
        return AcquireKeyOfCertificate(m_linkedCopy.get(), error);
    };
}

void ContainerKeySource::RemoveContainer() const
{
    DeleteKeyContainer(m_container.c_str(), PROV_RSA_FULL);
}
