/*
 * Imports, makes, opens and deletes CNG keys in the platform's key storage provider, and builds
 * self-signed elliptic-curve certificates around them. A certificate is assembled in steps: the
 * public key is exported, the body encoded and hashed, the hash signed through NCryptSignHash, and
 * body and signature encoded together. CertificateInStore then keeps a certificate in the user's
 * "MY" store for as long as the object lives.
 */
#include "EcTestKeys.h"

#include "BytesToHex.h"

#include <bcrypt.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const std::string& what, long code)
{
    throw std::runtime_error(what + " failed, code " + std::to_string(code));
}

void Check(SECURITY_STATUS status, const char* what)
{
    if (status != ERROR_SUCCESS)
        Fail(what, status);
}

std::vector<BYTE> ReadTestCertificateFile(const std::wstring& name)
{
    const std::wstring path = std::wstring(TEST_CERTIFICATE_DIR) + L"/" + name;
    std::ifstream file(path.c_str(), std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read test certificate file");
    return std::vector<BYTE>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

UniqueNCryptHandle OpenProvider()
{
    NCRYPT_PROV_HANDLE provider = 0;
    Check(NCryptOpenStorageProvider(&provider, MS_KEY_STORAGE_PROVIDER, 0), "NCryptOpenStorageProvider");
    return UniqueNCryptHandle(provider);
}

// Encodes in two passes: the first call only reports the size needed, the second writes. The size
// is taken again from the second call, since the first may ask for more than is used.
std::vector<BYTE> Encoded(LPCSTR type, const void* value)
{
    DWORD size = 0;
    if (!CryptEncodeObjectEx(X509_ASN_ENCODING, type, value, 0, nullptr, nullptr, &size))
        Fail("CryptEncodeObjectEx", static_cast<long>(GetLastError()));
    std::vector<BYTE> bytes(size);
    if (!CryptEncodeObjectEx(X509_ASN_ENCODING, type, value, 0, nullptr, bytes.data(), &size))
        Fail("CryptEncodeObjectEx", static_cast<long>(GetLastError()));
    bytes.resize(size);
    return bytes;
}

// DER writes a length below 128 as one byte; a longer one as 0x80 plus the count of length bytes,
// then those bytes, big-endian. So 100 becomes 64, 200 becomes 81 C8, and 300 becomes 82 01 2C.
void AppendLength(std::vector<BYTE>& der, size_t length)
{
    if (length < 0x80) {
        der.push_back(static_cast<BYTE>(length));
        return;
    }
    std::vector<BYTE> bytes;
    for (; length; length >>= 8)
        bytes.insert(bytes.begin(), static_cast<BYTE>(length & 0xFF));
    der.push_back(static_cast<BYTE>(0x80 | bytes.size()));
    der.insert(der.end(), bytes.begin(), bytes.end());
}

// An unsigned big-endian number as a DER INTEGER.
std::vector<BYTE> DerInteger(const BYTE* bytes, size_t length)
{
    // DER wants the shortest form, so leading zeros go, but one byte always stays: zero is written
    // 02 01 00. The input must hold at least one byte.
    while (length > 1 && bytes[0] == 0) {
        ++bytes;
        --length;
    }
    std::vector<BYTE> value;
    // DER integers are signed: a set top bit would make the number negative, so a zero byte goes
    // in front. The single byte 80 becomes 02 02 00 80.
    if (bytes[0] & 0x80)
        value.push_back(0);
    value.insert(value.end(), bytes, bytes + length);
    std::vector<BYTE> der{0x02};
    AppendLength(der, value.size());
    der.insert(der.end(), value.begin(), value.end());
    return der;
}

// The X.509 form of an ECDSA signature: SEQUENCE { INTEGER r, INTEGER s }.
std::vector<BYTE> DerEcdsaSignature(const std::vector<BYTE>& rs)
{
    // CNG gives r and s as two numbers of equal width, one after the other: 64 bytes for P-256
    // split into 32 and 32. The DER lengths then vary with the leading bits of each number.
    const size_t half = rs.size() / 2;
    std::vector<BYTE> body = DerInteger(rs.data(), half);
    const std::vector<BYTE> s = DerInteger(rs.data() + half, half);
    body.insert(body.end(), s.begin(), s.end());
    std::vector<BYTE> der{0x30};
    AppendLength(der, body.size());
    der.insert(der.end(), body.begin(), body.end());
    return der;
}

// The curve's identifier as the key's algorithm parameters (DER), written
// out here: Wine's crypt32 does not encode a lone object identifier.
struct CurveSigning {
    const char* curveOid;
    std::vector<BYTE> parameters;
    const char* signatureOid;
    // Has to be the digest that signatureOid names, or the finished certificate's signature would
    // not verify.
    const wchar_t* hash;
};

const CurveSigning kCurveSigning[] = {
    {szOID_ECC_CURVE_P256,
     {0x06, 0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07},
     szOID_ECDSA_SHA256,
     BCRYPT_SHA256_ALGORITHM},
    {szOID_ECC_CURVE_P384, {0x06, 0x05, 0x2B, 0x81, 0x04, 0x00, 0x22}, szOID_ECDSA_SHA384, BCRYPT_SHA384_ALGORITHM},
    {szOID_ECC_CURVE_P521, {0x06, 0x05, 0x2B, 0x81, 0x04, 0x00, 0x23}, szOID_ECDSA_SHA512, BCRYPT_SHA512_ALGORITHM},
};

// Hashes the data in one go. A failure after the provider is open is carried in status rather than
// thrown at once, so that the hash and the provider are closed before Fail throws.
std::vector<BYTE> Digest(const wchar_t* algorithm, const std::vector<BYTE>& data)
{
    BCRYPT_ALG_HANDLE provider = nullptr;
    if (BCryptOpenAlgorithmProvider(&provider, algorithm, nullptr, 0) < 0)
        Fail("BCryptOpenAlgorithmProvider", 0);
    // The digest's length is asked of the provider, which lets one function serve all three hashes
    // in the table above.
    DWORD length = 0;
    ULONG written = 0;
    BCryptGetProperty(provider, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&length), sizeof(length), &written, 0);
    std::vector<BYTE> digest(length);
    BCRYPT_HASH_HANDLE hash = nullptr;
    NTSTATUS status = BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0);
    if (status >= 0)
        status = BCryptHashData(hash, const_cast<BYTE*>(data.data()), static_cast<ULONG>(data.size()), 0);
    if (status >= 0)
        status = BCryptFinishHash(hash, digest.data(), length, 0);
    if (hash)
        BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(provider, 0);
    if (status < 0)
        Fail("BCrypt hashing", status);
    return digest;
}

}  // namespace

UniqueNCryptHandle ImportAndOpenNamedKey(const std::wstring& blobFile, const std::wstring& name)
{
    const UniqueNCryptHandle provider = OpenProvider();
    std::vector<BYTE> blob = ReadTestCertificateFile(blobFile);
    // The size is in bytes and includes the terminating null: a name of four characters takes (4 +
    // 1) * 2 = 10 bytes. Passing a name is what makes the import store the key, so that it can be
    // opened again below.
    NCryptBuffer nameBuffer{static_cast<ULONG>((name.size() + 1) * sizeof(wchar_t)), NCRYPTBUFFER_PKCS_KEY_NAME,
                            const_cast<wchar_t*>(name.c_str())};
    NCryptBufferDesc parameters{NCRYPTBUFFER_VERSION, 1, &nameBuffer};
    NCRYPT_KEY_HANDLE imported = 0;
    Check(NCryptImportKey(provider.get(), 0, BCRYPT_ECCPRIVATE_BLOB, &parameters, &imported, blob.data(),
                          static_cast<DWORD>(blob.size()), 0),
          "NCryptImportKey");
    // The import's own handle goes first; the caller gets one that was opened by name from
    // storage.
    NCryptFreeObject(imported);
    NCRYPT_KEY_HANDLE opened = 0;
    Check(NCryptOpenKey(provider.get(), &opened, name.c_str(), 0, 0), "NCryptOpenKey");
    return UniqueNCryptHandle(opened);
}

// Unlike the other key functions here, this hands the open's status to the caller and returns an
// empty owner on failure, so a test can ask about a key that may be absent. A provider that does
// not open still throws.
UniqueNCryptHandle OpenNamedKey(const std::wstring& name, SECURITY_STATUS& status)
{
    const UniqueNCryptHandle provider = OpenProvider();
    NCRYPT_KEY_HANDLE opened = 0;
    status = NCryptOpenKey(provider.get(), &opened, name.c_str(), 0, 0);
    return UniqueNCryptHandle(status == ERROR_SUCCESS ? opened : 0);
}

void DeleteNamedKey(const std::wstring& name)
{
    SECURITY_STATUS status = ERROR_SUCCESS;
    UniqueNCryptHandle key = OpenNamedKey(name, status);
    Check(status, "NCryptOpenKey");
    // The deletion frees the handle, too.
    Check(NCryptDeleteKey(key.release(), 0), "NCryptDeleteKey");
}

UniqueNCryptHandle MakeKey(const wchar_t* algorithm)
{
    const UniqueNCryptHandle provider = OpenProvider();
    NCRYPT_KEY_HANDLE made = 0;
    // Without a name the key is not stored and lasts only as long as its handles. No size or curve
    // is set before the key is finalized, so the algorithm's name has to settle it.
    Check(NCryptCreatePersistedKey(provider.get(), &made, algorithm, nullptr, 0, 0), "NCryptCreatePersistedKey");
    UniqueNCryptHandle key(made);
    // A created key cannot be used until it is finalized.
    Check(NCryptFinalizeKey(key.get(), 0), "NCryptFinalizeKey");
    return key;
}

// Bytes that do not decode give an empty owner, not an exception; only an unreadable file throws.
UniqueCertContext CertificateFromFile(const std::wstring& derFile)
{
    const std::vector<BYTE> der = ReadTestCertificateFile(derFile);
    return UniqueCertContext(
        CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size())));
}

UniqueCertContext SelfSignedEcCertificate(NCRYPT_KEY_HANDLE key, const char* curveOid, const wchar_t* subject)
{
    const CurveSigning* signing = nullptr;
    for (const CurveSigning& candidate : kCurveSigning)
        if (strcmp(candidate.curveOid, curveOid) == 0)
            signing = &candidate;
    if (!signing)
        throw std::logic_error("no such curve");

    // BCRYPT_ECCKEY_BLOB, X, Y: the point is 0x04, X, Y.
    DWORD size = 0;
    // The first export asks for the size, the second fills the blob. For P-256 that is an 8-byte
    // header and two 32-byte coordinates, 72 bytes, which give a point of 65.
    Check(NCryptExportKey(key, 0, BCRYPT_ECCPUBLIC_BLOB, nullptr, nullptr, 0, &size, 0), "NCryptExportKey");
    std::vector<BYTE> blob(size);
    Check(NCryptExportKey(key, 0, BCRYPT_ECCPUBLIC_BLOB, nullptr, blob.data(), size, &size, 0), "NCryptExportKey");
    // Points into blob, which must stay alive and unresized while the header is read, down to the
    // size of the signature.
    const auto* header = reinterpret_cast<const BCRYPT_ECCKEY_BLOB*>(blob.data());
    const BYTE* coordinates = blob.data() + sizeof(BCRYPT_ECCKEY_BLOB);
    std::vector<BYTE> point{0x04};
    point.insert(point.end(), coordinates, coordinates + 2 * header->cbKey);

    // A copy, because CERT_INFO takes pointers to non-const data and the table is const.
    std::vector<BYTE> curveParameters = signing->parameters;
    DWORD nameSize = 0;
    CertStrToNameW(X509_ASN_ENCODING, subject, CERT_X500_NAME_STR, nullptr, nullptr, &nameSize, nullptr);
    std::vector<BYTE> name(nameSize);
    if (!CertStrToNameW(X509_ASN_ENCODING, subject, CERT_X500_NAME_STR, nullptr, name.data(), &nameSize, nullptr))
        Fail("CertStrToNameW", static_cast<long>(GetLastError()));
    // A serial of its own: a store takes a certificate of the same issuer
    // and serial for one it holds.
    BYTE serial[8];
    if (BCryptGenRandom(nullptr, serial, sizeof(serial), BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0)
        Fail("BCryptGenRandom", 0);
    serial[sizeof(serial) - 1] &= 0x7F;  // little-endian: the top byte keeps the number positive

    // CERT_INFO only points at the serial, name, parameters and point, so those locals must
    // outlive the encoding below.
    CERT_INFO info{};
    info.dwVersion = CERT_V3;
    info.SerialNumber = {sizeof(serial), serial};
    info.SignatureAlgorithm.pszObjId = const_cast<LPSTR>(signing->signatureOid);
    info.Issuer = {nameSize, name.data()};
    // Issuer and subject are the same name, as a self-signed certificate needs.
    info.Subject = info.Issuer;
    // Valid from a year ago for ten years, as the openssl-made ones.
    SYSTEMTIME when;
    GetSystemTime(&when);
    // Month and day are set before the year changes, so that 29 February never lands in a year
    // without one. Run at any time in 2025, this gives 1 January 2024 to 1 January 2034.
    when.wMonth = 1;
    when.wDay = 1;
    when.wYear = static_cast<WORD>(when.wYear - 1);
    SystemTimeToFileTime(&when, &info.NotBefore);
    when.wYear = static_cast<WORD>(when.wYear + 10);
    SystemTimeToFileTime(&when, &info.NotAfter);
    info.SubjectPublicKeyInfo.Algorithm.pszObjId = const_cast<LPSTR>(szOID_ECC_PUBLIC_KEY);
    info.SubjectPublicKeyInfo.Algorithm.Parameters = {static_cast<DWORD>(curveParameters.size()),
                                                      curveParameters.data()};
    info.SubjectPublicKeyInfo.PublicKey = {static_cast<DWORD>(point.size()), point.data(), 0};
    std::vector<BYTE> toBeSigned = Encoded(X509_CERT_TO_BE_SIGNED, &info);

    // The signature covers exactly these encoded bytes, so the same buffer must go unchanged into
    // signedInfo.
    std::vector<BYTE> digest = Digest(signing->hash, toBeSigned);
    std::vector<BYTE> rs(2 * header->cbKey);
    DWORD written = 0;
    // ECDSA takes no padding information, hence the null and the zero flags.
    Check(NCryptSignHash(key, nullptr, digest.data(), static_cast<DWORD>(digest.size()), rs.data(),
                         static_cast<DWORD>(rs.size()), &written, 0),
          "NCryptSignHash");
    std::vector<BYTE> signature = DerEcdsaSignature(rs);

    CERT_SIGNED_CONTENT_INFO signedInfo{};
    signedInfo.ToBeSigned = {static_cast<DWORD>(toBeSigned.size()), toBeSigned.data()};
    // X.509 requires the same algorithm here as in the signed body.
    signedInfo.SignatureAlgorithm.pszObjId = const_cast<LPSTR>(signing->signatureOid);
    // The encoder writes a bit string's bytes in reverse order.
    std::vector<BYTE> reversed(signature.rbegin(), signature.rend());
    signedInfo.Signature = {static_cast<DWORD>(reversed.size()), reversed.data(), 0};
    const std::vector<BYTE> der = Encoded(X509_CERT, &signedInfo);
    return UniqueCertContext(
        CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size())));
}

std::wstring CertificatePem(PCCERT_CONTEXT certificate)
{
    DWORD size = 0;
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    CryptBinaryToStringW(certificate->pbCertEncoded, certificate->cbCertEncoded, flags, nullptr, &size);
    std::wstring base64(size, L'\0');
    CryptBinaryToStringW(certificate->pbCertEncoded, certificate->cbCertEncoded, flags, base64.data(), &size);
    // The string was sized with room for the terminating null; cutting at it keeps a stray null
    // out of the PEM text.
    base64.resize(wcslen(base64.c_str()));
    // PEM's lines are 64 characters long.
    std::wstring pem = L"-----BEGIN CERTIFICATE-----\n";
    // The last line takes what remains: 100 characters make lines of 64 and 36.
    for (size_t at = 0; at < base64.size(); at += 64)
        pem += base64.substr(at, 64) + L"\n";
    return pem + L"-----END CERTIFICATE-----\n";
}

namespace {

// The registry store of "MY" itself: a certificate added through Wine's
// system store (a collection over it) was not there when "MY" was opened again.
// Empty when the store does not open.
UniqueCertStore OpenMyIfItOpens() noexcept
{
    return UniqueCertStore(
        CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"MY"));
}

// For callers that cannot go on without the store: turns a failed open into an exception with the
// system's error code.
UniqueCertStore OpenMy()
{
    UniqueCertStore store = OpenMyIfItOpens();
    if (!store)
        Fail("CertOpenStore", static_cast<long>(GetLastError()));
    return store;
}

}  // namespace

CertificateInStore::CertificateInStore(PCCERT_CONTEXT certificate)
{
    // A SHA-1 hash is 20 bytes. It is kept raw for the destructor's search and as hex for the
    // thumbprint.
    BYTE hash[20];
    DWORD size = sizeof(hash);
    if (!CertGetCertificateContextProperty(certificate, CERT_SHA1_HASH_PROP_ID, hash, &size))
        Fail("CertGetCertificateContextProperty", static_cast<long>(GetLastError()));
    m_thumbprint = BytesToHex(hash, size);
    m_hash.assign(hash, hash + size);
    const UniqueCertStore store = OpenMy();
    // What a run that ended early left there goes first. Deleting frees the
    // context it is given, so each is deleted through a copy of its own.
    std::vector<PCCERT_CONTEXT> stale;
    // The enumeration frees the context it is handed to step on, so matches are duplicated here
    // and deleted only after the walk. Matching is by subject, so two certificates of one subject
    // cannot be kept in the store this way at once.
    for (PCCERT_CONTEXT it = CertEnumCertificatesInStore(store.get(), nullptr); it;
         it = CertEnumCertificatesInStore(store.get(), it))
        if (CertCompareCertificateName(X509_ASN_ENCODING, &it->pCertInfo->Subject, &certificate->pCertInfo->Subject))
            stale.push_back(CertDuplicateCertificateContext(it));
    for (PCCERT_CONTEXT old : stale)
        CertDeleteCertificateFromStore(old);
    // CERT_STORE_ADD_NEW fails if the certificate is already there, so a leftover that could not
    // be deleted shows up here.
    if (!CertAddCertificateContextToStore(store.get(), certificate, CERT_STORE_ADD_NEW, nullptr))
        Fail("CertAddCertificateContextToStore", static_cast<long>(GetLastError()));
}

CertificateInStore::~CertificateInStore()
{
    // A destructor cannot report a store that does not open; the next run's
    // constructor removes what stays.
    const UniqueCertStore store = OpenMyIfItOpens();
    if (!store)
        return;
    // Looks for the exact certificate by its hash, so others of the same subject are left alone;
    // if it is already gone, nothing happens.
    CRYPT_HASH_BLOB hash{static_cast<DWORD>(m_hash.size()), m_hash.data()};
    // Deleting frees the context it is given.
    if (PCCERT_CONTEXT found =
            CertFindCertificateInStore(store.get(), X509_ASN_ENCODING, 0, CERT_FIND_SHA1_HASH, &hash, nullptr))
        CertDeleteCertificateFromStore(found);
}
