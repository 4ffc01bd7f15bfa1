// A SHA-2 signature with a key that Microsoft's PROV_RSA_FULL provider keeps:
// the same key container opens in the AES provider, which makes SHA-2 hashes.
#include "HashProvider.h"
#include "SignerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The key's own handle, as the signer acquires it.
struct CertificateKey {
    UniqueCryptProv provider;
    DWORD keySpec = 0;
};

CertificateKey KeyOf(const TestCertificate& certificate)
{
    const UniqueCertContext inStore = FindTestCertificate(certificate);
    CertificateKey key;
    HCRYPTPROV provider = 0;
    EXPECT_TRUE(inStore &&
                CryptAcquireCertificatePrivateKey(inStore.get(), 0, nullptr, &provider, &key.keySpec, nullptr));
    key.provider.reset(provider);
    return key;
}

DWORD NumberParameter(HCRYPTPROV provider, DWORD parameter)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    EXPECT_TRUE(CryptGetProvParam(provider, parameter, reinterpret_cast<BYTE*>(&value), &size, 0));
    return value;
}

std::string TextParameter(HCRYPTPROV provider, DWORD parameter)
{
    char text[MAX_PATH] = {};
    DWORD size = sizeof text;
    EXPECT_TRUE(CryptGetProvParam(provider, parameter, reinterpret_cast<BYTE*>(text), &size, 0));
    return text;
}

std::vector<BYTE> PublicKey(HCRYPTPROV provider, DWORD keySpec)
{
    HCRYPTKEY key = 0;
    if (!CryptGetUserKey(provider, keySpec, &key))
        return {};
    DWORD size = 0;
    std::vector<BYTE> blob;
    if (CryptExportKey(key, 0, PUBLICKEYBLOB, 0, nullptr, &size)) {
        blob.resize(size);
        if (!CryptExportKey(key, 0, PUBLICKEYBLOB, 0, blob.data(), &size))
            blob.clear();
    }
    CryptDestroyKey(key);
    return blob;
}

TEST(HashProvider, KeyOfTheFullProviderOpensInTheAesProviderWithItsSha2)
{
    for (const TestCertificate& certificate : SigningCertificates()) {
        SCOPED_TRACE(certificate.bits);
        const CertificateKey key = KeyOf(certificate);
        ASSERT_TRUE(key.provider);
        ASSERT_EQ(NumberParameter(key.provider.get(), PP_PROVTYPE), static_cast<DWORD>(PROV_RSA_FULL));

        const UniqueCryptProv aes = OpenKeyInAesProvider(key.provider.get());
        ASSERT_TRUE(aes);
        // (Wine's providers all answer PROV_RSA_FULL for their type; the name tells them apart.)
        EXPECT_EQ(TextParameter(aes.get(), PP_NAME), MS_ENH_RSA_AES_PROV_A);
        EXPECT_EQ(TextParameter(aes.get(), PP_CONTAINER), TextParameter(key.provider.get(), PP_CONTAINER));
        const std::vector<BYTE> publicKey = PublicKey(key.provider.get(), key.keySpec);
        ASSERT_FALSE(publicKey.empty());
        EXPECT_EQ(PublicKey(aes.get(), key.keySpec), publicKey);
        // The key's own provider has no SHA-2, and says so: that is why the key moves.
        DWORD ownError = 0;
        EXPECT_FALSE(ProviderHashes(key.provider.get(), CALG_SHA_256, ownError));
        EXPECT_EQ(ownError, static_cast<DWORD>(NTE_BAD_ALGID));
        for (const ALG_ID hash : {CALG_SHA1, CALG_SHA_256, CALG_SHA_512}) {
            DWORD error = 0;
            EXPECT_TRUE(ProviderHashes(aes.get(), hash, error)) << std::hex << hash << ": " << error;
        }
    }
}

// Only a key of one of Microsoft's PROV_RSA_FULL providers is moved: a handle
// of another type is left alone.
TEST(HashProvider, OtherProvidersAreLeftAlone)
{
    HCRYPTPROV aes = 0;
    ASSERT_TRUE(CryptAcquireContextW(&aes, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT));
    const UniqueCryptProv owned(aes);
    EXPECT_FALSE(OpenKeyInAesProvider(owned.get()));
}

}  // namespace
