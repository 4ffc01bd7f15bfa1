/*
 * Computes a digest through Windows CNG behind the XSECCryptoHash interface. The constructor opens
 * the algorithm, reads its digest length and starts a hash; data then goes through hash, and
 * finish closes the computation. After finish, reset must come before more data. Failures from CNG
 * are thrown as XSECCryptoException.
 */
#include "BCryptHash.h"

#include <xsec/enc/XSECCryptoException.hpp>

#include <algorithm>
#include <vector>

namespace {

const wchar_t* AlgorithmOf(XSECCryptoHash::HashType type) noexcept
{
    switch (type) {
    case XSECCryptoHash::HASH_SHA384:
        return BCRYPT_SHA384_ALGORITHM;
    default:
        return nullptr;
    }
}

void Check(NTSTATUS status, const char* what)
{
    // NTSTATUS is negative for warnings and errors; zero and above count as success.
    if (status < 0)
        throw XSECCryptoException(XSECCryptoException::MDError, what);
}

}  // namespace

// Lets a caller ask first, since the constructor throws for a type without an algorithm.
bool CBCryptHash::Makes(HashType type) noexcept
{
    return AlgorithmOf(type) != nullptr;
}

CBCryptHash::CBCryptHash(HashType type) : m_type(type)
{
    const wchar_t* algorithm = AlgorithmOf(type);
    if (!algorithm)
        throw XSECCryptoException(XSECCryptoException::MDError, "BCrypt:Hash - unknown algorithm");
    Check(BCryptOpenAlgorithmProvider(m_algorithm.put(), algorithm, nullptr, 0), "BCrypt:Hash - no such algorithm");
    DWORD written = 0;
    Check(BCryptGetProperty(m_algorithm.get(), BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&m_length),
                            sizeof(m_length), &written, 0),
          "BCrypt:Hash - no hash length");
    StartHash();
}

void CBCryptHash::StartHash()
{
    // Made without the reusable flag, a hash object is spent once finished, so each start creates
    // a new one.
    Check(BCryptCreateHash(m_algorithm.get(), m_hash.put(), nullptr, 0, nullptr, 0, 0),
          "BCrypt:Hash - cannot make a hash");
}

void CBCryptHash::reset()
{
    StartHash();
}

void CBCryptHash::hash(unsigned char* data, unsigned int length)
{
    Check(BCryptHashData(m_hash.get(), data, length, 0), "BCrypt:Hash - cannot hash");
}

unsigned int CBCryptHash::finish(unsigned char* hash, unsigned int maxLength)
{
    // CNG wants an output buffer of exactly the digest's length, so a shorter request is cut from
    // a full copy: 20 of SHA-384's 48 bytes are the first 20.
    std::vector<UCHAR> digest(m_length);
    Check(BCryptFinishHash(m_hash.get(), digest.data(), m_length, 0), "BCrypt:Hash - cannot finish");
    const unsigned int copied = maxLength < m_length ? maxLength : m_length;
    std::copy_n(digest.data(), copied, hash);
    return copied;
}

void CBCryptHash::setKey(const XSECCryptoKey*)
{
    throw XSECCryptoException(XSECCryptoException::MDError, "BCrypt:Hash - a digest takes no key");
}
