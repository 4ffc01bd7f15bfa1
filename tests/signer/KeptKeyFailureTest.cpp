// A kept key whose handle stops working (the smart card pulled out and put
// back) is acquired once more and signs; when that fails too (the card still
// out), the usual box. Counted at the acquisition step, over the platform's
// own acquisition of the test card's key.
#include "CardReader.h"
#include "SignerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr wchar_t kNotAcquired[] = L"Can't acquire private key from certificate. Error code: 0x";

TEST(KeptKey, FailingHandleIsAcquiredOnceMore)
{
    const CardReader reader;
    int acquisitions = 0;
    CXmlSigner signer;
    signer.SetKeyAcquisition([&acquisitions](PCCERT_CONTEXT certificate, DWORD& error) {
        ++acquisitions;
        return AcquireKeyOfCertificate(certificate, error);
    });
    signer.SetKeepKey(true);
    Select(signer, CardCertificate());
    const std::wstring xml = L"<batch><invoice>1</invoice></batch>";
    ASSERT_TRUE(WatchedSign(signer, xml).result);
    ASSERT_TRUE(WatchedSign(signer, xml).result);
    EXPECT_EQ(acquisitions, 1);
    const Results signedOnce = ResultsOf(signer);

    reader.PullOut();
    reader.PutBack();
    const Watched afterReinsertion = WatchedSign(signer, xml);
    EXPECT_TRUE(afterReinsertion.result);
    EXPECT_TRUE(afterReinsertion.boxes.empty()) << Describe(afterReinsertion.boxes);
    EXPECT_EQ(acquisitions, 2);
    EXPECT_EQ(ResultsOf(signer), signedOnce);
    ASSERT_TRUE(WatchedSign(signer, xml).result);
    EXPECT_EQ(acquisitions, 2);

    reader.PullOut();
    const Watched cardOut = WatchedSign(signer, L"<batch><invoice>2</invoice></batch>");
    EXPECT_FALSE(cardOut.result);
    ASSERT_EQ(cardOut.boxes.size(), 1u) << Describe(cardOut.boxes);
    EXPECT_EQ(cardOut.boxes[0].text.rfind(kNotAcquired, 0), 0u);
    EXPECT_EQ(acquisitions, 3);
    EXPECT_EQ(ResultsOf(signer), signedOnce);

    reader.PutBack();
    ASSERT_TRUE(WatchedSign(signer, xml).result);
    EXPECT_EQ(acquisitions, 4);
}

// Without KeepKey every Sign acquires, so a card put back simply signs; a
// card that is out fails the Sign that needs it, with one box.
TEST(KeptKey, WithoutKeepKeyACardPutBackSigns)
{
    const CardReader reader;
    CXmlSigner signer;
    Select(signer, CardCertificate());
    ASSERT_TRUE(WatchedSign(signer, L"<r/>").result);
    reader.PullOut();
    const Watched cardOut = WatchedSign(signer, L"<r/>");
    EXPECT_FALSE(cardOut.result);
    ASSERT_EQ(cardOut.boxes.size(), 1u) << Describe(cardOut.boxes);
    EXPECT_EQ(cardOut.boxes[0].text.rfind(kNotAcquired, 0), 0u);
    reader.PutBack();
    const Watched back = WatchedSign(signer, L"<r/>");
    EXPECT_TRUE(back.result);
    EXPECT_TRUE(back.boxes.empty()) << Describe(back.boxes);
}

}  // namespace
