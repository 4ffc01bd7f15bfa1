// Installs the test certificates into the prefix's "MY" store and checks
// that each one is there in the state that the tests rely on.
#include "TestCertificateStore.h"

#include <wincrypt.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<BYTE> Thumbprint(PCCERT_CONTEXT certificate)
{
    DWORD size = 20;
    std::vector<BYTE> hash(size);
    CertGetCertificateContextProperty(certificate, CERT_HASH_PROP_ID, hash.data(), &size);
    return hash;
}

std::wstring Hex(const std::vector<BYTE>& bytes)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring text;
    for (BYTE b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

UniqueCertContext Find(HCERTSTORE store, const TestCertificate& wanted)
{
    UniqueCertContext current;
    while (current.MoveToNextIn(store))
        if (Hex(Thumbprint(current.get())) == wanted.thumbprint)
            return current;
    return UniqueCertContext();
}

struct AcquiredKey {
    bool acquired = false;
    DWORD error = 0;
    DWORD bits = 0;
};

AcquiredKey AcquireKey(PCCERT_CONTEXT certificate)
{
    const CertificateKey platform = AcquireCertificateKey(certificate);
    AcquiredKey result;
    result.acquired = platform.acquired;
    if (!result.acquired) {
        result.error = platform.error;
        return result;
    }
    HCRYPTKEY key = 0;
    if (CryptGetUserKey(platform.provider, platform.keySpec, &key)) {
        DWORD size = sizeof(result.bits);
        CryptGetKeyParam(key, KP_KEYLEN, reinterpret_cast<BYTE*>(&result.bits), &size, 0);
        CryptDestroyKey(key);
    }
    return result;
}

TEST(TestCertificates, InstallLeavesEachCertificateInItsExpectedState)
{
    ASSERT_NO_THROW(InstallTestCertificates());
    // A second run finds everything in place.
    ASSERT_NO_THROW(InstallTestCertificates());

    UniqueCertStore my(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"MY"));
    ASSERT_TRUE(my);
    for (const TestCertificate& certificate : SigningCertificates()) {
        SCOPED_TRACE(certificate.subject);
        UniqueCertContext found = Find(my.get(), certificate);
        ASSERT_TRUE(found);
        const AcquiredKey key = AcquireKey(found.get());
        EXPECT_TRUE(key.acquired) << std::hex << key.error;
        EXPECT_EQ(key.bits, static_cast<DWORD>(certificate.bits));
    }

    UniqueCertContext unusable = Find(my.get(), UnusableKeyCertificate());
    ASSERT_TRUE(unusable);
    const AcquiredKey key = AcquireKey(unusable.get());
    EXPECT_FALSE(key.acquired);
    // Windows reports the missing container (NTE_BAD_KEYSET); Wine reports a
    // missing key property instead.
    EXPECT_TRUE(key.error == static_cast<DWORD>(NTE_BAD_KEYSET) ||
                key.error == static_cast<DWORD>(CRYPT_E_NO_KEY_PROPERTY))
        << std::hex << key.error;

    // The refused key's provider answers its key container with "Access
    // denied". Windows passes that on from the certificate; Wine reports the
    // missing key property for any failure to acquire the key.
    UniqueCertContext refused = Find(my.get(), RefusedKeyCertificate());
    ASSERT_TRUE(refused);
    std::vector<BYTE> info(4096);
    DWORD size = static_cast<DWORD>(info.size());
    ASSERT_TRUE(CertGetCertificateContextProperty(refused.get(), CERT_KEY_PROV_INFO_PROP_ID, info.data(), &size));
    const auto* where = reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(info.data());
    EXPECT_STREQ(where->pwszProvName, kRefusingProvider);
    HCRYPTPROV provider = 0;
    EXPECT_FALSE(CryptAcquireContextW(&provider, where->pwszContainerName, where->pwszProvName, where->dwProvType, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NTE_PERM));
    const AcquiredKey refusal = AcquireKey(refused.get());
    EXPECT_FALSE(refusal.acquired);
    EXPECT_TRUE(refusal.error == static_cast<DWORD>(NTE_PERM) ||
                refusal.error == static_cast<DWORD>(CRYPT_E_NO_KEY_PROPERTY))
        << std::hex << refusal.error;
}

}  // namespace
