#pragma once
#include <windows.h>
#include <bcrypt.h>

#include "BCryptOwners.h"
#include "EcCurve.h"
#include "RsaPublicNumbers.h"

#include <xsec/enc/XSECCryptoKeyEC.hpp>
#include <xsec/enc/XSECCryptoKeyRSA.hpp>

#include <memory>
#include <string>
#include <string_view>

// A public key imported into CNG, with the provider that it came from. A key
// object and its clones share it: verifying changes neither.
struct BCryptPublicKeyHandles {
    UniqueBCryptAlgorithm algorithm;
    // After its provider: the key is destroyed first.
    UniqueBCryptKey key;
};
using SharedBCryptPublicKey = std::shared_ptr<const BCryptPublicKeyHandles>;

// The platform's key, or none and the platform's status.
struct ImportedPublicKey {
    SharedBCryptPublicKey handles;
    NTSTATUS status = 0;
};
// What the platform refuses to verify, with its status: "the platform cannot
// verify P-521 signatures (status 0xC0000002)".
std::wstring PlatformCannotVerify(std::wstring_view what, NTSTATUS status);

// An RSA public key from its numbers (big-endian, the modulus without
// leading zero bytes).
ImportedPublicKey ImportRsaPublicKey(const RsaPublicNumbers& numbers);
// An ECDSA public key from X and Y, each at the curve's size.
ImportedPublicKey ImportEcPublicKey(const EcCurve& curve, const BYTE* coordinates);

// xml-security-c's RSA public key over a CNG key: it verifies PKCS #1 v1.5
// signatures with BCryptVerifySignature and does nothing else. A digest
// that the platform cannot verify with throws, naming the platform's status.
class CBCryptRsaPublicKey : public XSECCryptoKeyRSA {
public:
    // The modulus' length in bytes is that of a signature.
    CBCryptRsaPublicKey(SharedBCryptPublicKey key, unsigned int lengthBytes) noexcept;

    KeyType getKeyType() const override { return KEY_RSA_PUBLIC; }
    const XMLCh* getProviderName() const override;
    XSECCryptoKey* clone() const override;
    unsigned int getLength() const override { return m_lengthBytes; }

    bool verifySHA1PKCS1Base64Signature(const unsigned char* hashBuf, unsigned int hashLen,
                                        const char* base64Signature, unsigned int sigLen,
                                        XSECCryptoHash::HashType type) const override;
    unsigned int signSHA1PKCS1Base64Signature(unsigned char* hashBuf, unsigned int hashLen, char* base64SignatureBuf,
                                              unsigned int base64SignatureBufLen,
                                              XSECCryptoHash::HashType type) const override;
    unsigned int privateDecrypt(const unsigned char* inBuf, unsigned char* plainBuf, unsigned int inLength,
                                unsigned int maxOutLength, PaddingType padding, const XMLCh* hashURI,
                                const XMLCh* mgfURI, unsigned char* params, unsigned int paramsLen) const override;
    unsigned int publicEncrypt(const unsigned char* inBuf, unsigned char* cipherBuf, unsigned int inLength,
                               unsigned int maxOutLength, PaddingType padding, const XMLCh* hashURI,
                               const XMLCh* mgfURI, unsigned char* params, unsigned int paramsLen) const override;
    // The numbers are the key's from its construction on.
    void loadPublicModulusBase64BigNums(const char* b64, unsigned int len) override;
    void loadPublicExponentBase64BigNums(const char* b64, unsigned int len) override;

private:
    SharedBCryptPublicKey m_key;
    unsigned int m_lengthBytes;
};

// xml-security-c's elliptic-curve public key over a CNG key: it verifies
// ECDSA's raw r || s, each half at the curve's size, with
// BCryptVerifySignature, and does nothing else.
class CBCryptEcPublicKey : public XSECCryptoKeyEC {
public:
    CBCryptEcPublicKey(SharedBCryptPublicKey key, const EcCurve& curve) noexcept;

    KeyType getKeyType() const override { return KEY_EC_PUBLIC; }
    const XMLCh* getProviderName() const override;
    XSECCryptoKey* clone() const override;

    bool verifyBase64SignatureDSA(unsigned char* hashBuf, unsigned int hashLen, char* base64Signature,
                                  unsigned int sigLen) const override;
    unsigned int signBase64SignatureDSA(unsigned char* hashBuf, unsigned int hashLen, char* base64SignatureBuf,
                                        unsigned int base64SignatureBufLen) const override;
    // The point is the key's from its construction on.
    void loadPublicKeyBase64(const char* curveName, const char* b64, unsigned int len) override;

private:
    SharedBCryptPublicKey m_key;
    const EcCurve& m_curve;
};
