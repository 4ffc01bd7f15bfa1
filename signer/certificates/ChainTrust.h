#pragma once
#include <windows.h>
#include <wincrypt.h>

#include <string>

struct ChainTrust {
    bool trusted = false;
    // "trusted", or what is wrong with the chain in words, several joined by
    // ", " (for example "the root is not trusted").
    std::wstring status;
};

// The chain that the platform builds for the certificate now, searching the
// user's stores and documentCertificates (the certificates that a signature
// carries; may be null), held to the base policy. Nothing is fetched: no
// revocation check, no issuer downloaded.
ChainTrust EvaluateChainTrust(PCCERT_CONTEXT certificate, HCERTSTORE documentCertificates);
