/*
 * Brings an RSA public key, taken from a certificate or from a CNG key handle, to one form of
 * big-endian bytes, so that operator== can compare the two sources. Both readers ask for the
 * blob's size first, fetch the blob, and check its length against its own header before they read
 * the numbers. The output is written only after these checks, so a false return leaves it as it
 * was.
 */
#include "RsaPublicNumbers.h"

#include <bcrypt.h>

#include <algorithm>
#include <cstring>

namespace {

std::vector<BYTE> WithoutLeadingZeros(std::vector<BYTE> number)
{
    const auto first = std::find_if(number.begin(), number.end(), [](BYTE b) { return b != 0; });
    // Zero itself keeps one byte.
    number.erase(number.begin(), first == number.end() ? number.end() - 1 : first);
    return number;
}

// Big-endian, left-padded or cut to the key's length in bytes.
std::vector<BYTE> AtLength(const BYTE* number, size_t size, size_t length)
{
    std::vector<BYTE> result(length, 0);
    const size_t copied = std::min(size, length);
    // Both offsets count from the end, so the low-order bytes are kept: 3 bytes at length 4 gain
    // one leading zero, 5 bytes at length 4 lose their first.
    std::memcpy(result.data() + (length - copied), number + (size - copied), copied);
    return result;
}

}  // namespace

size_t ModulusBits(const RsaPublicNumbers& numbers) noexcept
{
    const auto first = std::find_if(numbers.modulus.begin(), numbers.modulus.end(), [](BYTE b) { return b != 0; });
    if (first == numbers.modulus.end())
        return 0;
    size_t bits = 8 * static_cast<size_t>(numbers.modulus.end() - first);
    // The byte is known to be non-zero, which ends the loop. A first byte of 0x80 takes nothing
    // off, 0x01 takes off 7, so 256 bytes starting with 0x7F give 2047.
    for (BYTE bit = 0x80; !(*first & bit); bit >>= 1)
        --bits;
    return bits;
}

bool CertificateRsaNumbers(PCCERT_CONTEXT certificate, RsaPublicNumbers& numbers)
{
    const CRYPT_BIT_BLOB& key = certificate->pCertInfo->SubjectPublicKeyInfo.PublicKey;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, RSA_CSP_PUBLICKEYBLOB, key.pbData, key.cbData, 0, nullptr, nullptr,
                             &size))
        return false;
    std::vector<BYTE> blob(size);
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, RSA_CSP_PUBLICKEYBLOB, key.pbData, key.cbData, 0, nullptr, blob.data(),
                             &size) ||
        size < sizeof(BLOBHEADER) + sizeof(RSAPUBKEY))
        return false;
    RSAPUBKEY header;
    std::memcpy(&header, blob.data() + sizeof(BLOBHEADER), sizeof header);
    const size_t modulusBytes = header.bitlen / 8;
    if (size < sizeof(BLOBHEADER) + sizeof(RSAPUBKEY) + modulusBytes)
        return false;
    // The blob's numbers are little-endian.
    const BYTE* modulus = blob.data() + sizeof(BLOBHEADER) + sizeof(RSAPUBKEY);
    // Reverse iterators turn the number round while copying: the blob's last byte becomes the
    // first.
    numbers.modulus.assign(std::make_reverse_iterator(modulus + modulusBytes), std::make_reverse_iterator(modulus));
    const BYTE exponent[] = {static_cast<BYTE>(header.pubexp >> 24), static_cast<BYTE>(header.pubexp >> 16),
                             static_cast<BYTE>(header.pubexp >> 8), static_cast<BYTE>(header.pubexp)};
    // 65537 is 00 01 00 01 here and is stored as 01 00 01.
    numbers.exponent = WithoutLeadingZeros(std::vector<BYTE>(std::begin(exponent), std::end(exponent)));
    return true;
}

bool NCryptKeyRsaNumbers(NCRYPT_KEY_HANDLE key, RsaPublicNumbers& numbers, SECURITY_STATUS& status)
{
    DWORD size = 0;
    status = NCryptExportKey(key, 0, BCRYPT_RSAPUBLIC_BLOB, nullptr, nullptr, 0, &size, 0);
    if (status != ERROR_SUCCESS)
        return false;
    std::vector<BYTE> blob(size);
    status = NCryptExportKey(key, 0, BCRYPT_RSAPUBLIC_BLOB, nullptr, blob.data(), size, &size, 0);
    if (status != ERROR_SUCCESS)
        return false;
    BCRYPT_RSAKEY_BLOB header;
    if (size < sizeof header) {
        // The export succeeded, so status must be replaced or the caller would see success beside
        // a false return.
        status = NTE_BAD_DATA;
        return false;
    }
    std::memcpy(&header, blob.data(), sizeof header);
    if (header.Magic != BCRYPT_RSAPUBLIC_MAGIC || size < sizeof header + header.cbPublicExp + header.cbModulus) {
        status = NTE_BAD_DATA;
        return false;
    }
    // The blob's numbers are big-endian: the exponent, then the modulus.
    const BYTE* exponent = blob.data() + sizeof header;
    numbers.exponent = WithoutLeadingZeros(std::vector<BYTE>(exponent, exponent + header.cbPublicExp));
    // Rounded up to whole bytes: 2047 bits still take 256.
    numbers.modulus = AtLength(exponent + header.cbPublicExp, header.cbModulus, (header.BitLength + 7) / 8);
    return true;
}
