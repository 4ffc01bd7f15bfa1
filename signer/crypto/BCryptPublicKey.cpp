/*
 * Builds CNG public keys from RSA numbers or an elliptic-curve point and verifies base64
 * signatures with them for xml-security-c. The import functions lay out a key blob and pass it to
 * Import, which gives back shared handles or the failing status; a key object is built from
 * handles, so the import has to succeed first. Both verify methods take the same path: decode the
 * text, check its length, bring the input to the form CNG expects, call BCryptVerifySignature and
 * sort its status into true, false or an exception. Signing, encrypting, decrypting and loading
 * throw.
 */
#include "BCryptPublicKey.h"

#include "Base64Text.h"

#include <xsec/enc/XSECCryptoException.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The one failing status that answers the question: the signature does not match. The verify
// methods return false for it and throw for other failures.
constexpr NTSTATUS kStatusInvalidSignature = static_cast<NTSTATUS>(0xC000A000);

// One digest that RSA verification accepts: type is the key of the lookup, algorithm goes to CNG,
// and name appears only in the text of an exception.
struct RsaDigest {
    XSECCryptoHash::HashType type;
    const wchar_t* algorithm;  // CNG's name, which PKCS #1 padding writes as its object identifier
    const wchar_t* name;
};

// SHA-224 is asked of the platform too: it answers whether it has it.
const RsaDigest kRsaDigests[] = {
    {XSECCryptoHash::HASH_SHA1, BCRYPT_SHA1_ALGORITHM, L"SHA-1"},
    {XSECCryptoHash::HASH_SHA224, L"SHA224", L"SHA-224"},
    {XSECCryptoHash::HASH_SHA256, BCRYPT_SHA256_ALGORITHM, L"SHA-256"},
    {XSECCryptoHash::HASH_SHA384, BCRYPT_SHA384_ALGORITHM, L"SHA-384"},
    {XSECCryptoHash::HASH_SHA512, BCRYPT_SHA512_ALGORITHM, L"SHA-512"},
};

// Null for a type outside the table; the verify method then throws before it decodes the
// signature.
const RsaDigest* RsaDigestOf(XSECCryptoHash::HashType type)
{
    for (const RsaDigest& digest : kRsaDigests)
        if (digest.type == type)
            return &digest;
    return nullptr;
}

// The phrases are ASCII.
std::string Narrow(const std::wstring& text)
{
    // Converts each wchar_t to a char by itself, without a code page, so a character outside ASCII
    // would come out garbled.
    return std::string(text.begin(), text.end());
}

// The caller passes its own error type, so that RSA and EC keys fail under their own kind. Being
// noreturn, it lets methods with a return type end without a return statement.
[[noreturn]] void NotAPublicKeyOperation(XSECCryptoException::XSECCryptoExceptionType type)
{
    throw XSECCryptoException(type, "BCrypt - only verifying is done with a public key");
}

// The digest as ECDSA counts it: its leftmost bits, as many as the group's
// order has. Wine's bcrypt takes only 20, 32 and 48 bytes and calls a
// signature over any other length invalid; cut, or left-padded with zero
// bytes, to the order's size the digest is the same number on every
// platform. P-521's order is no whole number of bytes, and its digests (64
// bytes at most) are shorter than it: they go as they are.
std::vector<BYTE> EcdsaDigest(const EcCurve& curve, const unsigned char* hash, unsigned int length)
{
    // Of the curves in the table only P-521 leaves a remainder (521 % 8 = 1); 256 and 384 go on to
    // be resized.
    if (curve.orderBits % 8 != 0)
        return std::vector<BYTE>(hash, hash + length);
    const size_t size = curve.orderBits / 8;
    // The zeros are the padding for a short digest: SHA-1's 20 bytes on P-256 land at the end of
    // 32, behind 12 zero bytes.
    std::vector<BYTE> digest(size, 0);
    // A long digest loses its tail, not its head: SHA-512's 64 bytes on P-256 give copied = 32, so
    // the first 32 bytes fill the whole vector.
    const size_t copied = std::min<size_t>(length, size);
    std::copy_n(hash, copied, digest.end() - static_cast<std::ptrdiff_t>(copied));
    return digest;
}

// Opens the provider, then imports the blob into it. The result gets its handles only when both
// steps succeed, so a caller sees either handles or the status of the step that failed; in that
// case the half-filled local object is dropped on return.
ImportedPublicKey Import(const wchar_t* algorithm, const wchar_t* blobType, std::vector<BYTE>& blob)
{
    auto handles = std::make_shared<BCryptPublicKeyHandles>();
    ImportedPublicKey imported;
    imported.status = BCryptOpenAlgorithmProvider(handles->algorithm.put(), algorithm, nullptr, 0);
    // An NTSTATUS is a failure when negative, so success is tested with >= 0 and not with == 0.
    if (imported.status >= 0)
        imported.status = BCryptImportKeyPair(handles->algorithm.get(), nullptr, blobType, handles->key.put(),
                                              blob.data(), static_cast<ULONG>(blob.size()), 0);
    if (imported.status >= 0)
        imported.handles = std::move(handles);
    return imported;
}

}  // namespace

std::wstring PlatformCannotVerify(std::wstring_view what, NTSTATUS status)
{
    // "0x" and eight hexadecimal digits take 10 characters, 11 with the terminator.
    wchar_t code[16];
    // The cast keeps the bits of a negative status, so the code prints in its usual 0xC... form.
    swprintf(code, sizeof code / sizeof *code, L"0x%08lX", static_cast<unsigned long>(status));
    return L"the platform cannot verify " + std::wstring(what) + L" (status " + code + L")";
}

ImportedPublicKey ImportRsaPublicKey(const RsaPublicNumbers& numbers)
{
    // BCRYPT_RSAKEY_BLOB, then the exponent and the modulus, big-endian.
    BCRYPT_RSAKEY_BLOB header{};
    header.Magic = BCRYPT_RSAPUBLIC_MAGIC;
    header.BitLength = static_cast<ULONG>(ModulusBits(numbers));
    header.cbPublicExp = static_cast<ULONG>(numbers.exponent.size());
    header.cbModulus = static_cast<ULONG>(numbers.modulus.size());
    // The order of the parts is fixed by the format: header, exponent, modulus. CNG finds them by
    // the two sizes in the header, so a 3-byte exponent and a 256-byte modulus must add exactly
    // 259 bytes after it.
    std::vector<BYTE> blob(sizeof header);
    std::memcpy(blob.data(), &header, sizeof header);
    blob.insert(blob.end(), numbers.exponent.begin(), numbers.exponent.end());
    blob.insert(blob.end(), numbers.modulus.begin(), numbers.modulus.end());
    return Import(BCRYPT_RSA_ALGORITHM, BCRYPT_RSAPUBLIC_BLOB, blob);
}

ImportedPublicKey ImportEcPublicKey(const EcCurve& curve, const BYTE* coordinates)
{
    // BCRYPT_ECCKEY_BLOB, then X and Y.
    const BCRYPT_ECCKEY_BLOB header{curve.publicKeyMagic, curve.keyBytes};
    std::vector<BYTE> blob(sizeof header);
    std::memcpy(blob.data(), &header, sizeof header);
    // Reads 2 * keyBytes bytes from the pointer without a length to check against: 64 for P-256,
    // 132 for P-521. The caller must pass the address of X, past the 0x04 that starts an
    // uncompressed point.
    blob.insert(blob.end(), coordinates, coordinates + 2 * size_t{curve.keyBytes});
    // The algorithm and the blob's magic have to name the same curve, so both come from the one
    // table entry.
    return Import(curve.ecdsa, BCRYPT_ECCPUBLIC_BLOB, blob);
}

// Needs the handles of a successful import: verifying dereferences them without a null test.
CBCryptRsaPublicKey::CBCryptRsaPublicKey(SharedBCryptPublicKey key, unsigned int lengthBytes) noexcept
    : m_key(std::move(key)), m_lengthBytes(lengthBytes)
{
}

const XMLCh* CBCryptRsaPublicKey::getProviderName() const
{
    return u"BCrypt";
}

// Only the reference count grows. The original and its clones may be deleted in any order, and the
// handles close with the last of them.
XSECCryptoKey* CBCryptRsaPublicKey::clone() const
{
    return new CBCryptRsaPublicKey(m_key, m_lengthBytes);
}

// The digest is the one that type names, whatever the method's name says. False means that this is
// no signature of the key over the digest; an exception means that the question could not be
// answered.
bool CBCryptRsaPublicKey::verifySHA1PKCS1Base64Signature(const unsigned char* hashBuf, unsigned int hashLen,
                                                         const char* base64Signature, unsigned int sigLen,
                                                         XSECCryptoHash::HashType type) const
{
    const RsaDigest* digest = RsaDigestOf(type);
    if (!digest)
        throw XSECCryptoException(XSECCryptoException::RSAError, "BCrypt:RSA - no signature over this digest");
    std::string signature;
    // The length test must come before the padding below: both lengths are unsigned, so a longer
    // signature would make the difference wrap around to a huge count.
    if (!DecodeSpacedBase64(std::string_view(base64Signature, sigLen), signature) || signature.size() > m_lengthBytes)
        return false;
    // A signature's leading zero bytes may have been left out.
    signature.insert(0, m_lengthBytes - signature.size(), '\0');
    BCRYPT_PKCS1_PADDING_INFO padding{digest->algorithm};
    // The const_cast is there for CNG's prototype, which takes a plain pointer to a digest that it
    // only reads.
    const NTSTATUS status = BCryptVerifySignature(m_key->key.get(), &padding, const_cast<unsigned char*>(hashBuf),
                                                  hashLen, reinterpret_cast<PUCHAR>(signature.data()),
                                                  static_cast<ULONG>(signature.size()), BCRYPT_PAD_PKCS1);
    if (status >= 0)
        return true;
    if (status == kStatusInvalidSignature)
        return false;
    // Reached for instance when the platform lacks the digest. Returning false here would report a
    // signature as wrong that was never checked.
    throw XSECCryptoException(
        XSECCryptoException::RSAError,
        Narrow(PlatformCannotVerify(std::wstring(L"RSA signatures with ") + digest->name, status)).c_str());
}

unsigned int CBCryptRsaPublicKey::signSHA1PKCS1Base64Signature(unsigned char*, unsigned int, char*, unsigned int,
                                                               XSECCryptoHash::HashType) const
{
    NotAPublicKeyOperation(XSECCryptoException::RSAError);
}

unsigned int CBCryptRsaPublicKey::privateDecrypt(const unsigned char*, unsigned char*, unsigned int, unsigned int,
                                                 PaddingType, const XMLCh*, const XMLCh*, unsigned char*,
                                                 unsigned int) const
{
    NotAPublicKeyOperation(XSECCryptoException::RSAError);
}

unsigned int CBCryptRsaPublicKey::publicEncrypt(const unsigned char*, unsigned char*, unsigned int, unsigned int,
                                                PaddingType, const XMLCh*, const XMLCh*, unsigned char*,
                                                unsigned int) const
{
    NotAPublicKeyOperation(XSECCryptoException::RSAError);
}

void CBCryptRsaPublicKey::loadPublicModulusBase64BigNums(const char*, unsigned int)
{
    NotAPublicKeyOperation(XSECCryptoException::RSAError);
}

void CBCryptRsaPublicKey::loadPublicExponentBase64BigNums(const char*, unsigned int)
{
    NotAPublicKeyOperation(XSECCryptoException::RSAError);
}

// Keeps a reference to the curve, not a copy, so the curve must outlive the key and its clones.
// The entries that the lookup functions return are static and do.
CBCryptEcPublicKey::CBCryptEcPublicKey(SharedBCryptPublicKey key, const EcCurve& curve) noexcept
    : m_key(std::move(key)), m_curve(curve)
{
}

const XMLCh* CBCryptEcPublicKey::getProviderName() const
{
    return u"BCrypt";
}

XSECCryptoKey* CBCryptEcPublicKey::clone() const
{
    return new CBCryptEcPublicKey(m_key, m_curve);
}

bool CBCryptEcPublicKey::verifyBase64SignatureDSA(unsigned char* hashBuf, unsigned int hashLen, char* base64Signature,
                                                  unsigned int sigLen) const
{
    // The length must match exactly, with no padding as for RSA: r and s are told apart only by
    // the middle of the bytes, so one missing zero byte would shift the border between them. P-256
    // takes 64 bytes, P-521 132.
    std::string signature;
    // Wine's bcrypt accepts a signature with bytes after r || s: the length is checked here.
    if (!DecodeSpacedBase64(std::string_view(base64Signature, sigLen), signature) ||
        signature.size() != 2 * size_t{m_curve.keyBytes})
        return false;
    std::vector<BYTE> digest = EcdsaDigest(m_curve, hashBuf, hashLen);
    // ECDSA has no padding scheme, hence the null padding information and the zero flags.
    const NTSTATUS status =
        BCryptVerifySignature(m_key->key.get(), nullptr, digest.data(), static_cast<ULONG>(digest.size()),
                              reinterpret_cast<PUCHAR>(signature.data()), static_cast<ULONG>(signature.size()), 0);
    if (status >= 0)
        return true;
    if (status == kStatusInvalidSignature)
        return false;
    throw XSECCryptoException(
        XSECCryptoException::ECError,
        Narrow(PlatformCannotVerify(std::wstring(m_curve.name) + L" signatures", status)).c_str());
}

unsigned int CBCryptEcPublicKey::signBase64SignatureDSA(unsigned char*, unsigned int, char*, unsigned int) const
{
    NotAPublicKeyOperation(XSECCryptoException::ECError);
}

void CBCryptEcPublicKey::loadPublicKeyBase64(const char*, const char*, unsigned int)
{
    NotAPublicKeyOperation(XSECCryptoException::ECError);
}
