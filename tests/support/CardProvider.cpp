// A cryptographic service provider that behaves as a smart card in a reader:
// its keys live in Microsoft's enhanced provider, to which it hands every
// request on, and the tests pull the card out and put it back. While the
// card is out, nothing acquires a key (SCARD_E_NO_SMARTCARD); a handle
// opened before the card was pulled no longer signs (SCARD_W_REMOVED_CARD),
// even after the card is back, as a real card's session is gone. The
// requests that the signer makes are handed on; every other entry point
// refuses, with its own parameters, so the caller's stack is right.
#include <windows.h>
#include <wincrypt.h>
#include <winscard.h>

namespace {

// The card's insertions so far; a handle remembers the one it was opened in.
LONG g_insertion = 1;
LONG g_present = 1;
// Every acquisition of a key of the card opens a session, and a real card
// would ask for its PIN at each.
LONG g_sessions = 0;

struct CardSession {
    HCRYPTPROV keys;
    LONG insertion;
};

CardSession* SessionOf(HCRYPTPROV provider)
{
    return reinterpret_cast<CardSession*>(provider);
}

BOOL Fail(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

}  // namespace

// For the tests, found by GetProcAddress.
extern "C" __declspec(dllexport) void WINAPI PullCardOut()
{
    InterlockedExchange(&g_present, 0);
    InterlockedIncrement(&g_insertion);
}

extern "C" __declspec(dllexport) void WINAPI PutCardBack()
{
    InterlockedExchange(&g_present, 1);
}

extern "C" __declspec(dllexport) LONG WINAPI CardSessionsOpened()
{
    return g_sessions;
}

extern "C" __declspec(dllexport) BOOL WINAPI
    CPAcquireContext(HCRYPTPROV* provider, LPCSTR container, DWORD flags, void*)
{
    if (!g_present)
        return Fail(static_cast<DWORD>(SCARD_E_NO_SMARTCARD));
    HCRYPTPROV keys = 0;
    if (!CryptAcquireContextA(&keys, container, MS_ENHANCED_PROV_A, PROV_RSA_FULL, flags))
        return FALSE;
    *provider = reinterpret_cast<HCRYPTPROV>(new CardSession{keys, g_insertion});
    InterlockedIncrement(&g_sessions);
    return TRUE;
}

extern "C" __declspec(dllexport) BOOL WINAPI CPReleaseContext(HCRYPTPROV provider, DWORD)
{
    CardSession* session = SessionOf(provider);
    CryptReleaseContext(session->keys, 0);
    delete session;
    return TRUE;
}

extern "C" __declspec(dllexport) BOOL WINAPI CPGetUserKey(HCRYPTPROV provider, DWORD keySpec, HCRYPTKEY* key)
{
    return CryptGetUserKey(SessionOf(provider)->keys, keySpec, key);
}

extern "C" __declspec(dllexport) BOOL WINAPI CPDestroyKey(HCRYPTPROV, HCRYPTKEY key)
{
    return CryptDestroyKey(key);
}

extern "C" __declspec(dllexport) BOOL WINAPI
    CPExportKey(HCRYPTPROV, HCRYPTKEY key, HCRYPTKEY exchangeKey, DWORD type, DWORD flags, BYTE* data, DWORD* size)
{
    return CryptExportKey(key, exchangeKey, type, flags, data, size);
}

extern "C" __declspec(dllexport) BOOL WINAPI
    CPGetKeyParam(HCRYPTPROV, HCRYPTKEY key, DWORD parameter, BYTE* data, DWORD* size, DWORD flags)
{
    return CryptGetKeyParam(key, parameter, data, size, flags);
}

extern "C" __declspec(dllexport) BOOL WINAPI
    CPCreateHash(HCRYPTPROV provider, ALG_ID algorithm, HCRYPTKEY key, DWORD flags, HCRYPTHASH* hash)
{
    return CryptCreateHash(SessionOf(provider)->keys, algorithm, key, flags, hash);
}

extern "C" __declspec(dllexport) BOOL WINAPI
    CPSetHashParam(HCRYPTPROV, HCRYPTHASH hash, DWORD parameter, const BYTE* data, DWORD flags)
{
    return CryptSetHashParam(hash, parameter, data, flags);
}

extern "C" __declspec(dllexport) BOOL WINAPI
    CPGetHashParam(HCRYPTPROV, HCRYPTHASH hash, DWORD parameter, BYTE* data, DWORD* size, DWORD flags)
{
    return CryptGetHashParam(hash, parameter, data, size, flags);
}

extern "C" __declspec(dllexport) BOOL WINAPI
    CPHashData(HCRYPTPROV, HCRYPTHASH hash, const BYTE* data, DWORD size, DWORD flags)
{
    return CryptHashData(hash, data, size, flags);
}

extern "C" __declspec(dllexport) BOOL WINAPI CPDestroyHash(HCRYPTPROV, HCRYPTHASH hash)
{
    return CryptDestroyHash(hash);
}

extern "C" __declspec(dllexport) BOOL WINAPI CPSignHash(HCRYPTPROV provider, HCRYPTHASH hash, DWORD keySpec,
                                                        LPCWSTR description, DWORD flags, BYTE* signature, DWORD* size)
{
    if (!g_present || SessionOf(provider)->insertion != g_insertion)
        return Fail(static_cast<DWORD>(SCARD_W_REMOVED_CARD));
    return CryptSignHashW(hash, keySpec, description, flags, signature, size);
}

#define REFUSED_ENTRY(name, ...)                                   \
    extern "C" __declspec(dllexport) BOOL WINAPI name(__VA_ARGS__) \
    {                                                              \
        return Fail(static_cast<DWORD>(NTE_PERM));                 \
    }

REFUSED_ENTRY(CPGenKey, HCRYPTPROV, ALG_ID, DWORD, HCRYPTKEY*)
REFUSED_ENTRY(CPDeriveKey, HCRYPTPROV, ALG_ID, HCRYPTHASH, DWORD, HCRYPTKEY*)
REFUSED_ENTRY(CPSetKeyParam, HCRYPTPROV, HCRYPTKEY, DWORD, const BYTE*, DWORD)
REFUSED_ENTRY(CPSetProvParam, HCRYPTPROV, DWORD, const BYTE*, DWORD)
REFUSED_ENTRY(CPGetProvParam, HCRYPTPROV, DWORD, BYTE*, DWORD*, DWORD)
REFUSED_ENTRY(CPImportKey, HCRYPTPROV, const BYTE*, DWORD, HCRYPTKEY, DWORD, HCRYPTKEY*)
REFUSED_ENTRY(CPEncrypt, HCRYPTPROV, HCRYPTKEY, HCRYPTHASH, BOOL, DWORD, BYTE*, DWORD*, DWORD)
REFUSED_ENTRY(CPDecrypt, HCRYPTPROV, HCRYPTKEY, HCRYPTHASH, BOOL, DWORD, BYTE*, DWORD*)
REFUSED_ENTRY(CPHashSessionKey, HCRYPTPROV, HCRYPTHASH, HCRYPTKEY, DWORD)
REFUSED_ENTRY(CPVerifySignature, HCRYPTPROV, HCRYPTHASH, const BYTE*, DWORD, HCRYPTKEY, LPCWSTR, DWORD)
REFUSED_ENTRY(CPGenRandom, HCRYPTPROV, DWORD, BYTE*)
