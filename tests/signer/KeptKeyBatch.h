#pragma once
#include "KeyAcquisition.h"
#include "SignerTestSupport.h"

#include <functional>
#include <string>

// One batch under KeepKey in one signature method, with the key's storage
// taken away between its two Signs (a container deleted, a named CNG key
// deleted): whatever the second Sign would open again of the key now fails,
// so a second Sign that signs proves that the first kept all it needs.
struct KeptKeyBatch {
    std::wstring thumbprint;
    const wchar_t* method;
    KeyAcquisition acquire;
    std::function<void()> removeStorage;
};

// What the batch did: the results after each Sign, and how often the
// acquisition step ran in all.
struct KeptKeyBatchResults {
    Results first;
    Results second;
    int acquisitions = 0;
};

// Selects, sets the method and KeepKey, signs the text, removes the key's
// storage and signs it again. Each Sign is expected to succeed without a
// box; the caller compares the results.
KeptKeyBatchResults SignAcrossRemoval(const KeptKeyBatch& batch, const std::wstring& xml);
