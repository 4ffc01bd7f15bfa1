// KeepKey, counted at the acquisition step: false (the default) acquires the
// key for every Sign; true keeps the key that the first Sign after a
// selection acquired, until another selection or until it is set false. In
// every RSA method, for a CryptoAPI key in a container of Microsoft's
// provider (which signs SHA-2 through the container opened in the AES
// provider) and for a CNG key.
#include "CngKeySource.h"
#include "CngTestKeys.h"
#include "ContainerKeySource.h"
#include "KeptKeyBatch.h"
#include "SignerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t* const kRsaMethods[] = {L"rsa-sha1", L"rsa-sha256", L"rsa-sha512"};

// A key that KeepKey may hold, behind a counted acquisition step, and whose
// storage can be taken away.
class KeyUnderTest {
public:
    virtual ~KeyUnderTest() = default;
    virtual KeyAcquisition Acquisition() = 0;
    virtual int Acquisitions() const = 0;
    virtual void RemoveStorage() = 0;
};

class CryptoApiKey : public KeyUnderTest {
public:
    KeyAcquisition Acquisition() override { return m_source.Acquisition(); }
    int Acquisitions() const override { return m_source.Acquisitions(); }
    void RemoveStorage() override { m_source.RemoveContainer(); }

private:
    ContainerKeySource m_source{Rsa2048Certificate()};
};

class CngKey : public KeyUnderTest {
public:
    KeyAcquisition Acquisition() override { return AcquiringFrom(m_source); }
    int Acquisitions() const override { return m_source.acquisitions; }
    void RemoveStorage() override { m_source.removed = true; }

private:
    CngKeySource m_source{Rsa2048Certificate().name + L".key.blob"};
};

struct KeyKind {
    const char* name;
    std::unique_ptr<KeyUnderTest> (*make)();
};
const KeyKind kKeyKinds[] = {
    {"CryptoAPI key", [] { return std::unique_ptr<KeyUnderTest>(std::make_unique<CryptoApiKey>()); }},
    {"CNG key", [] { return std::unique_ptr<KeyUnderTest>(std::make_unique<CngKey>()); }},
};

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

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
    for (const KeyKind& kind : kKeyKinds) {
        for (const wchar_t* method : kRsaMethods) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(kind.name) + ", " + Narrow(method) + ": " + c.name);
                const std::unique_ptr<KeyUnderTest> key = kind.make();
                CXmlSigner signer;
                signer.SetKeyAcquisition(key->Acquisition());
                ASSERT_TRUE(signer.SetSignatureMethod(method));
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
                    EXPECT_EQ(key->Acquisitions(), c.steps[i].acquisitionsAfter);
                }
            }
        }
    }
}

// The kept key holds all that it needs to sign in its method: with its
// storage gone after the first Sign (the container deleted, the CNG key no
// longer to be had), the second Sign opens nothing of it again and signs the
// same bytes (PKCS #1 v1.5 is deterministic).
TEST(KeepKey, KeptKeySignsAgainAfterItsStorageIsGone)
{
    for (const KeyKind& kind : kKeyKinds) {
        for (const wchar_t* method : kRsaMethods) {
            SCOPED_TRACE(std::string(kind.name) + ", " + Narrow(method));
            const std::unique_ptr<KeyUnderTest> key = kind.make();
            const KeptKeyBatchResults batch = SignAcrossRemoval({Rsa2048Certificate().thumbprint, method,
                                                                 key->Acquisition(), [&key] { key->RemoveStorage(); }},
                                                                L"<batch><invoice>12.50</invoice></batch>");
            EXPECT_EQ(batch.acquisitions, 1);
            EXPECT_FALSE(batch.first.signature.empty());
            EXPECT_EQ(batch.second, batch.first);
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
