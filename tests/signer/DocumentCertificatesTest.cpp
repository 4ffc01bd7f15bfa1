/*
 * Checks the store that gathers a document's certificates: it starts empty, keeps one entry for a
 * certificate added twice, and takes in nothing when the bytes do not decode. Each test counts the
 * store's entries at the end, so a wrong addition shows even where the returned context looks
 * right.
 */
#include "DocumentCertificates.h"
#include "TestCertificates.h"

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int CountIn(HCERTSTORE store)
{
    int count = 0;
    // Starting from an empty owner makes the first step yield the store's first certificate.
    UniqueCertContext current;
    while (current.MoveToNextIn(store))
        ++count;
    return count;
}

TEST(DocumentCertificates, HoldEachCertificateOnce)
{
    const UniqueCertStore store = OpenDocumentCertificateStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(CountIn(store.get()), 0);
    const std::string der = ReadTestCertificateFile(L"chainca.cert.der");
    const auto* bytes = reinterpret_cast<const BYTE*>(der.data());
    const auto size = static_cast<DWORD>(der.size());
    const UniqueCertContext first = AddEncodedCertificate(store.get(), bytes, size);
    ASSERT_TRUE(first);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.get()->pbCertEncoded), first.get()->cbCertEncoded), der);
    // The second addition must still hand back a context, not an empty owner, though the store
    // does not grow.
    const UniqueCertContext again = AddEncodedCertificate(store.get(), bytes, size);
    ASSERT_TRUE(again);
    EXPECT_TRUE(CertCompareCertificate(X509_ASN_ENCODING, first.get()->pCertInfo, again.get()->pCertInfo));
    const std::string other = ReadTestCertificateFile(L"chainroot.cert.der");
    EXPECT_TRUE(AddEncodedCertificate(store.get(), reinterpret_cast<const BYTE*>(other.data()),
                                      static_cast<DWORD>(other.size())));
    // Three additions of two distinct certificates leave two entries.
    EXPECT_EQ(CountIn(store.get()), 2);
}

TEST(DocumentCertificates, RefuseBytesThatAreNoCertificate)
{
    const UniqueCertStore store = OpenDocumentCertificateStore();
    std::string der = ReadTestCertificateFile(L"chainca.cert.der");
    // The five bytes are well-formed DER, a SEQUENCE holding the INTEGER 1, but no certificate.
    const std::vector<std::string> refused = {
        "", std::string("\x30\x03\x02\x01\x01", 5), der.substr(0, der.size() / 2),  // cut short
    };
    for (const std::string& bytes : refused)
        EXPECT_FALSE(AddEncodedCertificate(store.get(), reinterpret_cast<const BYTE*>(bytes.data()),
                                           static_cast<DWORD>(bytes.size())))
            << bytes.size();
    EXPECT_EQ(CountIn(store.get()), 0);
}

}  // namespace
