#pragma once
#include "CryptOwners.h"
#include "StoreWatch.h"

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

// The same for many evaluations: one chain engine, which opens the stores
// (under Wine, building the root store from the host's certificates takes
// some 50 ms), kept until the stores change. A new engine is made when they
// have, as the platform's default engine may keep the stores as it first
// read them (Wine's does) and miss a root that the user added since.
class ChainTrustEvaluator {
public:
    ChainTrust Evaluate(PCCERT_CONTEXT certificate, HCERTSTORE documentCertificates);

private:
    StoreWatch m_stores;
    UniqueChainEngine m_engine;
};
