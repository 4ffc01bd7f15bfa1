/*
 * Puts the test certificates into the current user's stores, each linked to a key place that gives
 * it the behaviour a test needs: a working key, a missing one, a refusing provider or a key of
 * another certificate. Lookup serves the descriptions from the generated table, and
 * InstallTestCertificates does the installing. Keys and links that are already right are mostly
 * left in place, because several test programs share the same user stores and may run at once. A
 * key is put in its container before the certificate that links to it is added.
 */
#include "TestCertificates.h"

#include "TestCertificateData.h"
#include "CryptOwners.h"
#include "ProgramDirectory.h"
#include "RegistryKey.h"
#include "TestCertificateStore.h"

#include <windows.h>
#include <wincrypt.h>

#include <cwchar>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

// InstallWithMissingKey deletes this container before linking to it, so the link leads nowhere.
const wchar_t kMissingKeyContainer[] = L"Quillforge test key that does not exist";
const wchar_t kRefusingProvider[] = L"Quillforge Test Refusing Provider";
const wchar_t kCardProvider[] = L"Quillforge Test Card Provider";

namespace {

// Reads the last error itself, so it must be called before another API call can replace the code.
[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what + " failed, error " + std::to_string(GetLastError()));
}

const TestCertificate& Lookup(const wchar_t* name)
{
    // Built once on first use and not changed afterwards, so the references handed out stay valid
    // while the program runs. The initialiser lists the fields in another order than the table's
    // record: the name comes last.
    static const std::vector<TestCertificate> all = [] {
        std::vector<TestCertificate> list;
        for (const TestCertificateRecord& record : kTestCertificateRecords)
            list.push_back({record.thumbprint, record.bits, record.subject, record.name});
        return list;
    }();
    for (const TestCertificate& certificate : all)
        if (certificate.name == name)
            return certificate;
    throw std::logic_error("no such test certificate");
}

std::wstring KeyContainerOf(const TestCertificate& certificate)
{
    return L"Quillforge test key " + certificate.name;
}

// The certificate's private key can be acquired and is the one that belongs
// to its public key.
bool PrivateKeyMatches(PCCERT_CONTEXT certificate)
{
    const CertificateKey key = AcquireCertificateKey(certificate);
    if (!key.acquired)
        return false;
    DWORD size = 0;
    // The first call only asks for the size. The structure filled by the second points into the
    // same buffer, which must therefore outlive the comparison.
    if (!CryptExportPublicKeyInfo(key.provider, key.keySpec, X509_ASN_ENCODING, nullptr, &size))
        return false;
    std::vector<BYTE> buffer(size);
    auto* info = reinterpret_cast<CERT_PUBLIC_KEY_INFO*>(buffer.data());
    // Comparing the public parts finds a container that still holds an older key after the
    // certificates were made anew.
    return CryptExportPublicKeyInfo(key.provider, key.keySpec, X509_ASN_ENCODING, info, &size) &&
           CertComparePublicKeyInfo(X509_ASN_ENCODING, info, &certificate->pCertInfo->SubjectPublicKeyInfo);
}

void DeleteKeyContainer(const std::wstring& container)
{
    HCRYPTPROV none = 0;
    // The result is ignored because the container is usually absent already, and a deletion leaves
    // no handle to release.
    CryptAcquireContextW(&none, container.c_str(), MS_ENHANCED_PROV_W, PROV_RSA_FULL, CRYPT_DELETEKEYSET);
}

// Where a certificate's key link points.
struct KeyPlace {
    // With only a container given, the place is an exchange key of Microsoft's enhanced RSA
    // provider.
    std::wstring container;
    const wchar_t* provider = MS_ENHANCED_PROV_W;
    DWORD providerType = PROV_RSA_FULL;
    DWORD keySpec = AT_KEYEXCHANGE;
};

// DSS keys can only sign, hence AT_SIGNATURE in place of the default.
const KeyPlace kDssKey{L"Quillforge test key dsa1024", MS_DEF_DSS_PROV_W, PROV_DSS, AT_SIGNATURE};
// Wine's SChannel provider signs with SHA-1 and knows no SHA-2 hash.
const KeyPlace kSchannelKey{L"Quillforge test key schannel", MS_DEF_RSA_SCHANNEL_PROV_W, PROV_RSA_SCHANNEL};
// An RSA key without a certificate of its own, for certificates linked to the wrong key.
const KeyPlace kOtherRsaKey{L"Quillforge test key of no certificate"};

void ImportKeyBlob(const std::wstring& blobFile, const KeyPlace& place)
{
    HCRYPTPROV none = 0;
    // CRYPT_NEWKEYSET below fails when the container exists, so any old one goes first. A failure
    // here just means that there was none.
    CryptAcquireContextW(&none, place.container.c_str(), place.provider, place.providerType, CRYPT_DELETEKEYSET);
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, place.container.c_str(), place.provider, place.providerType, CRYPT_NEWKEYSET))
        Fail("CryptAcquireContext");
    // Releases the context even when reading the file or importing the key throws.
    const UniqueCryptProv owned(provider);
    const std::string blob = ReadTestCertificateFile(blobFile);
    HCRYPTKEY key = 0;
    if (!CryptImportKey(provider, reinterpret_cast<const BYTE*>(blob.data()), static_cast<DWORD>(blob.size()), 0, 0,
                        &key))
        Fail("CryptImportKey");
    // Frees only the handle; the imported key stays in the container.
    CryptDestroyKey(key);
}

void ImportKey(const TestCertificate& certificate)
{
    ImportKeyBlob(certificate.name + L".key.blob", KeyPlace{KeyContainerOf(certificate)});
}

// A key's public part as the provider exports it.
std::vector<BYTE> PublicBlobOf(HCRYPTKEY key)
{
    DWORD size = 0;
    if (!CryptExportKey(key, 0, PUBLICKEYBLOB, 0, nullptr, &size))
        return {};
    std::vector<BYTE> blob(size);
    if (!CryptExportKey(key, 0, PUBLICKEYBLOB, 0, blob.data(), &size))
        return {};
    return blob;
}

// The public part of the key in the blob file, through a throwaway context
// of the place's provider.
std::vector<BYTE> PublicBlobOfFile(const std::wstring& blobFile, const KeyPlace& place)
{
    HCRYPTPROV provider = 0;
    // CRYPT_VERIFYCONTEXT without a container keeps the imported key in memory, so the comparison
    // leaves no container behind.
    if (!CryptAcquireContextW(&provider, nullptr, place.provider, place.providerType, CRYPT_VERIFYCONTEXT))
        return {};
    const UniqueCryptProv owned(provider);
    const std::string blob = ReadTestCertificateFile(blobFile);
    HCRYPTKEY key = 0;
    if (!CryptImportKey(provider, reinterpret_cast<const BYTE*>(blob.data()), static_cast<DWORD>(blob.size()), 0, 0,
                        &key))
        return {};
    std::vector<BYTE> exported = PublicBlobOf(key);
    CryptDestroyKey(key);
    return exported;
}

// The file's key is in its container already, or is put there: other test
// programs may be signing with it at the same time. A container that holds
// another key (the certificates were made anew) gets the file's.
void EnsureKey(const std::wstring& blobFile, const KeyPlace& place)
{
    HCRYPTPROV provider = 0;
    // Flags of 0 open an existing container only; an absent one leads to the import at the end.
    if (CryptAcquireContextW(&provider, place.container.c_str(), place.provider, place.providerType, 0)) {
        const UniqueCryptProv owned(provider);
        HCRYPTKEY key = 0;
        if (CryptGetUserKey(provider, place.keySpec, &key)) {
            const std::vector<BYTE> present = PublicBlobOf(key);
            CryptDestroyKey(key);
            // An empty blob stands for a failed export. Without the first test, two failures would
            // compare equal and pass for a matching key.
            if (!present.empty() && present == PublicBlobOfFile(blobFile, place))
                return;
        }
    }
    // Reached when the container, its key or the match is missing. The context opened above is
    // released by now, before the import deletes and recreates the container.
    ImportKeyBlob(blobFile, place);
}

// The certificate's key link names the given place.
bool LinksTo(PCCERT_CONTEXT certificate, const KeyPlace& place)
{
    DWORD size = 0;
    if (!CertGetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size))
        return false;
    std::vector<BYTE> buffer(size);
    if (!CertGetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, buffer.data(), &size))
        return false;
    // The property is a structure whose string pointers lead into the same buffer, so it is read
    // only while the buffer lives.
    const auto* info = reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(buffer.data());
    // The pointers may be null and are tested before each comparison. All four parts must agree:
    // the same container under another provider is another place.
    return info->pwszContainerName && place.container == info->pwszContainerName && info->pwszProvName &&
           wcscmp(info->pwszProvName, place.provider) == 0 && info->dwProvType == place.providerType &&
           info->dwKeySpec == place.keySpec;
}

// Adds the certificate with a link to the given key place, unless it is
// there with that link already: other test programs may be using it at the
// same time.
void AddCertificate(HCERTSTORE my, const TestCertificate& certificate, const KeyPlace& place)
{
    if (UniqueCertContext old = FindTestCertificate(my, certificate)) {
        if (LinksTo(old.get(), place))
            return;
        CertDeleteCertificateFromStore(old.release());  // frees the context, too
    }

    const std::string der = ReadTestCertificateFile(certificate.name + L".cert.der");
    PCCERT_CONTEXT added = nullptr;
    // CERT_STORE_ADD_NEW refuses a certificate that is already there, which is why an old copy
    // with another link was deleted above. The returned context is the store's own copy, so the
    // link set on it below belongs to the stored certificate.
    if (!CertAddEncodedCertificateToStore(my, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                          static_cast<DWORD>(der.size()), CERT_STORE_ADD_NEW, &added))
        Fail("CertAddEncodedCertificateToStore");
    const UniqueCertContext owned(added);
    CRYPT_KEY_PROV_INFO info{};
    info.pwszContainerName = const_cast<wchar_t*>(place.container.c_str());
    info.pwszProvName = const_cast<wchar_t*>(place.provider);
    info.dwProvType = place.providerType;
    info.dwKeySpec = place.keySpec;
    if (!CertSetCertificateContextProperty(owned.get(), CERT_KEY_PROV_INFO_PROP_ID, 0, &info))
        Fail("CertSetCertificateContextProperty");
}

void InstallWithKey(HCERTSTORE my, const TestCertificate& certificate)
{
    // Tests the key by way of the certificate's link, so a wrong link, a lost container and an
    // outdated key all lead to a new import. AddCertificate then leaves the certificate alone if
    // its link was right and only the key was not.
    if (UniqueCertContext present = FindTestCertificate(my, certificate); present && PrivateKeyMatches(present.get()))
        return;
    ImportKey(certificate);
    AddCertificate(my, certificate, KeyPlace{KeyContainerOf(certificate)});
}

void InstallWithMissingKey(HCERTSTORE my, const TestCertificate& certificate)
{
    // Done on each run, so that a container left under this name cannot make the key available.
    DeleteKeyContainer(kMissingKeyContainer);
    AddCertificate(my, certificate, KeyPlace{kMissingKeyContainer});
}

// A test provider is a DLL beside the test programs, registered as the
// system registers its own providers.
void InstallProvider(const wchar_t* name, const wchar_t* dll)
{
    const std::wstring image = ProgramDirectory() + dll;
    const std::wstring key = std::wstring(L"Software\\Microsoft\\Cryptography\\Defaults\\Provider\\") + name;
    // The key lies under HKEY_LOCAL_MACHINE, so the process needs the right to write there.
    const UniqueRegKey provider = registry::CreateKey(HKEY_LOCAL_MACHINE, key.c_str());
    // Must equal the provider type in the certificate's link, which is the default of KeyPlace.
    const DWORD type = PROV_RSA_FULL;
    if (!provider || !registry::SetString(provider.get(), L"Image Path", image.c_str()) ||
        RegSetValueExW(provider.get(), L"Type", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&type), sizeof(type)) !=
            ERROR_SUCCESS)
        Fail("registering the refusing provider");
}

void InstallWithRefusedKey(HCERTSTORE my, const TestCertificate& certificate)
{
    InstallProvider(kRefusingProvider, L"RefusingProvider.dll");
    // The container is never created: the provider refuses to open it, so its name matters only as
    // part of the link.
    AddCertificate(my, certificate, KeyPlace{L"Quillforge refused test key", kRefusingProvider});
}

// The card's provider hands every request on to Microsoft's enhanced
// provider, where the key lies in a container of the same name.
void InstallOnCard(HCERTSTORE my, const TestCertificate& certificate)
{
    InstallProvider(kCardProvider, L"CardProvider.dll");
    // The key goes to the enhanced provider and the link below to the card's provider. The equal
    // container name joins the two, so both must come from KeyContainerOf.
    EnsureKey(certificate.name + L".key.blob", KeyPlace{KeyContainerOf(certificate)});
    AddCertificate(my, certificate, KeyPlace{KeyContainerOf(certificate), kCardProvider});
}

void InstallWithKeyAt(HCERTSTORE my, const TestCertificate& certificate, const std::wstring& blobFile,
                      const KeyPlace& place)
{
    EnsureKey(blobFile, place);
    AddCertificate(my, certificate, place);
}

// A CA certificate of the chain, in the user's store of that name.
void InstallAuthority(const wchar_t* storeName, const std::wstring& name)
{
    UniqueCertStore store(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, storeName));
    if (!store)
        Fail("CertOpenStore");
    const std::string der = ReadTestCertificateFile(name + L".cert.der");
    // Replacing makes a repeated installation succeed and brings in a renewed certificate. No
    // context is asked for because an authority gets no key link.
    if (!CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                          static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
        Fail("CertAddEncodedCertificateToStore");
}

}  // namespace

const TestCertificate& ChainedCertificate()
{
    return Lookup(L"chained");
}

std::string ReadTestCertificateFile(const std::wstring& name)
{
    const std::wstring path = std::wstring(TEST_CERTIFICATE_DIR) + L"/" + name;
    // Certificates and key blobs are binary: text mode would change line-end bytes and stop at
    // 0x1A.
    std::ifstream file(path.c_str(), std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read test certificate file");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const TestCertificate& Rsa1024Certificate()
{
    return Lookup(L"rsa1024");
}
const TestCertificate& Rsa2048Certificate()
{
    return Lookup(L"rsa2048");
}
const TestCertificate& Rsa4096Certificate()
{
    return Lookup(L"rsa4096");
}
const TestCertificate& Rsa8192Certificate()
{
    return Lookup(L"rsa8192");
}
// In the store, but linked to a container that does not exist.
const TestCertificate& UnusableKeyCertificate()
{
    return Lookup(L"keyless");
}
// Linked to the provider that answers each request with NTE_PERM.
const TestCertificate& RefusedKeyCertificate()
{
    return Lookup(L"refused");
}
const TestCertificate& DsaCertificate()
{
    return Lookup(L"dsa1024");
}
// Its link leads to an RSA key, so the key can be acquired but does not fit the certificate's
// public key.
const TestCertificate& EcdsaCertificate()
{
    return Lookup(L"ecdsa256");
}
// Shares the RSA key of no certificate with the ECDSA certificate.
const TestCertificate& MismatchedKeyCertificate()
{
    return Lookup(L"mismatched");
}
// Linked to a key in the SChannel provider.
const TestCertificate& Sha1OnlyProviderCertificate()
{
    return Lookup(L"schannel");
}

const TestCertificate& CardCertificate()
{
    return Lookup(L"card");
}

// The RSA certificates with their own working keys, from the smallest key to the largest. The
// chained and card certificates are not among them, so they are installed separately below.
std::vector<TestCertificate> SigningCertificates()
{
    return {Rsa1024Certificate(), Rsa2048Certificate(), Rsa4096Certificate(), Rsa8192Certificate()};
}

void InstallTestCertificates()
{
    UniqueCertStore my(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"MY"));
    if (!my)
        Fail("CertOpenStore");
    // Can be run before every test: a certificate whose key already matches is skipped.
    for (const TestCertificate& certificate : SigningCertificates())
        InstallWithKey(my.get(), certificate);
    InstallWithMissingKey(my.get(), UnusableKeyCertificate());
    InstallWithRefusedKey(my.get(), RefusedKeyCertificate());
    InstallWithKeyAt(my.get(), DsaCertificate(), L"dsa1024.key.blob", kDssKey);
    InstallWithKeyAt(my.get(), EcdsaCertificate(), L"other.key.blob", kOtherRsaKey);
    // The same key file and place as the line before. EnsureKey finds the key already there and
    // does not import it again.
    InstallWithKeyAt(my.get(), MismatchedKeyCertificate(), L"other.key.blob", kOtherRsaKey);
    InstallWithKeyAt(my.get(), Sha1OnlyProviderCertificate(), L"schannel.key.blob", kSchannelKey);
    // The root and the intermediate authority go to separate stores, where Windows looks for them
    // when it builds the chain of the certificate installed next.
    InstallAuthority(L"Root", L"chainroot");
    InstallAuthority(L"CA", L"chainca");
    InstallWithKey(my.get(), ChainedCertificate());
    InstallOnCard(my.get(), CardCertificate());
}
