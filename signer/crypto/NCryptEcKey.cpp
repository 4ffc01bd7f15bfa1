/*
 * Signs and verifies ECDSA digests through a CNG key handle, turning raw r || s into base64 text
 * and back. Both directions insist on a signature of exactly twice the curve's coordinate size, 64
 * bytes for P-256. When signing, a refusal by the key throws PrivateKeyFailure and a wrong size or
 * a small buffer throws the library's exception; verifying turns a failing status into false.
 */
#include "NCryptEcKey.h"

#include "Base64Text.h"
#include "PrivateKeyFailure.h"

#include <xsec/enc/XSECCryptoException.hpp>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

const XMLCh* CNCryptEcKey::getProviderName() const
{
    return u"NCrypt";
}

// The clone uses the same handle without owning it, so the handle must outlive both.
XSECCryptoKey* CNCryptEcKey::clone() const
{
    return new CNCryptEcKey(m_key, m_curve);
}

bool CNCryptEcKey::verifyBase64SignatureDSA(unsigned char* hashBuf, unsigned int hashLen, char* base64Signature,
                                            unsigned int sigLen) const
{
    // The library hands the text as the document carries it.
    std::string signature;
    if (!DecodeSpacedBase64(std::string_view(base64Signature, sigLen), signature) ||
        signature.size() != 2 * m_curve.keyBytes)
        return false;
    return NCryptVerifySignature(m_key, nullptr, hashBuf, hashLen,
                                 reinterpret_cast<BYTE*>(const_cast<char*>(signature.data())),
                                 static_cast<DWORD>(signature.size()), 0) == ERROR_SUCCESS;
}

unsigned int CNCryptEcKey::signBase64SignatureDSA(unsigned char* hashBuf, unsigned int hashLen,
                                                  char* base64SignatureBuf, unsigned int base64SignatureBufLen) const
{
    // Sized by the curve, not by the provider's size query: Wine's answers
    // the size of one half.
    std::vector<BYTE> signature(2 * m_curve.keyBytes);
    DWORD written = 0;
    const SECURITY_STATUS status = NCryptSignHash(m_key, nullptr, hashBuf, hashLen, signature.data(),
                                                  static_cast<DWORD>(signature.size()), &written, 0);
    if (status != ERROR_SUCCESS)
        throw PrivateKeyFailure(static_cast<DWORD>(status));
    // The vector starts as zeros: a shorter result would leave some at its end and move the border
    // between r and s, so it is refused and not encoded.
    if (written != signature.size())
        throw XSECCryptoException(XSECCryptoException::ECError,
                                  "NCrypt:EC - the signature is not twice the curve's size");
    const std::string text = EncodeBase64(signature.data(), signature.size());
    // Equality fails too, since the terminator needs a byte: 64 signature bytes make 88 characters
    // of unbroken base64, which take a buffer of 89.
    if (text.size() >= base64SignatureBufLen)
        throw XSECCryptoException(XSECCryptoException::ECError, "NCrypt:EC - the signature does not fit its buffer");
    // With its terminator, which the size check above leaves room for.
    memcpy(base64SignatureBuf, text.c_str(), text.size() + 1);
    // The length leaves out the terminator.
    return static_cast<unsigned int>(text.size());
}

void CNCryptEcKey::loadPublicKeyBase64(const char*, const char*, unsigned int)
{
    throw XSECCryptoException(XSECCryptoException::UnsupportedError,
                              "NCrypt:EC - a key over a private key handle takes no other public key");
}
