// The public keys that verify: openssl's signatures (made when the test
// certificates are) over one message, verified with the key of each
// certificate and of its KeyValue numbers, in every hash; what must not
// verify; the keys that are refused, and what this platform cannot verify.
#include "Base64Text.h"
#include "CryptOwners.h"
#include "BCryptOwners.h"
#include "TestCertificates.h"
#include "VerificationKeys.h"

#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>

#include <xsec/enc/XSECCryptoException.hpp>
#include <xsec/enc/XSECCryptoKeyEC.hpp>
#include <xsec/enc/XSECCryptoKeyRSA.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What BCryptVerifySignature answers when it could check a signature and found it wrong. Any other
// failure means that the check itself was not possible, and the tests below rest on that
// difference.
constexpr NTSTATUS kStatusInvalidSignature = static_cast<NTSTATUS>(0xC000A000);

enum class Kind { Rsa, Ec };

// One key of the test set. The last three fields are null for RSA, and MakeKey takes a non-null
// ecdsa as the sign that the platform must be asked about the curve.
struct SigningKey {
    const wchar_t* name;  // file stem beside the test certificates
    Kind kind;
    // For RSA the length of the modulus; for ECDSA the two numbers r and s side by side, each as
    // long as the curve's field: P-256 gives 2 * 32 = 64, and P-521 gives 2 * 66 = 132, since 521
    // bits need 66 bytes.
    unsigned int signatureBytes;
    const wchar_t* curveUri;  // NamedCurve's URI, for an elliptic-curve key
    const wchar_t* ecdsa;     // the curve's CNG algorithm, which the platform may not have
    const wchar_t* curveName;
};

// Later tests pick rsa1024 as kKeys[0] and rsa2048 as kKeys[1], so new keys belong after these
// two.
const SigningKey kKeys[] = {
    {L"rsa1024", Kind::Rsa, 128, nullptr, nullptr, nullptr},
    {L"rsa2048", Kind::Rsa, 256, nullptr, nullptr, nullptr},
    {L"rsa4096", Kind::Rsa, 512, nullptr, nullptr, nullptr},
    {L"rsa8192", Kind::Rsa, 1024, nullptr, nullptr, nullptr},
    {L"ecdsa256", Kind::Ec, 64, L"urn:oid:1.2.840.10045.3.1.7", BCRYPT_ECDSA_P256_ALGORITHM, L"P-256"},
    {L"ecdsa384", Kind::Ec, 96, L"urn:oid:1.3.132.0.34", BCRYPT_ECDSA_P384_ALGORITHM, L"P-384"},
    {L"ecdsa521", Kind::Ec, 132, L"urn:oid:1.3.132.0.35", BCRYPT_ECDSA_P521_ALGORITHM, L"P-521"},
};

struct Hash {
    const wchar_t* file;  // the digest's and the signature's file suffix
    XSECCryptoHash::HashType type;
    ULONG bytes;
    const wchar_t* pkcs1;  // the name that PKCS #1 padding asks the platform for
    const wchar_t* name;
};

// The order counts: kSha256 and kSha512 are bound by index, and PlatformPkcs1Answer finds its
// answer by an entry's position here.
const Hash kHashes[] = {
    {L"sha1", XSECCryptoHash::HASH_SHA1, 20, L"SHA1", L"SHA-1"},
    {L"sha224", XSECCryptoHash::HASH_SHA224, 28, L"SHA224", L"SHA-224"},
    {L"sha256", XSECCryptoHash::HASH_SHA256, 32, L"SHA256", L"SHA-256"},
    {L"sha384", XSECCryptoHash::HASH_SHA384, 48, L"SHA384", L"SHA-384"},
    {L"sha512", XSECCryptoHash::HASH_SHA512, 64, L"SHA512", L"SHA-512"},
};
const Hash& kSha256 = kHashes[2];
const Hash& kSha512 = kHashes[4];

enum class Source { Certificate, KeyValue };

// Narrows character by character, which is right for ASCII only; the names, phrases and statuses
// passed here are ASCII.
std::string Utf8(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The reverse of Utf8 with the same limit: base64 text and the library's English messages come
// through unchanged, other bytes would not be decoded.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Written as the refusals are expected to write a status: 0x and eight capital hex digits, such as
// 0xC000A000. That is ten characters and the terminator, within the buffer's 16.
std::wstring Status(NTSTATUS status)
{
    wchar_t text[16];
    swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(status));
    return text;
}

UniqueCertContext CertificateNamed(const std::wstring& name)
{
    // The bytes need to live only until the call returns, since the context holds its own copy of
    // the encoding. The result is null when they are no certificate, which the callers check.
    const std::string der = ReadTestCertificateFile(name + L".cert.der");
    return UniqueCertContext(CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                                          static_cast<DWORD>(der.size())));
}

// Makes the same public key in either of two ways, so that each test can run over both. An
// unreadable certificate is reported by EXPECT, because ASSERT cannot be used in a function that
// returns a value, and an empty VerificationKey goes back.
VerificationKey KeyFrom(const SigningKey& key, Source source)
{
    if (source == Source::Certificate) {
        const UniqueCertContext certificate = CertificateNamed(key.name);
        EXPECT_TRUE(certificate);
        return certificate ? PublicKeyOfCertificate(certificate.get()) : VerificationKey{};
    }
    // The files end in a line break, which a document's text may carry too.
    const std::wstring name = key.name;
    if (key.kind == Kind::Rsa)
        return PublicKeyOfRsaKeyValue(Wide(ReadTestCertificateFile(name + L".modulus.b64")),
                                      Wide(ReadTestCertificateFile(name + L".exponent.b64")));
    return PublicKeyOfEcKeyValue(key.curveUri, Wide(ReadTestCertificateFile(name + L".point.b64")));
}

// Base64 broken into indented lines, as a pretty-printed document carries it.
std::string AsInDocument(const std::string& bytes)
{
    const std::string line = EncodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::string text = "\n";
    // Lines of 64 characters: a 128-byte signature is 172 characters of base64, which makes lines
    // of 64, 64 and 44. With no bytes at all the loop adds nothing and only white space is left.
    for (size_t i = 0; i < line.size(); i += 64)
        text += "      " + line.substr(i, 64) + "\r\n";
    return text + "    ";
}

// Verified as the library calls the key, with a digest of the message.
bool Verifies(const XSECCryptoKey& key, const std::string& digest, const std::string& base64,
              XSECCryptoHash::HashType type)
{
    const auto* hash = reinterpret_cast<const unsigned char*>(digest.data());
    const auto length = static_cast<unsigned int>(digest.size());
    std::string text = base64;
    // The key's type decides the cast, and whatever is not a public RSA key is taken for an
    // elliptic-curve one. Only the RSA call is told the hash type; ECDSA gets the digest alone.
    if (key.getKeyType() == XSECCryptoKey::KEY_RSA_PUBLIC)
        return static_cast<const XSECCryptoKeyRSA&>(key).verifySHA1PKCS1Base64Signature(
            hash, length, text.c_str(), static_cast<unsigned int>(text.size()), type);
    // The elliptic-curve call takes its digest and signature through pointers to non-const, so it
    // works on copies and the caller's strings stay as they are for the next check.
    std::string copy = digest;
    return static_cast<const XSECCryptoKeyEC&>(key).verifyBase64SignatureDSA(
        reinterpret_cast<unsigned char*>(copy.data()), length, text.data(), static_cast<unsigned int>(text.size()));
}

// Digests are read from files such as verify.message.sha256 and not computed here, so the hashing
// code has no part in the outcome.
std::string Digest(const Hash& hash)
{
    return ReadTestCertificateFile(std::wstring(L"verify.message.") + hash.file);
}

// For rsa2048 and SHA-256 the file is rsa2048.sha256.sig, holding the raw signature bytes without
// base64.
std::string Signature(const SigningKey& key, const Hash& hash)
{
    return ReadTestCertificateFile(std::wstring(key.name) + L"." + hash.file + L".sig");
}

// What the platform answers by itself, without the code under test.
NTSTATUS PlatformOpens(const wchar_t* algorithm)
{
    UniqueBCryptAlgorithm provider;
    // Only the status is of use to the callers: negative means that the platform does not offer
    // the algorithm.
    return BCryptOpenAlgorithmProvider(provider.put(), algorithm, nullptr, 0);
}

// Whether the platform verifies PKCS #1 signatures with the hash: a key of
// its own making is asked about a signature that cannot be right, which
// ends in "invalid signature" where the hash is known.
NTSTATUS AskPlatformAboutPkcs1(const Hash& hash)
{
    UniqueBCryptAlgorithm provider;
    UniqueBCryptKey key;
    NTSTATUS status = BCryptOpenAlgorithmProvider(provider.put(), BCRYPT_RSA_ALGORITHM, nullptr, 0);
    // Each step runs only if the one before it succeeded, so the first failure becomes the answer
    // and no call gets a handle that was never made.
    if (status >= 0)
        status = BCryptGenerateKeyPair(provider.get(), key.put(), 1024, 0);
    if (status >= 0)
        status = BCryptFinalizeKeyPair(key.get(), 0);
    if (status < 0)
        return status;
    // Both lengths are the proper ones, the hash's own for the digest and 1024 / 8 = 128 bytes for
    // the signature, so that a length error cannot stand in for the platform's answer about the
    // hash.
    std::vector<BYTE> digest(hash.bytes, 1);
    std::vector<BYTE> signature(128, 1);
    BCRYPT_PKCS1_PADDING_INFO padding{hash.pkcs1};
    return BCryptVerifySignature(key.get(), &padding, digest.data(), hash.bytes, signature.data(),
                                 static_cast<ULONG>(signature.size()), BCRYPT_PAD_PKCS1);
}

// Asked once a hash.
NTSTATUS PlatformPkcs1Answer(const Hash& hash)
{
    // A static local is filled on the first call and kept for the rest of the run, so the five key
    // pairs are generated once and not for each test case.
    static const std::vector<NTSTATUS> answers = [] {
        std::vector<NTSTATUS> asked;
        for (const Hash& each : kHashes)
            asked.push_back(AskPlatformAboutPkcs1(each));
        return asked;
    }();
    // The position comes from the address, so the argument must be an element of kHashes itself:
    // kSha256 gives 2, while a copy of an entry would give a meaningless index.
    return answers[static_cast<size_t>(&hash - kHashes)];
}

// For gtest's messages.
void PrintTo(const SigningKey& key, std::ostream* out)
{
    *out << Utf8(key.name);
}
void PrintTo(Source source, std::ostream* out)
{
    *out << (source == Source::Certificate ? "certificate" : "KeyValue");
}

// Gives names such as rsa2048FromKeyValue. They must be unique and hold only letters, digits and
// underscores, as gtest asks of parameter names.
std::string CaseName(const SigningKey& key, Source source)
{
    return Utf8(key.name) + (source == Source::Certificate ? "FromCertificate" : "FromKeyValue");
}

// Runs each test for a pair of key and source: seven keys from two sources make 14 cases a test. A
// test gets its key from MakeKey and returns early when there is none.
class PublicKeyVerification : public testing::TestWithParam<std::tuple<SigningKey, Source>> {
protected:
    const SigningKey& Key() const { return std::get<0>(GetParam()); }
    Source From() const { return std::get<1>(GetParam()); }
    // The factory's key; a test ends where this platform cannot verify the curve.
    VerificationKey MakeKey() const
    {
        VerificationKey made = KeyFrom(Key(), From());
        // The platform is asked directly, and its answer decides which outcome is expected. Where
        // the curve is missing, an empty key is the right result, and the refusal must carry the
        // very status that the platform gave.
        if (Key().ecdsa && PlatformOpens(Key().ecdsa) < 0) {
            EXPECT_FALSE(made.key);
            EXPECT_EQ(made.refusal, std::wstring(L"the platform cannot verify ") + Key().curveName +
                                        L" signatures (status " + Status(PlatformOpens(Key().ecdsa)) + L")");
        } else {
            EXPECT_TRUE(made.key) << Utf8(made.refusal);
            EXPECT_EQ(made.refusal, L"");
        }
        // May hold no key, either as expected or after a failed EXPECT, which does not stop the
        // test. Callers must look before they use it.
        return made;
    }
};

TEST_P(PublicKeyVerification, VerifiesOpensslSignaturesInEveryHash)
{
    const VerificationKey made = MakeKey();
    if (!made.key)
        return;
    const XSECCryptoKey& key = *made.key;
    EXPECT_EQ(key.getKeyType(),
              Key().kind == Kind::Rsa ? XSECCryptoKey::KEY_RSA_PUBLIC : XSECCryptoKey::KEY_EC_PUBLIC);
    if (Key().kind == Kind::Rsa) {
        // The length is in bytes, not bits: 256 for rsa2048.
        EXPECT_EQ(static_cast<const XSECCryptoKeyRSA&>(key).getLength(), Key().signatureBytes);
    }

    for (const Hash& hash : kHashes) {
        SCOPED_TRACE(Utf8(hash.name));
        const std::string signature = Signature(Key(), hash);
        // Stops at a missing or damaged signature file, which would otherwise look like a
        // verification that failed.
        ASSERT_EQ(signature.size(), Key().signatureBytes);
        const std::string line =
            EncodeBase64(reinterpret_cast<const unsigned char*>(signature.data()), signature.size());
        // ECDSA's digest is only a number: every hash is the curve's business,
        // not the platform's. PKCS #1 names the hash, and the platform may not know it.
        const NTSTATUS answer = Key().kind == Kind::Rsa ? PlatformPkcs1Answer(hash) : kStatusInvalidSignature;
        // Taken only for RSA, as the elliptic-curve keys were given the status that skips it. The
        // platform does not know the hash, so the key must throw: a plain false would pass for a
        // wrong signature.
        if (answer != kStatusInvalidSignature) {
            try {
                Verifies(key, Digest(hash), line, hash.type);
                ADD_FAILURE() << "no refusal";
            } catch (const XSECCryptoException& refusal) {
                EXPECT_EQ(Wide(refusal.getMsg()), std::wstring(L"the platform cannot verify RSA signatures with ") +
                                                      hash.name + L" (status " + Status(answer) + L")");
            }
            continue;
        }
        // The same signature as one unbroken line and then as indented lines, since white space in
        // the text must not change the outcome.
        EXPECT_TRUE(Verifies(key, Digest(hash), line, hash.type));
        EXPECT_TRUE(Verifies(key, Digest(hash), AsInDocument(signature), hash.type));
    }
}

TEST_P(PublicKeyVerification, RefusesWhatTheKeyDidNotSign)
{
    const VerificationKey made = MakeKey();
    if (!made.key)
        return;
    const XSECCryptoKey& key = *made.key;
    const std::string signature = Signature(Key(), kSha256);
    const std::string digest = Digest(kSha256);
    // The untouched signature has to verify first; without that, each EXPECT_FALSE below could
    // pass for a key that verifies nothing.
    ASSERT_TRUE(Verifies(key, digest, AsInDocument(signature), kSha256.type));

    struct Changed {
        const char* what;
        std::string signature;
    };
    std::vector<Changed> changed;
    // The first, middle and last byte: 0, 64 and 127 of 128. In an ECDSA signature the middle one
    // is the first byte of s, so both numbers get a change.
    for (size_t at : {size_t{0}, signature.size() / 2, signature.size() - 1}) {
        std::string flipped = signature;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
        changed.push_back({"one bit flipped", flipped});
    }
    changed.push_back({"its last byte cut off", signature.substr(0, signature.size() - 1)});
    // A zero first byte may be left out (PublicKeyVerificationShortSignature).
    if (signature[0] != 0)
        changed.push_back({"its first byte cut off", signature.substr(1)});
    changed.push_back({"a zero byte after it", signature + std::string(1, '\0')});
    // As a number an RSA signature stays the same with a zero in front, so this case passes only
    // if the length is checked too.
    changed.push_back({"a zero byte before it", std::string(1, '\0') + signature});
    changed.push_back({"twice over", signature + signature});
    changed.push_back({"nothing", ""});
    for (const Changed& c : changed) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Verifies(key, digest, AsInDocument(c.signature), kSha256.type));
    }
    // Signed over SHA-256, the document naming SHA-512: the library hands the SHA-512 digest.
    EXPECT_FALSE(Verifies(key, Digest(kSha512), AsInDocument(signature), kSha512.type));
    // Another message's digest.
    std::string other = digest;
    // A single changed bit is enough to stand for another message, and the digest keeps its proper
    // length.
    other[0] = static_cast<char>(other[0] ^ 1);
    EXPECT_FALSE(Verifies(key, other, AsInDocument(signature), kSha256.type));
    // Three ways to be no base64: characters outside the alphabet, a padding sign after a complete
    // group of four, and a letter after the padding. Each must end in false and not in an
    // exception.
    for (const char* text : {"not base64!", "QUJD=", "QUJDRA=A"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Verifies(key, digest, text, kSha256.type));
    }
}

// A key object outlives the one it was cloned from; and a public key refuses
// whatever needs a private key or other numbers.
TEST_P(PublicKeyVerification, ClonesVerifyAndNothingElseIsDone)
{
    VerificationKey made = MakeKey();
    if (!made.key)
        return;
    // clone() returns a raw pointer that the caller owns.
    const std::unique_ptr<XSECCryptoKey> clone(made.key->clone());
    // The original goes before the clone is first used, so a clone that merely pointed into it
    // would be caught here.
    made.key.reset();
    const std::string signature = Signature(Key(), kSha256);
    EXPECT_TRUE(Verifies(*clone, Digest(kSha256), AsInDocument(signature), kSha256.type));

    // Stands in for any input of SHA-256's length; its content does not matter, because the calls
    // below must throw.
    unsigned char digest[32] = {};
    char out[4096] = {};
    if (Key().kind == Kind::Rsa) {
        auto& rsa = static_cast<XSECCryptoKeyRSA&>(*clone);
        EXPECT_THROW(rsa.signSHA1PKCS1Base64Signature(digest, 32, out, sizeof out, XSECCryptoHash::HASH_SHA256),
                     XSECCryptoException);
        // Input and output share one buffer, as nothing is expected to be written.
        EXPECT_THROW(rsa.privateDecrypt(digest, digest, 32, 32, XSECCryptoKeyRSA::PAD_PKCS_1_5), XSECCryptoException);
        EXPECT_THROW(rsa.publicEncrypt(digest, digest, 32, 32, XSECCryptoKeyRSA::PAD_PKCS_1_5), XSECCryptoException);
        // Loading would put other numbers into a key already made. The Verifies call at the end
        // shows that the old ones are still in place.
        EXPECT_THROW(rsa.loadPublicModulusBase64BigNums("AQAB", 4), XSECCryptoException);
        EXPECT_THROW(rsa.loadPublicExponentBase64BigNums("AQAB", 4), XSECCryptoException);
        // A digest that PKCS #1 here never takes.
        EXPECT_THROW(Verifies(rsa, std::string(16, '\0'), AsInDocument(signature), XSECCryptoHash::HASH_MD5),
                     XSECCryptoException);
    } else {
        auto& ec = static_cast<XSECCryptoKeyEC&>(*clone);
        EXPECT_THROW(ec.signBase64SignatureDSA(digest, 32, out, sizeof out), XSECCryptoException);
        EXPECT_THROW(ec.loadPublicKeyBase64("P-256", "AQAB", 4), XSECCryptoException);
    }
    // What was refused left the key as it was.
    EXPECT_TRUE(Verifies(*clone, Digest(kSha256), AsInDocument(signature), kSha256.type));
}

// Combine pairs every key with both sources, so a new entry in kKeys is tested both ways but needs
// its certificate, key value and signature files.
INSTANTIATE_TEST_SUITE_P(Keys, PublicKeyVerification,
                         testing::Combine(testing::ValuesIn(kKeys),
                                          testing::Values(Source::Certificate, Source::KeyValue)),
                         [](const testing::TestParamInfo<std::tuple<SigningKey, Source>>& info) {
                             return CaseName(std::get<0>(info.param), std::get<1>(info.param));
                         });

// Its leading zero byte left out, a signature still verifies: openssl accepts it so.
TEST(PublicKeyVerificationShortSignature, VerifiesWithoutItsLeadingZeroByte)
{
    const std::string signature = ReadTestCertificateFile(L"rsa1024.short.sig");
    // One byte less than the 1024 / 8 = 128 of a full signature: the file already lacks its
    // leading zero.
    ASSERT_EQ(signature.size(), 127u);
    const std::string digest = ReadTestCertificateFile(L"verify.short.message.sha256");
    for (Source source : {Source::Certificate, Source::KeyValue}) {
        // The key is rsa1024, the one that the file's name refers to.
        const VerificationKey made = KeyFrom(kKeys[0], source);
        ASSERT_TRUE(made.key);
        EXPECT_TRUE(Verifies(*made.key, digest, AsInDocument(signature), kSha256.type));
        // With the zero put back, 1 + 127 = 128 bytes, the usual form verifies as well.
        EXPECT_TRUE(Verifies(*made.key, digest, AsInDocument(std::string(1, '\0') + signature), kSha256.type));
        // Down to 126 bytes: here a byte is lost that belongs to the number, and leaving out zeros
        // does not excuse that.
        EXPECT_FALSE(Verifies(*made.key, digest, AsInDocument(signature.substr(1)), kSha256.type));
    }
}

// KeyValue's numbers with zero bytes in front, which some signers write.
TEST(PublicKeyVerificationKeyValue, NumbersWithLeadingZeroBytesVerify)
{
    std::string modulus;
    std::string exponent;
    ASSERT_TRUE(DecodeSpacedBase64(Wide(ReadTestCertificateFile(L"rsa2048.modulus.b64")), modulus));
    ASSERT_TRUE(DecodeSpacedBase64(Wide(ReadTestCertificateFile(L"rsa2048.exponent.b64")), exponent));
    // Two zero bytes make the modulus 258 bytes long. The key must still report 256, so the zeros
    // have to be dropped before the length is taken.
    const std::string zeros(2, '\0');
    const VerificationKey made =
        PublicKeyOfRsaKeyValue(Wide(AsInDocument(zeros + modulus)), Wide(AsInDocument(zeros + exponent)));
    ASSERT_TRUE(made.key) << Utf8(made.refusal);
    EXPECT_EQ(static_cast<const XSECCryptoKeyRSA&>(*made.key).getLength(), 256u);
    // The signature is that of kKeys[1], rsa2048, whose numbers were padded above.
    EXPECT_TRUE(Verifies(*made.key, Digest(kSha256), AsInDocument(Signature(kKeys[1], kSha256)), kSha256.type));
}

struct Refusal {
    const char* name;
    // A plain function pointer, so the table's lambdas can capture nothing. The key is made when
    // the test runs, and a failed EXPECT in a helper is then reported under that case.
    VerificationKey (*make)();
    const wchar_t* phrase;
};

std::wstring Base64Of(const std::vector<BYTE>& bytes)
{
    return Wide(EncodeBase64(bytes.data(), bytes.size()));
}

std::wstring P256PointText()
{
    return Wide(ReadTestCertificateFile(L"ecdsa256.point.b64"));
}

// The uncompressed form: a form byte, then X and Y of 32 bytes each, 65 in all. The cases below
// cut their malformed points from it.
std::string P256Point()
{
    std::string point;
    EXPECT_TRUE(DecodeSpacedBase64(P256PointText(), point));
    return point;
}

VerificationKey OfCertificate(const wchar_t* name)
{
    const UniqueCertContext certificate = CertificateNamed(name);
    EXPECT_TRUE(certificate);
    return certificate ? PublicKeyOfCertificate(certificate.get()) : VerificationKey{};
}

// Each entry has one fault and the whole phrase expected for it. The filler byte 0xC5 has its top
// bit set, so every byte counts in full: 2049 of them are 2049 * 8 = 16392 bits, just over the
// limit, while 256 are an acceptable 2048 bits and leave the exponent as the only fault.
const Refusal kRefusals[] = {
    {"Rsa512Certificate", [] { return OfCertificate(L"rsa512"); },
     L"an RSA key of 512 bits, under the 1024 that are accepted"},
    {"Rsa512KeyValue",
     [] {
         return PublicKeyOfRsaKeyValue(Wide(ReadTestCertificateFile(L"rsa512.modulus.b64")),
                                       Wide(ReadTestCertificateFile(L"rsa512.exponent.b64")));
     },
     L"an RSA key of 512 bits, under the 1024 that are accepted"},
    // Leading zero bytes do not count: 1023 bits stay under.
    {"Rsa1023KeyValue",
     [] {
         // The first byte becomes zero and the next is 0x7F, whose top bit is clear: 128 * 8 - 1 =
         // 1023 bits. Counting all 129 bytes would wrongly let the key pass.
         std::vector<BYTE> modulus(129, 0x7F);
         modulus[0] = 0;
         return PublicKeyOfRsaKeyValue(Base64Of(modulus), L"AQAB");
     },
     L"an RSA key of 1023 bits, under the 1024 that are accepted"},
    {"RsaOver16384Bits", [] { return PublicKeyOfRsaKeyValue(Base64Of(std::vector<BYTE>(2049, 0xC5)), L"AQAB"); },
     L"an RSA key of 16392 bits, over the 16384 that are accepted"},
    {"DsaCertificate", [] { return OfCertificate(L"dsa1024"); }, L"a DSA key, which is not accepted"},
    {"OtherCurveCertificate", [] { return OfCertificate(L"secp256k1"); },
     L"an elliptic curve other than P-256, P-384 and P-521"},
    {"OtherCurveKeyValue", [] { return PublicKeyOfEcKeyValue(L"urn:oid:1.3.132.0.10", P256PointText()); },
     L"an elliptic curve other than P-256, P-384 and P-521"},
    {"CurveNamedByItsName", [] { return PublicKeyOfEcKeyValue(L"P-256", P256PointText()); },
     L"an elliptic curve other than P-256, P-384 and P-521"},
    {"RsaModulusNotBase64", [] { return PublicKeyOfRsaKeyValue(L"not base64", L"AQAB"); },
     L"the RSA key value cannot be read"},
    {"RsaExponentNotBase64", [] { return PublicKeyOfRsaKeyValue(Base64Of(std::vector<BYTE>(256, 0xC5)), L"AQA"); },
     L"the RSA key value cannot be read"},
    {"RsaModulusEmpty", [] { return PublicKeyOfRsaKeyValue(L"", L"AQAB"); }, L"the RSA key value cannot be read"},
    {"RsaModulusZero", [] { return PublicKeyOfRsaKeyValue(Base64Of(std::vector<BYTE>(256, 0)), L"AQAB"); },
     L"the RSA key value cannot be read"},
    {"RsaExponentZero", [] { return PublicKeyOfRsaKeyValue(Base64Of(std::vector<BYTE>(256, 0xC5)), L"AA=="); },
     L"the RSA key value cannot be read"},
    {"RsaExponentOfNineBytes",
     [] { return PublicKeyOfRsaKeyValue(Base64Of(std::vector<BYTE>(256, 0xC5)), Base64Of(std::vector<BYTE>(9, 1))); },
     L"the RSA key value cannot be read"},
    {"EcPointNotBase64", [] { return PublicKeyOfEcKeyValue(L"urn:oid:1.2.840.10045.3.1.7", L"BAB*"); },
     L"the elliptic-curve key value cannot be read"},
    {"EcPointCompressed",
     [] {
         // The form byte and X alone, 33 bytes, with the form byte set to 0x02 for a compressed
         // point. X is a real one, so only the form is at fault.
         std::string point = P256Point().substr(0, 33);
         point[0] = 0x02;
         return PublicKeyOfEcKeyValue(
             L"urn:oid:1.2.840.10045.3.1.7",
             Wide(EncodeBase64(reinterpret_cast<const unsigned char*>(point.data()), point.size())));
     },
     L"the elliptic-curve key value cannot be read"},
    {"EcPointOneByteShort",
     [] {
         // 64 of the 65 bytes: the form byte still announces an uncompressed point, but Y lacks
         // its last byte.
         const std::string point = P256Point().substr(0, 64);
         return PublicKeyOfEcKeyValue(
             L"urn:oid:1.2.840.10045.3.1.7",
             Wide(EncodeBase64(reinterpret_cast<const unsigned char*>(point.data()), point.size())));
     },
     L"the elliptic-curve key value cannot be read"},
    {"EcPointOfAnotherCurve", [] { return PublicKeyOfEcKeyValue(L"urn:oid:1.3.132.0.34", P256PointText()); },
     L"the elliptic-curve key value cannot be read"},
};

class PublicKeyRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(PublicKeyRefusal, NamesWhatIsRefused)
{
    const VerificationKey made = GetParam().make();
    EXPECT_FALSE(made.key);
    // Compared as a whole, so the bit counts and limits in the phrase are tested along with the
    // reason. A change of wording in the factory has to be made in kRefusals too.
    EXPECT_EQ(made.refusal, GetParam().phrase);
}

// The entry's name becomes part of the test's name, so it must be unique in the table and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, PublicKeyRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
