// What Wine and the module's statically linked C++ runtime keep for good,
// each shown by its bare calls alone, repeated: the figures that the
// long-use tests rest on.
//
// Wine keeps, and the long-use tests allow:
//  - one open registry key for every acquisition of a key container (not of
//    a verify-only context), after CryptReleaseContext too, and no bytes;
//  - the __WINE_WINSPOOL_MUTEX__ handle for every load of winspool.drv,
//    which the module's cryptui.dll brings in through comdlg32.dll, and no bytes.
// The module's C++ runtime, linked statically, keeps nothing (the last tests).
#include "CryptOwners.h"
#include "ProcessFigures.h"
#include "TestCertificateStore.h"

#include <windows.h>
#include <wincrypt.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 40;
// Rounds before the count starts: what the system's libraries set up on first use stays.
constexpr int kWarmUp = 3;

using Kinds = std::map<std::wstring, int>;

// What a run of rounds left behind.
struct Residue {
    long handles = 0;
    long long bytes = 0;
    long tlsSlots = 0;
    Kinds kinds;  // the handles kept, by object type and the last part of the object's name
};

std::wstring ObjectText(HANDLE handle, OBJECT_INFORMATION_CLASS what)
{
    alignas(8) BYTE buffer[2048];
    ULONG length = 0;
    if (!NT_SUCCESS(NtQueryObject(handle, what, buffer, sizeof(buffer), &length)))
        return L"?";
    // Both answers start with the text.
    const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer);
    return std::wstring(text->Buffer, text->Length / sizeof(wchar_t));
}

std::wstring KindOf(ULONG_PTR value)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(value);
    std::wstring kind = ObjectText(handle, ObjectTypeInformation);
    const std::wstring name = ObjectText(handle, ObjectNameInformation);
    const size_t last = name.rfind(L'\\');
    if (last != std::wstring::npos)
        kind += L" " + name.substr(last + 1);
    return kind;
}

// Free TLS slots, counted by taking all there are and giving them back.
long FreeTlsSlots()
{
    std::vector<DWORD> taken;
    for (DWORD slot; (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;)
        taken.push_back(slot);
    for (DWORD slot : taken)
        TlsFree(slot);
    return static_cast<long>(taken.size());
}

Residue ResidueOf(const std::function<void()>& round)
{
    for (int i = 0; i < kWarmUp; ++i)
        round();
    const long slotsBefore = FreeTlsSlots();
    const std::set<ULONG_PTR> before = OpenHandleValues();
    const SIZE_T bytesBefore = CurrentFigures().heapBytes;
    for (int i = 0; i < kRounds; ++i)
        round();
    const SIZE_T bytesAfter = CurrentFigures().heapBytes;
    const std::set<ULONG_PTR> after = OpenHandleValues();
    Residue residue;
    residue.tlsSlots = slotsBefore - FreeTlsSlots();
    residue.handles = static_cast<long>(after.size()) - static_cast<long>(before.size());
    residue.bytes = static_cast<long long>(bytesAfter) - static_cast<long long>(bytesBefore);
    for (ULONG_PTR value : after)
        if (!before.count(value))
            ++residue.kinds[KindOf(value)];
    return residue;
}

std::wstring Widen(const char* text)
{
    return std::wstring(text, text + strlen(text));
}

std::wstring ContainerOf(HCRYPTPROV provider)
{
    char name[MAX_PATH] = {};
    DWORD size = sizeof(name);
    if (!CryptGetProvParam(provider, PP_CONTAINER, reinterpret_cast<BYTE*>(name), &size, 0))
        return L"?";
    return Widen(name);
}

// As the library's provider and the signer take a container: made when it is missing.
UniqueCryptProv AcquireContainer(const wchar_t* container, DWORD type)
{
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, container, nullptr, type, 0) &&
        (GetLastError() != static_cast<DWORD>(NTE_BAD_KEYSET) ||
         !CryptAcquireContextW(&provider, container, nullptr, type, CRYPT_NEWKEYSET)))
        provider = 0;
    return UniqueCryptProv(provider);
}

void ExpectKeyPerRound(const std::function<UniqueCryptProv()>& acquire)
{
    std::wstring container;
    const Residue residue = ResidueOf([&] {
        const UniqueCryptProv provider = acquire();
        ASSERT_TRUE(provider);
        container = ContainerOf(provider.get());
    });
    EXPECT_EQ(residue.handles, kRounds);
    EXPECT_EQ(residue.kinds, (Kinds{{L"Key " + container, kRounds}}));
    EXPECT_EQ(residue.bytes, 0);
    EXPECT_EQ(residue.tlsSlots, 0);
}

// The two contexts of the library's provider that hold no keys.
TEST(PlatformResidue, VerifyOnlyContextsKeepNothing)
{
    const Residue residue = ResidueOf([] {
        HCRYPTPROV dss = 0;
        HCRYPTPROV rsa = 0;
        ASSERT_TRUE(CryptAcquireContextW(&dss, nullptr, nullptr, PROV_DSS, CRYPT_VERIFYCONTEXT));
        const UniqueCryptProv ownedDss(dss);
        ASSERT_TRUE(CryptAcquireContextW(&rsa, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT));
        const UniqueCryptProv ownedRsa(rsa);
    });
    EXPECT_EQ(residue.handles, 0);
    EXPECT_EQ(residue.bytes, 0);
}

// The library's own key store, which its provider opens as the module starts.
TEST(PlatformResidue, EveryAcquisitionOfTheLibrarysKeyStoreKeepsOneRegistryKey)
{
    ExpectKeyPerRound([] { return AcquireContainer(L"ApacheXML-SecurityKeyStore", PROV_RSA_AES); });
}

// The default container, which a selection takes.
TEST(PlatformResidue, EveryAcquisitionOfTheDefaultContainerKeepsOneRegistryKey)
{
    ExpectKeyPerRound([] { return AcquireContainer(nullptr, PROV_RSA_FULL); });
}

// A certificate's key container, which Sign takes.
TEST(PlatformResidue, EveryAcquisitionOfACertificatesPrivateKeyKeepsOneRegistryKey)
{
    InstallTestCertificates();
    const UniqueCertStore store(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"MY"));
    ASSERT_TRUE(store);
    const UniqueCertContext certificate = FindTestCertificate(store.get(), Rsa1024Certificate());
    ASSERT_TRUE(certificate);
    ExpectKeyPerRound([&] { return std::move(AcquireCertificateKey(certificate.get()).owned); });
}

// The module imports cryptui.dll for the certificate dialog; it brings in
// comdlg32.dll and with it winspool.drv, and all three go when it goes.
TEST(PlatformResidue, EveryLoadOfTheSpoolerKeepsItsMutex)
{
    ASSERT_EQ(GetModuleHandleW(L"winspool.drv"), nullptr);
    const Residue residue = ResidueOf([] {
        const HMODULE dialogs = LoadLibraryW(L"cryptui.dll");
        ASSERT_TRUE(dialogs);
        EXPECT_TRUE(GetModuleHandleW(L"winspool.drv"));
        FreeLibrary(dialogs);
        EXPECT_EQ(GetModuleHandleW(L"winspool.drv"), nullptr);
    });
    EXPECT_EQ(residue.handles, kRounds);
    EXPECT_EQ(residue.kinds, (Kinds{{L"Mutant __WINE_WINSPOOL_MUTEX__", kRounds}}));
    EXPECT_EQ(residue.bytes, 0);
    EXPECT_EQ(residue.tlsSlots, 0);
}

// The module's C++ runtime, linked statically, answered by the module's own
// thread primitives. (winpthreads, which answered it before, kept a TLS slot,
// a thread handle, an event, two semaphores and 805 bytes at every load; the
// host ran out of TLS slots after about 1080 loads and winpthreads aborted it
// at the next.) The probe's streams flush at unload and ask for the thread's
// exception state, so every round makes the runtime's thread key and gives it
// back.
TEST(PlatformResidue, EveryLoadOfTheModulesRuntimeKeepsNothing)
{
    const Residue residue = ResidueOf([] {
        const HMODULE probe = LoadLibraryW(L"RuntimeProbe.dll");
        ASSERT_TRUE(probe);
        FreeLibrary(probe);
    });
    EXPECT_EQ(residue.handles, 0);
    EXPECT_EQ(residue.kinds, Kinds{});
    EXPECT_EQ(residue.bytes, 0);
    EXPECT_EQ(residue.tlsSlots, 0);
}

using ThrowAndCatch = int (*)(int);

DWORD WINAPI ThrowAndCatchOnce(LPVOID function)
{
    return reinterpret_cast<ThrowAndCatch>(function)(1);
}

// A thread that throws in the runtime gets exception state of its own, which
// must go when the thread ends, though the module asks for no thread
// notifications.
TEST(PlatformResidue, AThreadThatThrowsInTheRuntimeKeepsNothingWhenItEnds)
{
    const HMODULE probe = LoadLibraryW(L"RuntimeProbe.dll");
    ASSERT_TRUE(probe);
    const auto throwAndCatch =
        reinterpret_cast<ThrowAndCatch>(reinterpret_cast<void (*)()>(GetProcAddress(probe, "RuntimeProbeThrow")));
    ASSERT_TRUE(throwAndCatch);
    const Residue residue = ResidueOf([&] {
        const HANDLE thread =
            CreateThread(nullptr, 0, ThrowAndCatchOnce, reinterpret_cast<LPVOID>(throwAndCatch), 0, nullptr);
        ASSERT_TRUE(thread);
        WaitForSingleObject(thread, INFINITE);
        DWORD caught = 0;
        GetExitCodeThread(thread, &caught);
        CloseHandle(thread);
        EXPECT_EQ(caught, 1u);
    });
    FreeLibrary(probe);
    EXPECT_EQ(residue.handles, 0);
    EXPECT_EQ(residue.bytes, 0);
    EXPECT_EQ(residue.tlsSlots, 0);
}

}  // namespace
