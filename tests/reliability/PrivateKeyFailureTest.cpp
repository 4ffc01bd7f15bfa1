// Certificates whose private key cannot be had, because its key container is
// missing or because its provider refuses access: the box carries the code
// that the platform itself gives, and the results of the last good signing
// stay readable, also after the failure repeats and after signing with a good
// key again.
#include "ControlTest.h"
#include "PrivateKeyError.h"
#include "SignOutcome.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PrivateKeyFailure : public SigningControlTest {};

TEST_F(PrivateKeyFailure, ShowsThePlatformsCodeAndKeepsResults)
{
    const struct {
        const char* name;
        const TestCertificate& (*certificate)();
    } cases[] = {
        {"missing key container", UnusableKeyCertificate},
        {"provider refuses access", RefusedKeyCertificate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DWORD code = PlatformErrorForKeyOf(c.certificate());
        ASSERT_NE(code, static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_NE(code, static_cast<DWORD>(ERROR_NOT_FOUND));
        const std::wstring message = AcquisitionMessageFor(code);

        ASSERT_TRUE(SelectCertificate(m_control.get(), Rsa2048Certificate()));
        ASSERT_TRUE(SignText(m_control.get(), L"<doc>good</doc>"));
        const SignResults good = ResultsOf(m_control.get());

        ASSERT_TRUE(SelectCertificate(m_control.get(), c.certificate()));
        for (int attempt = 0; attempt < 3; ++attempt) {
            SCOPED_TRACE(attempt);
            EXPECT_TRUE(RefusedWith(WatchedSign(m_control.get(), std::wstring(L"<doc>again</doc>")), good, message));
            EXPECT_EQ(V_BOOL(GetProperty(m_control.get(), L"IsCertificateSelected").result.get()), VARIANT_TRUE);
        }

        ASSERT_TRUE(SelectCertificate(m_control.get(), Rsa2048Certificate()));
        const SignOutcome recovered = WatchedSign(m_control.get(), std::wstring(L"<doc>good</doc>"));
        EXPECT_TRUE(KeptPromise(recovered, good));
        EXPECT_TRUE(recovered.result);
        EXPECT_EQ(recovered.after, good);
    }
}

// Keys that the platform does hand out, but whose signature would claim
// something false: an "RSA" signature made with another kind of key, or a
// certificate in KeyInfo whose key did not sign. Each fails the same way as
// a missing key: one box, FALSE, the earlier results and the selection kept.
TEST_F(PrivateKeyFailure, KeysThatCannotStandForTheirCertificateAreRefused)
{
    const std::wstring notRsa =
        L"Certificate's key is not an RSA key. Only RSA and elliptic-curve (P-256, P-384, P-521) certificates can "
        L"sign.";
    // With the default method, an elliptic-curve certificate is told which methods it signs with.
    const std::wstring ecWithDefault =
        L"The certificate's key is an elliptic-curve key (P-256), which cannot sign with the default signature "
        L"method rsa-sha1. Set SignatureMethod to ecdsa-sha256, ecdsa-sha384 or ecdsa-sha512.";
    const std::wstring mismatch = L"Certificate's private key does not match its public key.";
    const struct {
        const char* name;
        const TestCertificate& (*certificate)();
        const std::wstring& message;
    } cases[] = {
        {"DSA key in the DSS provider", DsaCertificate, notRsa},
        {"elliptic-curve certificate linked to an RSA key", EcdsaCertificate, ecWithDefault},
        {"RSA certificate linked to another RSA key", MismatchedKeyCertificate, mismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PlatformErrorForKeyOf(c.certificate()), static_cast<DWORD>(ERROR_SUCCESS));

        ASSERT_TRUE(SelectCertificate(m_control.get(), Rsa2048Certificate()));
        ASSERT_TRUE(SignText(m_control.get(), L"<doc>good</doc>"));
        const SignResults good = ResultsOf(m_control.get());

        ASSERT_TRUE(SelectCertificate(m_control.get(), c.certificate()));
        EXPECT_TRUE(RefusedWith(WatchedSign(m_control.get(), std::wstring(L"<doc>again</doc>")), good, c.message));
        EXPECT_EQ(V_BOOL(GetProperty(m_control.get(), L"IsCertificateSelected").result.get()), VARIANT_TRUE);

        ASSERT_TRUE(SelectCertificate(m_control.get(), Rsa2048Certificate()));
        const SignOutcome recovered = WatchedSign(m_control.get(), std::wstring(L"<doc>good</doc>"));
        EXPECT_TRUE(recovered.result);
        EXPECT_EQ(recovered.after, good);
    }
}

}  // namespace
