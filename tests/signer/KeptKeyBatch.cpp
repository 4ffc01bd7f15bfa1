/*
 * Signs one text twice with one signer that keeps its key, the key's storage being removed in
 * between, and gathers what each Sign left and how often the key was acquired.
 */
#include "KeptKeyBatch.h"

#include <gtest/gtest.h>

KeptKeyBatchResults SignAcrossRemoval(const KeptKeyBatch& batch, const std::wstring& xml)
{
    KeptKeyBatchResults results;
    CXmlSigner signer;
    EXPECT_TRUE(signer.SetSignatureMethod(batch.method));
    signer.SetKeepKey(true);
    EXPECT_TRUE(WatchedSelectByThumbprint(signer, batch.thumbprint).result);
    UniqueCertContext selected;
    signer.SetKeyAcquisition([&](PCCERT_CONTEXT certificate, DWORD& error) {
        ++results.acquisitions;
        // A reference of its own keeps the certificate usable after Sign, for the direct attempt
        // below.
        selected.reset(CertDuplicateCertificateContext(certificate));
        return batch.acquire(certificate, error);
    });

    const Watched first = WatchedSign(signer, xml);
    EXPECT_TRUE(first.result);
    EXPECT_TRUE(first.boxes.empty()) << Describe(first.boxes);
    results.first = ResultsOf(signer);

    batch.removeStorage();
    // The removal is real: the key cannot be acquired again.
    DWORD error = 0;
    // Goes round the signer's counting step, so this attempt does not add to acquisitions.
    EXPECT_FALSE(batch.acquire(selected.get(), error));
    EXPECT_NE(error, 0u);
    const Watched second = WatchedSign(signer, xml);
    EXPECT_TRUE(second.result);
    EXPECT_TRUE(second.boxes.empty()) << Describe(second.boxes);
    results.second = ResultsOf(signer);
    return results;
}
