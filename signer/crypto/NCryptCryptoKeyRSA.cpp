/*
 * Signs a digest with an RSA key that CNG holds and writes the signature as base64 into the
 * library's buffer. Signing maps the digest type to CNG's name, asks for the signature's size,
 * signs and then encodes. A status from the key leaves as PrivateKeyFailure, while an unsupported
 * digest or operation throws the library's own exception. The object holds a bare handle and never
 * closes it.
 */
#include "NCryptCryptoKeyRSA.h"

#include "PrivateKeyFailure.h"

#include <bcrypt.h>

#include <xsec/enc/XSCrypt/XSCryptCryptoBase64.hpp>
#include <xsec/enc/XSECCryptoException.hpp>

#include <vector>

namespace {

// Null for the types that are not signed here, SHA-224 and SHA-384 among them; the signing method
// tests for it before it uses the key.
const wchar_t* HashAlgorithm(XSECCryptoHash::HashType type)
{
    switch (type) {
    case XSECCryptoHash::HASH_SHA1:
        return BCRYPT_SHA1_ALGORITHM;
    case XSECCryptoHash::HASH_SHA256:
        return BCRYPT_SHA256_ALGORITHM;
    case XSECCryptoHash::HASH_SHA512:
        return BCRYPT_SHA512_ALGORITHM;
    default:
        return nullptr;
    }
}

[[noreturn]] void NotAPrivateKeyOperation()
{
    throw XSECCryptoException(XSECCryptoException::RSAError, "NCrypt:RSA - only signing is done with this key");
}

}  // namespace

NCryptCryptoKeyRSA::NCryptCryptoKeyRSA(NCRYPT_KEY_HANDLE key, unsigned int lengthBytes) noexcept
    : m_key(key), m_lengthBytes(lengthBytes)
{
}

const XMLCh* NCryptCryptoKeyRSA::getProviderName() const
{
    return u"NCrypt";
}

// Copies the handle's value and takes no reference, so the handle must stay open until the
// original and its clones are done with it.
XSECCryptoKey* NCryptCryptoKeyRSA::clone() const
{
    return new NCryptCryptoKeyRSA(m_key, m_lengthBytes);
}

unsigned int NCryptCryptoKeyRSA::signSHA1PKCS1Base64Signature(unsigned char* hashBuf, unsigned int hashLen,
                                                              char* base64SignatureBuf,
                                                              unsigned int base64SignatureBufLen,
                                                              XSECCryptoHash::HashType type) const
{
    BCRYPT_PKCS1_PADDING_INFO padding{HashAlgorithm(type)};
    if (!padding.pszAlgId)
        throw XSECCryptoException(XSECCryptoException::RSAError,
                                  "NCrypt:RSA - only SHA-1, SHA-256 and SHA-512 digests are signed");
    DWORD size = 0;
    // With no output buffer this call signs nothing and only reports the size that the signature
    // needs.
    SECURITY_STATUS status = NCryptSignHash(m_key, &padding, hashBuf, hashLen, nullptr, 0, &size, BCRYPT_PAD_PKCS1);
    std::vector<BYTE> signature(size);
    // Signs only if the size is known; after a failed query, that query's status is the one thrown
    // below. The call sets size again, to the bytes really written, and the encoding goes by that.
    if (status == ERROR_SUCCESS)
        status = NCryptSignHash(m_key, &padding, hashBuf, hashLen, signature.data(), size, &size, BCRYPT_PAD_PKCS1);
    if (status != ERROR_SUCCESS)
        throw PrivateKeyFailure(static_cast<DWORD>(status));

    // CNG writes the signature big-endian, as XML-Signature does.
    XSCryptCryptoBase64 base64;
    // The three calls must come in this order. Base64 works on groups of three bytes, and a
    // 256-byte signature is 85 groups and one byte over, so the text is complete only after
    // encodeFinish.
    base64.encodeInit();
    unsigned int written = base64.encode(signature.data(), size, reinterpret_cast<unsigned char*>(base64SignatureBuf),
                                         base64SignatureBufLen);
    // Goes on where the first part ended, with the room that is left; the result counts both
    // parts.
    written += base64.encodeFinish(reinterpret_cast<unsigned char*>(base64SignatureBuf + written),
                                   base64SignatureBufLen - written);
    return written;
}

bool NCryptCryptoKeyRSA::verifySHA1PKCS1Base64Signature(const unsigned char*, unsigned int, const char*, unsigned int,
                                                        XSECCryptoHash::HashType) const
{
    NotAPrivateKeyOperation();
}

unsigned int NCryptCryptoKeyRSA::privateDecrypt(const unsigned char*, unsigned char*, unsigned int, unsigned int,
                                                PaddingType, const XMLCh*, const XMLCh*, unsigned char*,
                                                unsigned int) const
{
    NotAPrivateKeyOperation();
}

unsigned int NCryptCryptoKeyRSA::publicEncrypt(const unsigned char*, unsigned char*, unsigned int, unsigned int,
                                               PaddingType, const XMLCh*, const XMLCh*, unsigned char*,
                                               unsigned int) const
{
    NotAPrivateKeyOperation();
}

void NCryptCryptoKeyRSA::loadPublicModulusBase64BigNums(const char*, unsigned int)
{
    NotAPrivateKeyOperation();
}

void NCryptCryptoKeyRSA::loadPublicExponentBase64BigNums(const char*, unsigned int)
{
    NotAPrivateKeyOperation();
}
