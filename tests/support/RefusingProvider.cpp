// A cryptographic service provider that refuses every request with "Access
// denied" (NTE_PERM), as a provider does whose key the user may not use. The
// test certificates install it under its own name and give one certificate a
// key container in it. Every entry point that a provider must have is here
// with its own parameters, so the caller's stack is right whichever it calls.
#include <windows.h>
#include <wincrypt.h>

namespace {

BOOL Refuse()
{
    SetLastError(static_cast<DWORD>(NTE_PERM));
    return FALSE;
}

}  // namespace

#define REFUSED_ENTRY(name, ...)                                   \
    extern "C" __declspec(dllexport) BOOL WINAPI name(__VA_ARGS__) \
    {                                                              \
        return Refuse();                                           \
    }

REFUSED_ENTRY(CPAcquireContext, HCRYPTPROV*, LPCSTR, DWORD, void*)
REFUSED_ENTRY(CPReleaseContext, HCRYPTPROV, DWORD)
REFUSED_ENTRY(CPGenKey, HCRYPTPROV, ALG_ID, DWORD, HCRYPTKEY*)
REFUSED_ENTRY(CPDeriveKey, HCRYPTPROV, ALG_ID, HCRYPTHASH, DWORD, HCRYPTKEY*)
REFUSED_ENTRY(CPDestroyKey, HCRYPTPROV, HCRYPTKEY)
REFUSED_ENTRY(CPSetKeyParam, HCRYPTPROV, HCRYPTKEY, DWORD, const BYTE*, DWORD)
REFUSED_ENTRY(CPGetKeyParam, HCRYPTPROV, HCRYPTKEY, DWORD, BYTE*, DWORD*, DWORD)
REFUSED_ENTRY(CPSetProvParam, HCRYPTPROV, DWORD, const BYTE*, DWORD)
REFUSED_ENTRY(CPGetProvParam, HCRYPTPROV, DWORD, BYTE*, DWORD*, DWORD)
REFUSED_ENTRY(CPSetHashParam, HCRYPTPROV, HCRYPTHASH, DWORD, const BYTE*, DWORD)
REFUSED_ENTRY(CPGetHashParam, HCRYPTPROV, HCRYPTHASH, DWORD, BYTE*, DWORD*, DWORD)
REFUSED_ENTRY(CPExportKey, HCRYPTPROV, HCRYPTKEY, HCRYPTKEY, DWORD, DWORD, BYTE*, DWORD*)
REFUSED_ENTRY(CPImportKey, HCRYPTPROV, const BYTE*, DWORD, HCRYPTKEY, DWORD, HCRYPTKEY*)
REFUSED_ENTRY(CPEncrypt, HCRYPTPROV, HCRYPTKEY, HCRYPTHASH, BOOL, DWORD, BYTE*, DWORD*, DWORD)
REFUSED_ENTRY(CPDecrypt, HCRYPTPROV, HCRYPTKEY, HCRYPTHASH, BOOL, DWORD, BYTE*, DWORD*)
REFUSED_ENTRY(CPCreateHash, HCRYPTPROV, ALG_ID, HCRYPTKEY, DWORD, HCRYPTHASH*)
REFUSED_ENTRY(CPHashData, HCRYPTPROV, HCRYPTHASH, const BYTE*, DWORD, DWORD)
REFUSED_ENTRY(CPHashSessionKey, HCRYPTPROV, HCRYPTHASH, HCRYPTKEY, DWORD)
REFUSED_ENTRY(CPSignHash, HCRYPTPROV, HCRYPTHASH, DWORD, LPCWSTR, DWORD, BYTE*, DWORD*)
REFUSED_ENTRY(CPDestroyHash, HCRYPTPROV, HCRYPTHASH)
REFUSED_ENTRY(CPVerifySignature, HCRYPTPROV, HCRYPTHASH, const BYTE*, DWORD, HCRYPTKEY, LPCWSTR, DWORD)
REFUSED_ENTRY(CPGenRandom, HCRYPTPROV, DWORD, BYTE*)
REFUSED_ENTRY(CPGetUserKey, HCRYPTPROV, DWORD, HCRYPTKEY*)
