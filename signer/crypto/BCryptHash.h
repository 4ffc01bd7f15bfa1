#pragma once
#include <windows.h>
#include <bcrypt.h>

#include "BCryptOwners.h"

#include <xsec/enc/XSECCryptoHash.hpp>

// A digest for xml-security-c made by CNG, for the hashes that the library's
// CryptoAPI provider cannot make (SHA-384). Throws the library's crypto
// exception when CNG refuses a step.
class CBCryptHash : public XSECCryptoHash {
public:
    explicit CBCryptHash(HashType type);
    CBCryptHash(const CBCryptHash&) = delete;
    CBCryptHash& operator=(const CBCryptHash&) = delete;

    // Whether CNG makes this kind of hash here.
    static bool Makes(HashType type) noexcept;

    void reset() override;
    void hash(unsigned char* data, unsigned int length) override;
    unsigned int finish(unsigned char* hash, unsigned int maxLength) override;
    HashType getHashType() const override { return m_type; }
    void setKey(const XSECCryptoKey* key) override;

private:
    // reset()'s work, which the constructor does too without a virtual call.
    void StartHash();

    HashType m_type;
    // After its provider: the hash is destroyed before the provider it came from.
    UniqueBCryptAlgorithm m_algorithm;
    UniqueBCryptHash m_hash;
    DWORD m_length = 0;
};
