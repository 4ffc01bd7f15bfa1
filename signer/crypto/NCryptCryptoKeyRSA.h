#pragma once
#include <windows.h>
#include <ncrypt.h>

#include <xsec/enc/XSECCryptoKeyRSA.hpp>

// The XML-security library's RSA private key over a CNG key: it signs a
// digest with NCryptSignHash (PKCS #1 v1.5, SHA-1, SHA-256 or SHA-512). The
// handle belongs to whoever acquired it and outlives the signature; this
// object only uses it. Signing is all that it does: the signer never asks a
// private key to verify, encrypt, decrypt or load numbers.
class NCryptCryptoKeyRSA : public XSECCryptoKeyRSA {
public:
    // The key's length in bytes is that of its signatures.
    NCryptCryptoKeyRSA(NCRYPT_KEY_HANDLE key, unsigned int lengthBytes) noexcept;

    KeyType getKeyType() const override { return KEY_RSA_PRIVATE; }
    const XMLCh* getProviderName() const override;
    XSECCryptoKey* clone() const override;

    // Throws PrivateKeyFailure with the provider's status when the key does not sign.
    unsigned int signSHA1PKCS1Base64Signature(unsigned char* hashBuf, unsigned int hashLen, char* base64SignatureBuf,
                                              unsigned int base64SignatureBufLen,
                                              XSECCryptoHash::HashType type) const override;
    unsigned int getLength() const override { return m_lengthBytes; }

    bool verifySHA1PKCS1Base64Signature(const unsigned char* hashBuf, unsigned int hashLen,
                                        const char* base64Signature, unsigned int sigLen,
                                        XSECCryptoHash::HashType type) const override;
    unsigned int privateDecrypt(const unsigned char* inBuf, unsigned char* plainBuf, unsigned int inLength,
                                unsigned int maxOutLength, PaddingType padding, const XMLCh* hashURI,
                                const XMLCh* mgfURI, unsigned char* params, unsigned int paramsLen) const override;
    unsigned int publicEncrypt(const unsigned char* inBuf, unsigned char* cipherBuf, unsigned int inLength,
                               unsigned int maxOutLength, PaddingType padding, const XMLCh* hashURI,
                               const XMLCh* mgfURI, unsigned char* params, unsigned int paramsLen) const override;
    void loadPublicModulusBase64BigNums(const char* b64, unsigned int len) override;
    void loadPublicExponentBase64BigNums(const char* b64, unsigned int len) override;

private:
    NCRYPT_KEY_HANDLE m_key;
    unsigned int m_lengthBytes;
};
