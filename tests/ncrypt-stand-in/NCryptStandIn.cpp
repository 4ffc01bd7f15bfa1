// A key storage provider for test programs: named keys are files in the
// folder "keys" beside this module (each the private key blob it was
// imported or made from), and every cryptographic operation is the
// platform's bcrypt. It stands in for key storage only: what it signs,
// bcrypt signed.
#include <windows.h>
#include <bcrypt.h>
#include <ncrypt.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace {

// The codes that callers of the exported functions see. The NTSTATUS values further down are what
// bcrypt returns, and FromNtStatus turns one set into the other.
constexpr SECURITY_STATUS kBadKeyset = static_cast<SECURITY_STATUS>(0x80090016);
constexpr SECURITY_STATUS kBadSignature = static_cast<SECURITY_STATUS>(0x80090006);
constexpr SECURITY_STATUS kFail = static_cast<SECURITY_STATUS>(0x80090020);
constexpr SECURITY_STATUS kInvalidHandle = static_cast<SECURITY_STATUS>(0x80090026);
constexpr SECURITY_STATUS kInvalidParameter = static_cast<SECURITY_STATUS>(0x80090027);
constexpr SECURITY_STATUS kBufferTooSmall = static_cast<SECURITY_STATUS>(0x80090028);
constexpr SECURITY_STATUS kNotSupported = static_cast<SECURITY_STATUS>(0x80090029);
constexpr SECURITY_STATUS kNoMemory = static_cast<SECURITY_STATUS>(0x8009000E);

constexpr NTSTATUS kStatusBufferTooSmall = static_cast<NTSTATUS>(0xC0000023);
constexpr NTSTATUS kStatusInvalidSignature = static_cast<NTSTATUS>(0xC000A000);
constexpr NTSTATUS kStatusNotSupported = static_cast<NTSTATUS>(0xC00000BB);
constexpr NTSTATUS kStatusInvalidParameter = static_cast<NTSTATUS>(0xC000000D);

// Zero and positive NTSTATUS values count as success. A failure outside the four listed ones
// becomes kFail, so its exact cause is lost to the caller. For example, 0xC0000023 from bcrypt
// comes out as 0x80090028.
SECURITY_STATUS FromNtStatus(NTSTATUS status)
{
    if (status >= 0)
        return ERROR_SUCCESS;
    switch (status) {
    case kStatusBufferTooSmall:
        return kBufferTooSmall;
    case kStatusInvalidSignature:
        return kBadSignature;
    case kStatusNotSupported:
        return kNotSupported;
    case kStatusInvalidParameter:
        return kInvalidParameter;
    default:
        return kFail;
    }
}

// Every handle points at one of these; the tag tells which.
enum class Kind : DWORD { Provider = 0x50524F56, Key = 0x4B455920 };

// The common base of what handles point at. It has no virtual destructor, so an object must be
// deleted through its real type.
struct Object {
    Kind kind;
};

struct Provider : Object {
    Provider() : Object{Kind::Provider} {}
};

// Owns its two bcrypt handles. The key handle stays null until a blob is imported or
// NCryptFinalizeKey generates a key, and the exported functions use that null to tell an
// unfinished key from a usable one.
struct Key : Object {
    Key() : Object{Kind::Key} {}
    ~Key()
    {
        // The key goes before the algorithm provider it was made with. The null checks let a
        // half-built Key be deleted after a failed open or import.
        if (key)
            BCryptDestroyKey(key);
        if (algorithm)
            BCryptCloseAlgorithmProvider(algorithm, 0);
    }
    std::wstring algorithmId;
    std::wstring name;  // empty for a key that is not kept
    // Zero means that no length was set. It is not filled in for opened or imported keys.
    DWORD length = 0;   // in bits, for a key to be made
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_KEY_HANDLE key = nullptr;
};

Key* AsKey(NCRYPT_HANDLE handle)
{
    // The tag is read through the base before the downcast, so a provider handle yields null here.
    // The handle itself must be zero or point at a live object, because the tag can only be read
    // from valid memory.
    auto* object = reinterpret_cast<Object*>(handle);
    return object && object->kind == Kind::Key ? static_cast<Key*>(object) : nullptr;
}

bool IsProvider(NCRYPT_HANDLE handle)
{
    auto* object = reinterpret_cast<Object*>(handle);
    return object && object->kind == Kind::Provider;
}

// Set when the module is attached. With it KeyFile finds the folder of this module; a null handle
// would give the folder of the running program.
HMODULE g_module = nullptr;

// Builds the path of a key's file and creates the folder on the way. With the module at
// C:\t\n.dll, the name "a" gives C:\t\keys\a.key. The name is used unchanged, so it must be valid
// as a file name.
std::wstring KeyFile(const std::wstring& name)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(g_module, path, MAX_PATH);
    std::wstring folder(path, length);
    // Adding 1 keeps the trailing separator, so "keys" can be appended directly.
    folder.erase(folder.find_last_of(L"\\/") + 1);
    folder += L"keys";
    // The result is ignored because the folder normally exists from an earlier call; if it cannot
    // be made, opening the file fails later.
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\" + name + L".key";
}

// The algorithm and blob type of a private key blob, told by its magic.
struct BlobKind {
    ULONG magic;
    const wchar_t* algorithm;
    const wchar_t* blobType;
};

// A blob is accepted only if its magic has a row here. RSA has two rows because its private blob
// comes in a short and a full form, and each must be imported under its own type.
const BlobKind kBlobKinds[] = {
    {BCRYPT_ECDSA_PRIVATE_P256_MAGIC, BCRYPT_ECDSA_P256_ALGORITHM, BCRYPT_ECCPRIVATE_BLOB},
    {BCRYPT_ECDSA_PRIVATE_P384_MAGIC, BCRYPT_ECDSA_P384_ALGORITHM, BCRYPT_ECCPRIVATE_BLOB},
    {BCRYPT_ECDSA_PRIVATE_P521_MAGIC, BCRYPT_ECDSA_P521_ALGORITHM, BCRYPT_ECCPRIVATE_BLOB},
    {BCRYPT_RSAPRIVATE_MAGIC, BCRYPT_RSA_ALGORITHM, BCRYPT_RSAPRIVATE_BLOB},
    {BCRYPT_RSAFULLPRIVATE_MAGIC, BCRYPT_RSA_ALGORITHM, BCRYPT_RSAFULLPRIVATE_BLOB},
};

// Returns a pointer into the static table, which callers must not free, or null for an unknown
// magic or a blob too short to hold one, such as the content of an empty file.
const BlobKind* KindOfBlob(const BYTE* blob, DWORD size)
{
    ULONG magic = 0;
    if (size < sizeof(magic))
        return nullptr;
    // Copied rather than read through a cast, since the bytes need not be aligned for a ULONG.
    memcpy(&magic, blob, sizeof(magic));
    for (const BlobKind& kind : kBlobKinds)
        if (kind.magic == magic)
            return &kind;
    return nullptr;
}

// Expects a freshly made Key. On failure the algorithm handle may already be open; the caller
// deletes the Key, and its destructor closes what was opened.
SECURITY_STATUS ImportBlob(Key& key, const BYTE* blob, DWORD size)
{
    const BlobKind* kind = KindOfBlob(blob, size);
    if (!kind)
        return kInvalidParameter;
    key.algorithmId = kind->algorithm;
    NTSTATUS status = BCryptOpenAlgorithmProvider(&key.algorithm, kind->algorithm, nullptr, 0);
    if (status >= 0)
        status =
            BCryptImportKeyPair(key.algorithm, nullptr, kind->blobType, &key.key, const_cast<BYTE*>(blob), size, 0);
    return FromNtStatus(status);
}

SECURITY_STATUS ExportPrivateBlob(const Key& key, std::vector<BYTE>& blob)
{
    // Whatever is not RSA is exported as an elliptic curve blob. RSA uses the full form, which
    // KindOfBlob recognises when the file is read back.
    const wchar_t* type =
        key.algorithmId == BCRYPT_RSA_ALGORITHM ? BCRYPT_RSAFULLPRIVATE_BLOB : BCRYPT_ECCPRIVATE_BLOB;
    ULONG size = 0;
    // The first call only asks for the size and the second fills the buffer. A P-256 key takes 104
    // bytes: an 8-byte header and three numbers of 32 bytes.
    NTSTATUS status = BCryptExportKey(key.key, nullptr, type, nullptr, 0, &size, 0);
    if (status < 0)
        return FromNtStatus(status);
    blob.resize(size);
    status = BCryptExportKey(key.key, nullptr, type, blob.data(), size, &size, 0);
    // Trims the buffer to what was really written, so that no padding bytes reach the key file.
    blob.resize(size);
    return FromNtStatus(status);
}

// Replaces the file of an earlier key with the same name. A failed open also makes the write fail,
// so the test at the end covers both.
SECURITY_STATUS Keep(const std::wstring& name, const std::vector<BYTE>& blob)
{
    std::ofstream file(KeyFile(name).c_str(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
    return file ? ERROR_SUCCESS : kFail;
}

// The first name buffer wins. The result points into the caller's memory and must be
// zero-terminated, because the buffer's byte count is not consulted.
const wchar_t* KeyNameOf(const NCryptBufferDesc* parameters)
{
    if (!parameters)
        return nullptr;
    for (ULONG i = 0; i < parameters->cBuffers; ++i)
        if (parameters->pBuffers[i].BufferType == NCRYPTBUFFER_PKCS_KEY_NAME)
            return static_cast<const wchar_t*>(parameters->pBuffers[i].pvBuffer);
    return nullptr;
}

// Follows the usual two-call pattern: the needed size is reported first, even when the buffer is
// missing or too small. For an 8-byte value, a null output succeeds with 8 in written, and a
// 6-byte buffer gets kBufferTooSmall, also with 8. The written pointer must not be null.
SECURITY_STATUS Answer(const void* value, DWORD size, PBYTE output, DWORD outputSize, DWORD* written)
{
    *written = size;
    if (!output)
        return ERROR_SUCCESS;
    if (outputSize < size)
        return kBufferTooSmall;
    memcpy(output, value, size);
    return ERROR_SUCCESS;
}

const wchar_t* GroupOf(const std::wstring& algorithm)
{
    return algorithm == BCRYPT_RSA_ALGORITHM ? NCRYPT_RSA_ALGORITHM_GROUP : NCRYPT_ECDSA_ALGORITHM_GROUP;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_module = instance;
    return TRUE;
}

extern "C" {

// The provider name is ignored. Each call makes a separate object that the caller releases with
// NCryptFreeObject. Keys hold no link to it, so they may outlive it.
SECURITY_STATUS WINAPI NCryptOpenStorageProvider(NCRYPT_PROV_HANDLE* phProvider, LPCWSTR, DWORD)
{
    if (!phProvider)
        return kInvalidParameter;
    auto* provider = new (std::nothrow) Provider;
    if (!provider)
        return kNoMemory;
    *phProvider = reinterpret_cast<NCRYPT_PROV_HANDLE>(provider);
    return ERROR_SUCCESS;
}

SECURITY_STATUS WINAPI NCryptIsAlgSupported(NCRYPT_PROV_HANDLE hProvider, LPCWSTR pszAlgId, DWORD)
{
    if (!IsProvider(hProvider))
        return kInvalidHandle;
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    // Support is found out by opening the algorithm in bcrypt and closing it again; a failure of
    // any sort is reported as kNotSupported.
    const NTSTATUS status = BCryptOpenAlgorithmProvider(&algorithm, pszAlgId, nullptr, 0);
    if (status >= 0)
        BCryptCloseAlgorithmProvider(algorithm, 0);
    return status >= 0 ? ERROR_SUCCESS : kNotSupported;
}

SECURITY_STATUS WINAPI NCryptFreeObject(NCRYPT_HANDLE hObject)
{
    if (Key* key = AsKey(hObject)) {
        delete key;
        return ERROR_SUCCESS;
    }
    if (IsProvider(hObject)) {
        // The cast back to the real type is valid because IsProvider has just checked the tag.
        delete reinterpret_cast<Provider*>(hObject);
        return ERROR_SUCCESS;
    }
    return kInvalidHandle;
}

SECURITY_STATUS WINAPI NCryptFreeBuffer(PVOID pvInput)
{
    // The buffer must have been allocated on the process heap.
    HeapFree(GetProcessHeap(), 0, pvInput);
    return ERROR_SUCCESS;
}

SECURITY_STATUS WINAPI NCryptOpenKey(NCRYPT_PROV_HANDLE hProvider, NCRYPT_KEY_HANDLE* phKey, LPCWSTR pszKeyName, DWORD,
                                     DWORD)
{
    if (!IsProvider(hProvider))
        return kInvalidHandle;
    if (!phKey || !pszKeyName)
        return kInvalidParameter;
    std::ifstream file(KeyFile(pszKeyName).c_str(), std::ios::binary);
    // A name without a file is reported as a missing key set, which sets it apart from a file
    // whose content cannot be imported.
    if (!file)
        return kBadKeyset;
    const std::vector<BYTE> blob((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto* key = new (std::nothrow) Key;
    if (!key)
        return kNoMemory;
    key->name = pszKeyName;
    // The blob alone decides the algorithm, through its magic, so the file stores no other data
    // about the key.
    const SECURITY_STATUS status = ImportBlob(*key, blob.data(), static_cast<DWORD>(blob.size()));
    if (status != ERROR_SUCCESS) {
        delete key;
        return status;
    }
    *phKey = reinterpret_cast<NCRYPT_KEY_HANDLE>(key);
    return ERROR_SUCCESS;
}

// First of up to three steps: this opens the algorithm and notes the name, NCryptSetProperty may
// then set a length, and NCryptFinalizeKey generates the key. No file is touched until the last
// step, which replaces a kept key of the same name.
SECURITY_STATUS WINAPI NCryptCreatePersistedKey(NCRYPT_PROV_HANDLE hProvider, NCRYPT_KEY_HANDLE* phKey,
                                                LPCWSTR pszAlgId, LPCWSTR pszKeyName, DWORD, DWORD)
{
    if (!IsProvider(hProvider))
        return kInvalidHandle;
    if (!phKey || !pszAlgId)
        return kInvalidParameter;
    auto* key = new (std::nothrow) Key;
    if (!key)
        return kNoMemory;
    key->algorithmId = pszAlgId;
    key->name = pszKeyName ? pszKeyName : L"";
    const NTSTATUS status = BCryptOpenAlgorithmProvider(&key->algorithm, pszAlgId, nullptr, 0);
    if (status < 0) {
        delete key;
        return FromNtStatus(status);
    }
    *phKey = reinterpret_cast<NCRYPT_KEY_HANDLE>(key);
    return ERROR_SUCCESS;
}

SECURITY_STATUS WINAPI NCryptSetProperty(NCRYPT_HANDLE hObject, LPCWSTR pszProperty, PBYTE pbInput, DWORD cbInput,
                                         DWORD)
{
    Key* key = AsKey(hObject);
    if (!key)
        return kInvalidHandle;
    // Only the length can be set, as exactly one DWORD, and only before the key exists, since a
    // finished key cannot change its size.
    if (wcscmp(pszProperty, NCRYPT_LENGTH_PROPERTY) != 0 || cbInput != sizeof(DWORD) || key->key)
        return kNotSupported;
    memcpy(&key->length, pbInput, sizeof(DWORD));
    return ERROR_SUCCESS;
}

// Makes the key; a named one is kept. bcrypt gives every key of a curve its
// size by itself; an RSA key without a length set is 2048 bits.
SECURITY_STATUS WINAPI NCryptFinalizeKey(NCRYPT_KEY_HANDLE hKey, DWORD)
{
    Key* key = AsKey(hKey);
    // A finished key is refused, because generating again would overwrite its bcrypt handle and
    // leak it.
    if (!key || key->key)
        return kInvalidHandle;
    // A length that was set wins: 3072 stays 3072, for a curve as well as for RSA.
    const ULONG bits = key->length ? key->length : key->algorithmId == BCRYPT_RSA_ALGORITHM ? 2048 : 0;
    NTSTATUS status = BCryptGenerateKeyPair(key->algorithm, &key->key, bits, 0);
    // bcrypt lets a generated pair be used or exported only after this call.
    if (status >= 0)
        status = BCryptFinalizeKeyPair(key->key, 0);
    if (status < 0)
        return FromNtStatus(status);
    // An unnamed key lives only as long as its handle.
    if (key->name.empty())
        return ERROR_SUCCESS;
    std::vector<BYTE> blob;
    const SECURITY_STATUS exported = ExportPrivateBlob(*key, blob);
    return exported == ERROR_SUCCESS ? Keep(key->name, blob) : exported;
}

SECURITY_STATUS WINAPI NCryptImportKey(NCRYPT_PROV_HANDLE hProvider, NCRYPT_KEY_HANDLE, LPCWSTR pszBlobType,
                                       NCryptBufferDesc* pParameterList, NCRYPT_KEY_HANDLE* phKey, PBYTE pbData,
                                       DWORD cbData, DWORD)
{
    if (!IsProvider(hProvider))
        return kInvalidHandle;
    if (!phKey || !pbData || !pszBlobType)
        return kInvalidParameter;
    const BlobKind* kind = KindOfBlob(pbData, cbData);
    // The type the caller declares must match the one told by the magic. A short RSA private blob
    // passed as the full type is refused before any Key is made.
    if (!kind || wcscmp(kind->blobType, pszBlobType) != 0)
        return kInvalidParameter;
    auto* key = new (std::nothrow) Key;
    if (!key)
        return kNoMemory;
    SECURITY_STATUS status = ImportBlob(*key, pbData, cbData);
    // The import comes first, so a blob that bcrypt rejects leaves no file behind and does not
    // replace a kept key.
    if (const wchar_t* name = KeyNameOf(pParameterList); name && status == ERROR_SUCCESS) {
        key->name = name;
        // Stores the bytes as they were given, not a new export; NCryptOpenKey can read both RSA
        // forms.
        status = Keep(key->name, std::vector<BYTE>(pbData, pbData + cbData));
    }
    if (status != ERROR_SUCCESS) {
        delete key;
        return status;
    }
    *phKey = reinterpret_cast<NCRYPT_KEY_HANDLE>(key);
    return ERROR_SUCCESS;
}

SECURITY_STATUS WINAPI NCryptExportKey(NCRYPT_KEY_HANDLE hKey, NCRYPT_KEY_HANDLE, LPCWSTR pszBlobType,
                                       NCryptBufferDesc*, PBYTE pbOutput, DWORD cbOutput, DWORD* pcbResult, DWORD)
{
    Key* key = AsKey(hKey);
    if (!key || !key->key)
        return kInvalidHandle;
    ULONG written = 0;
    // The blob type goes to bcrypt unchanged, so public forms work too. A null output asks only
    // for the size.
    const NTSTATUS status = BCryptExportKey(key->key, nullptr, pszBlobType, pbOutput, cbOutput, &written, 0);
    *pcbResult = written;
    return FromNtStatus(status);
}

SECURITY_STATUS WINAPI NCryptGetProperty(NCRYPT_HANDLE hObject, LPCWSTR pszProperty, PBYTE pbOutput, DWORD cbOutput,
                                         DWORD* pcbResult, DWORD)
{
    Key* key = AsKey(hObject);
    if (!key || !key->key)
        return kInvalidHandle;
    const std::wstring property = pszProperty;
    if (property == NCRYPT_LENGTH_PROPERTY) {
        DWORD bits = 0;
        ULONG written = 0;
        const NTSTATUS status =
            BCryptGetProperty(key->key, BCRYPT_KEY_LENGTH, reinterpret_cast<PUCHAR>(&bits), sizeof(bits), &written, 0);
        if (status < 0)
            return FromNtStatus(status);
        return Answer(&bits, sizeof(bits), pbOutput, cbOutput, pcbResult);
    }
    const std::wstring* text = nullptr;
    const std::wstring group = GroupOf(key->algorithmId);
    if (property == NCRYPT_ALGORITHM_PROPERTY)
        text = &key->algorithmId;
    else if (property == NCRYPT_ALGORITHM_GROUP_PROPERTY)
        text = &group;
    else if (property == NCRYPT_NAME_PROPERTY && !key->name.empty())
        text = &key->name;
    if (!text)
        return kNotSupported;
    // Counted in DWORDs from the start, as the interface counts.
    const DWORD characters = static_cast<DWORD>(text->size()) + 1;
    return Answer(text->c_str(), characters * DWORD{sizeof(wchar_t)}, pbOutput, cbOutput, pcbResult);
}

SECURITY_STATUS WINAPI NCryptSignHash(NCRYPT_KEY_HANDLE hKey, VOID* pPaddingInfo, PBYTE pbHashValue, DWORD cbHashValue,
                                      PBYTE pbSignature, DWORD cbSignature, DWORD* pcbResult, DWORD dwFlags)
{
    Key* key = AsKey(hKey);
    if (!key || !key->key)
        return kInvalidHandle;
    // The padding flags have the same values in both interfaces.
    ULONG written = 0;
    // The silent flag concerns key storage prompts and means nothing to bcrypt, so it is masked
    // out. With a null signature buffer the call only reports the size, 64 bytes for P-256.
    const NTSTATUS status = BCryptSignHash(key->key, pPaddingInfo, pbHashValue, cbHashValue, pbSignature, cbSignature,
                                           &written, dwFlags & ~NCRYPT_SILENT_FLAG);
    *pcbResult = written;
    return FromNtStatus(status);
}

SECURITY_STATUS WINAPI NCryptVerifySignature(NCRYPT_KEY_HANDLE hKey, VOID* pPaddingInfo, PBYTE pbHashValue,
                                             DWORD cbHashValue, PBYTE pbSignature, DWORD cbSignature, DWORD dwFlags)
{
    Key* key = AsKey(hKey);
    if (!key || !key->key)
        return kInvalidHandle;
    // A signature that does not match comes back from bcrypt as 0xC000A000 and leaves here as
    // kBadSignature.
    return FromNtStatus(BCryptVerifySignature(key->key, pPaddingInfo, pbHashValue, cbHashValue, pbSignature,
                                              cbSignature, dwFlags & ~NCRYPT_SILENT_FLAG));
}

// Deletes the kept key and frees the handle.
SECURITY_STATUS WINAPI NCryptDeleteKey(NCRYPT_KEY_HANDLE hKey, DWORD)
{
    Key* key = AsKey(hKey);
    if (!key)
        return kInvalidHandle;
    // The file's absence is not an error: a named key that was never finalized has no file yet.
    if (!key->name.empty())
        DeleteFileW(KeyFile(key->name).c_str());
    // The handle is invalid from here on, so the caller must not pass it to NCryptFreeObject as
    // well.
    delete key;
    return ERROR_SUCCESS;
}

}  // extern "C"
