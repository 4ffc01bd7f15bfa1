#pragma once
#include "CryptOwners.h"
#include "KeyAcquisition.h"

#include <string>
#include <utility>
#include <vector>

// Stands in for the platform's acquisition, which under Wine never reaches a
// CNG key from a certificate: whatever certificate the signer asks about, it
// hands over a CNG key imported from a test key file, and counts the calls.
struct CngKeySource {
    // The file is <name>.key.blob beside the test certificates. Lent keys
    // stay the source's, as a certificate's cached key stays the
    // certificate's: the caller-free flag is false, and the signer must not
    // free them.
    enum Keys { Given, Lent };
    explicit CngKeySource(std::wstring file, Keys keys = Given)
        : keyBlobFile(std::move(file)), callerFrees(keys == Given)
    {
    }

    std::wstring keyBlobFile;
    bool callerFrees;
    int acquisitions = 0;
    // Set, the key is gone from its storage: acquisitions find no key
    // (NTE_BAD_KEYSET), while handles given out before still sign.
    bool removed = false;
    std::vector<UniqueNCryptHandle> lent;
};

// The acquisition step over the source, which must outlive the signer.
KeyAcquisition AcquiringFrom(CngKeySource& source);
