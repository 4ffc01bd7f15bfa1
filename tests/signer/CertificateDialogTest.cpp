// Selection through the system's certificate dialog, driven as a user would.
#include "CertificateDialog.h"
#include "SignerTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(CertificateDialog, ChosenCertificateIsHeld)
{
    const TestCertificate& wanted = Rsa2048Certificate();
    CXmlSigner signer;
    {
        // Must exist before SelectCertificate is called, since the dialog has to be answered while
        // that call runs.
        BoxWatcher watcher(ChooseCertificate(wanted.subject));
        EXPECT_TRUE(signer.SelectCertificate());
        EXPECT_EQ(watcher.HandledDialogs(), 1);
        EXPECT_TRUE(watcher.Boxes().empty());
    }
    ASSERT_TRUE(signer.IsCertificateSelected());
    ASSERT_TRUE(WatchedSign(signer, L"<r/>").result);
    // Compares the certificate written into the signature with the wanted one, so holding a
    // different certificate fails here.
    EXPECT_EQ(Base64Decode(ElementText(signer.GetSignature().str(), L"X509Certificate")), CertificateDer(wanted));
}

TEST(CertificateDialog, CancelGivesUpTheEarlierCertificate)
{
    CXmlSigner signer;
    // Gives the cancel something to drop; without it the last expectation would not show that an
    // earlier choice is lost.
    Select(signer, Rsa1024Certificate());
    BoxWatcher watcher(CancelCertificateDialog());
    EXPECT_FALSE(signer.SelectCertificate());
    EXPECT_EQ(watcher.HandledDialogs(), 1);
    EXPECT_TRUE(watcher.Boxes().empty());
    EXPECT_FALSE(signer.IsCertificateSelected());
}

}  // namespace
