#pragma once
#include "CryptOwners.h"
#include "KeyAcquisition.h"
#include "TestCertificates.h"

#include <string>

// A test certificate's key in a container of Microsoft's default RSA
// provider that belongs to this source alone, so that a test can delete it
// while other programs sign with the certificate's own container. The
// platform acquires it (CryptAcquireCertificatePrivateKey), through a copy of
// the certificate whose key link names this container; the calls are
// counted. The container goes with the source.
class ContainerKeySource {
public:
    explicit ContainerKeySource(const TestCertificate& certificate);
    ~ContainerKeySource();
    ContainerKeySource(const ContainerKeySource&) = delete;
    ContainerKeySource& operator=(const ContainerKeySource&) = delete;

    // The acquisition step, whatever certificate the signer asks about; the
    // source must outlive the signer.
    KeyAcquisition Acquisition();
    // Deletes the container: handles opened before keep their key, nothing
    // opens it again.
    void RemoveContainer() const;
    int Acquisitions() const { return m_acquisitions; }

private:
    std::wstring m_container;
    UniqueCertContext m_linkedCopy;
    int m_acquisitions = 0;
};
