#pragma once
#include "CryptOwners.h"

#include <windows.h>
#include <wincrypt.h>

// An empty store in memory, for the certificates that a signature carries:
// the chain's search takes them beside the user's stores.
UniqueCertStore OpenDocumentCertificateStore();

// Adds a DER certificate to the store and hands back the store's copy (the
// one already there, for a certificate carried twice); empty when the bytes
// are no certificate.
UniqueCertContext AddEncodedCertificate(HCERTSTORE store, const BYTE* der, DWORD size);
