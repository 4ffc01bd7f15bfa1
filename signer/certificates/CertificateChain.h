#pragma once
#include "CryptOwners.h"

#include <windows.h>
#include <wincrypt.h>

#include <vector>

// The certificate, then each CA certificate of the chain that the platform
// builds for it up to (and without) the root; just the certificate when it is
// its own root or no issuer is found. Throws std::runtime_error when no chain
// can be built at all.
std::vector<UniqueCertContext> CertificateChainWithoutRoot(PCCERT_CONTEXT certificate);
