// KeepKey, counted at the acquisition step: false (the default) acquires the
// key for every Sign; true keeps the key that the first Sign after a
// selection acquired, until another selection or until it is set false.
#include "CngKeySource.h"
#include "CngTestKeys.h"
#include "SignerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Step {
    enum Kind { Sign, Select, KeepOn, KeepOff } kind;
    int acquisitionsAfter;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

TEST(KeepKey, AcquisitionsCountedAtTheAcquisitionStep)
{
    const Case cases[] = {
        {"false by default: every Sign acquires", {{Step::Sign, 1}, {Step::Sign, 2}, {Step::Sign, 3}}},
        {"true: two Signs after one selection acquire once",
         {{Step::KeepOn, 0}, {Step::Sign, 1}, {Step::Sign, 1}, {Step::Sign, 1}}},
        {"a new selection acquires again",
         {{Step::KeepOn, 0}, {Step::Sign, 1}, {Step::Sign, 1}, {Step::Select, 1}, {Step::Sign, 2}, {Step::Sign, 2}}},
        {"set false gives the key up",
         {{Step::KeepOn, 0},
          {Step::Sign, 1},
          {Step::KeepOff, 1},
          {Step::Sign, 2},
          {Step::Sign, 3},
          {Step::KeepOn, 3},
          {Step::Sign, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CngKeySource source(Rsa2048Certificate().name + L".key.blob");
        CXmlSigner signer;
        signer.SetKeyAcquisition(AcquiringFrom(source));
        EXPECT_FALSE(signer.GetKeepKey());
        Select(signer, Rsa2048Certificate());
        Results first;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            switch (c.steps[i].kind) {
            case Step::Sign: {
                const Watched call = WatchedSign(signer, L"<batch><invoice>12.50</invoice></batch>");
                ASSERT_TRUE(call.result);
                EXPECT_TRUE(call.boxes.empty()) << Describe(call.boxes);
                // A kept key signs what a fresh one signs.
                if (first == Results{})
                    first = ResultsOf(signer);
                EXPECT_EQ(ResultsOf(signer), first);
                break;
            }
            case Step::Select:
                Select(signer, Rsa2048Certificate());
                break;
            case Step::KeepOn:
                signer.SetKeepKey(true);
                EXPECT_TRUE(signer.GetKeepKey());
                break;
            case Step::KeepOff:
                signer.SetKeepKey(false);
                EXPECT_FALSE(signer.GetKeepKey());
                break;
            }
            EXPECT_EQ(source.acquisitions, c.steps[i].acquisitionsAfter);
        }
    }
}

// A selection that fails gives the kept key up too: the next Sign of a good
// selection acquires again. A key that fails its check is never kept.
TEST(KeepKey, OnlyTheSelectedCertificatesCheckedKeyIsKept)
{
    CngKeySource wrong(L"other.key.blob");
    CXmlSigner signer;
    signer.SetKeepKey(true);
    signer.SetKeyAcquisition(AcquiringFrom(wrong));
    Select(signer, Rsa2048Certificate());
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_FALSE(WatchedSign(signer, L"<r/>").result);
        EXPECT_EQ(wrong.acquisitions, attempt);
    }

    CngKeySource right(Rsa2048Certificate().name + L".key.blob");
    signer.SetKeyAcquisition(AcquiringFrom(right));
    ASSERT_TRUE(WatchedSign(signer, L"<r/>").result);
    EXPECT_FALSE(WatchedSelectByThumbprint(signer, L"00").result);
    Select(signer, Rsa2048Certificate());
    ASSERT_TRUE(WatchedSign(signer, L"<r/>").result);
    EXPECT_EQ(right.acquisitions, 2);
}

// A fresh key that does not sign (here a CNG key of the certificate's public
// part alone) fails its Sign with one box; the next Sign signs with a key
// acquired anew, and that one is kept.
TEST(KeepKey, KeyThatDidNotSignGivesOneBoxAndTheNextSignAcquiresAnew)
{
    int acquisitions = 0;
    CXmlSigner signer;
    signer.SetKeepKey(true);
    signer.SetKeyAcquisition([&acquisitions](PCCERT_CONTEXT certificate, DWORD&) {
        const std::wstring file = Rsa2048Certificate().name + L".key.blob";
        UniqueNCryptHandle key = ++acquisitions == 1 ? ImportCngPublicKey(file) : ImportCngKey(file);
        return SigningKeyHandle(key.release(), CERT_NCRYPT_KEY_SPEC, true, certificate);
    });
    Select(signer, Rsa2048Certificate());
    const Watched refused = WatchedSign(signer, L"<r/>");
    EXPECT_FALSE(refused.result);
    ASSERT_EQ(refused.boxes.size(), 1u) << Describe(refused.boxes);
    EXPECT_EQ(refused.boxes[0].text.rfind(L"Can't sign with certificate's private key. Error code: 0x", 0), 0u);
    EXPECT_EQ(acquisitions, 1);
    for (int sign = 0; sign < 2; ++sign) {
        const Watched signedNow = WatchedSign(signer, L"<r/>");
        EXPECT_TRUE(signedNow.result);
        EXPECT_TRUE(signedNow.boxes.empty()) << Describe(signedNow.boxes);
        EXPECT_EQ(acquisitions, 2);
    }
}

}  // namespace
