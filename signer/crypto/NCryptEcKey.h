#pragma once
#include <windows.h>
#include <ncrypt.h>

#include "EcCurve.h"

#include <xsec/enc/XSECCryptoKeyEC.hpp>

// xml-security-c's elliptic-curve key over a CNG key handle, for ECDSA
// signatures. The library hands it the digest of the canonical SignedInfo;
// the key signs that digest with NCryptSignHash and writes the raw r || s of
// XML-DSig 1.1, each half at the curve's size, in base64. The handle stays
// its owner's (the signer's): the key and its clones only use it.
class CNCryptEcKey : public XSECCryptoKeyEC {
public:
    CNCryptEcKey(NCRYPT_KEY_HANDLE key, const EcCurve& curve) noexcept : m_key(key), m_curve(curve) {}

    KeyType getKeyType() const override { return KEY_EC_PAIR; }
    const XMLCh* getProviderName() const override;
    XSECCryptoKey* clone() const override;

    bool verifyBase64SignatureDSA(unsigned char* hashBuf, unsigned int hashLen, char* base64Signature,
                                  unsigned int sigLen) const override;
    unsigned int signBase64SignatureDSA(unsigned char* hashBuf, unsigned int hashLen, char* base64SignatureBuf,
                                        unsigned int base64SignatureBufLen) const override;
    // A key over a private key handle takes no other public key.
    void loadPublicKeyBase64(const char* curveName, const char* b64, unsigned int len) override;

private:
    NCRYPT_KEY_HANDLE m_key;
    const EcCurve& m_curve;
};
