/*
 * Turns RSA test keys stored as CryptoAPI private key blobs into CNG key handles. Import reads the
 * file, has its numbers rearranged into a CNG blob and passes that to the Microsoft software key
 * storage provider. A public key comes from the same private key file, cut off after the modulus.
 * A failing step throws, so a handle that is returned belongs to an imported key.
 */
#include "CngTestKeys.h"

#include <bcrypt.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// A PRIVATEKEYBLOB: BLOBHEADER, RSAPUBKEY, then modulus, prime1, prime2,
// exponent1, exponent2, coefficient and private exponent, each little-endian,
// the primes and their companions half the modulus long. The CNG blob holds
// the same numbers big-endian, after the public exponent.
std::vector<BYTE> CngBlobFromCapiBlob(const std::string& capi, bool publicOnly)
{
    if (capi.size() < sizeof(BLOBHEADER) + sizeof(RSAPUBKEY))
        throw std::runtime_error("test key blob too short");
    RSAPUBKEY rsa;
    // Copied out because the string's bytes need not be aligned for the structure.
    std::memcpy(&rsa, capi.data() + sizeof(BLOBHEADER), sizeof rsa);
    const size_t modulus = rsa.bitlen / 8;
    const size_t half = modulus / 2;
    // For a 1024-bit key these are 128, five times 64 and 128 bytes, 576 in all, after 20 bytes of
    // headers. The order must match the file's.
    const size_t lengths[] = {modulus, half, half, half, half, half, modulus};
    size_t offset = sizeof(BLOBHEADER) + sizeof(RSAPUBKEY);
    std::vector<std::vector<BYTE>> numbers;
    for (const size_t length : lengths) {
        // Checked before each number, so a truncated file throws before anything is read past its
        // end.
        if (capi.size() < offset + length)
            throw std::runtime_error("test key blob too short");
        const BYTE* at = reinterpret_cast<const BYTE*>(capi.data()) + offset;
        numbers.emplace_back(std::make_reverse_iterator(at + length), std::make_reverse_iterator(at));
        offset += length;
    }
    // Big-endian in three bytes: 65537 becomes 01 00 01, and 3 becomes 00 00 03. The exponent must
    // fit in 24 bits.
    const BYTE exponent[] = {static_cast<BYTE>(rsa.pubexp >> 16), static_cast<BYTE>(rsa.pubexp >> 8),
                             static_cast<BYTE>(rsa.pubexp)};

    BCRYPT_RSAKEY_BLOB header{};
    header.Magic = publicOnly ? BCRYPT_RSAPUBLIC_MAGIC : BCRYPT_RSAFULLPRIVATE_MAGIC;
    header.BitLength = rsa.bitlen;
    header.cbPublicExp = sizeof exponent;
    header.cbModulus = static_cast<ULONG>(modulus);
    // The lengths must describe what follows; a public blob carries no primes.
    header.cbPrime1 = publicOnly ? 0 : static_cast<ULONG>(half);
    header.cbPrime2 = publicOnly ? 0 : static_cast<ULONG>(half);
    std::vector<BYTE> blob(reinterpret_cast<const BYTE*>(&header), reinterpret_cast<const BYTE*>(&header + 1));
    blob.insert(blob.end(), std::begin(exponent), std::end(exponent));
    // The modulus, then (for the private key) the rest in the blob's order.
    for (const std::vector<BYTE>& number : numbers) {
        blob.insert(blob.end(), number.begin(), number.end());
        if (publicOnly)
            break;
    }
    return blob;
}

void Check(SECURITY_STATUS status, const char* call)
{
    if (status != ERROR_SUCCESS)
        throw std::runtime_error(std::string(call) + " failed, status " + std::to_string(status));
}

UniqueNCryptHandle Import(const std::wstring& keyBlobFile, bool publicOnly)
{
    std::vector<BYTE> blob = CngBlobFromCapiBlob(ReadTestCertificateFile(keyBlobFile), publicOnly);
    UniqueNCryptHandle provider;
    Check(NCryptOpenStorageProvider(provider.put(), MS_KEY_STORAGE_PROVIDER, 0), "NCryptOpenStorageProvider");
    UniqueNCryptHandle key;
    // The blob type has to agree with the magic in the header, so both follow publicOnly. No
    // parameter list names the key, so it is not persisted.
    Check(NCryptImportKey(provider.get(), 0, publicOnly ? BCRYPT_RSAPUBLIC_BLOB : BCRYPT_RSAFULLPRIVATE_BLOB, nullptr,
                          key.put(), blob.data(), static_cast<DWORD>(blob.size()), 0),
          "NCryptImportKey");
    return key;
}

}  // namespace

UniqueNCryptHandle ImportCngKey(const std::wstring& keyBlobFile)
{
    return Import(keyBlobFile, false);
}

UniqueNCryptHandle ImportCngPublicKey(const std::wstring& keyBlobFile)
{
    return Import(keyBlobFile, true);
}

UniqueNCryptHandle ImportCngKeyOf(const TestCertificate& certificate)
{
    // The file is found by the certificate's name: a certificate named A needs A.key.blob.
    return ImportCngKey(certificate.name + L".key.blob");
}
