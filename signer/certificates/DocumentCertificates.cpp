/*
 * Opens an in-memory certificate store and adds encoded certificates to it.
 */
#include "DocumentCertificates.h"

#include <new>

UniqueCertStore OpenDocumentCertificateStore()
{
    UniqueCertStore store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr));
    // A store in memory fails for want of memory alone.
    if (!store)
        throw std::bad_alloc();
    return store;
}

UniqueCertContext AddEncodedCertificate(HCERTSTORE store, const BYTE* der, DWORD size)
{
    PCCERT_CONTEXT added = nullptr;
    // A refused certificate is reported by an empty result, not an exception, so callers must test
    // it before use.
    if (!CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der, size, CERT_STORE_ADD_USE_EXISTING, &added))
        return UniqueCertContext();
    return UniqueCertContext(added);
}
