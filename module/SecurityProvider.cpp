// The provider opens a key container of the library's own in the user's
// profile and, when it finds none, deletes whatever is left of it and makes
// it anew. Two processes that both find it missing each do that; the second
// one's making fails, and its load ends with a box. A mutex of the session
// lets one load at a time through. A holder that never lets go costs only the
// wait, after which the provider is made as it would be without the mutex.
#include "SecurityProvider.h"

#include "BCryptHash.h"
#include "KernelHandle.h"

#include <xsec/enc/WinCAPI/WinCAPICryptoProvider.hpp>

namespace {

// The CryptoAPI provider, with the digests that it cannot make (SHA-384,
// for ecdsa-sha384) made by CNG.
class CSecurityProvider : public WinCAPICryptoProvider {
public:
    XSECCryptoHash* hash(XSECCryptoHash::HashType type) const override
    {
        if (CBCryptHash::Makes(type))
            return new CBCryptHash(type);
        return WinCAPICryptoProvider::hash(type);
    }
    bool algorithmSupported(XSECCryptoHash::HashType type) const override
    {
        return CBCryptHash::Makes(type) || WinCAPICryptoProvider::algorithmSupported(type);
    }
    using WinCAPICryptoProvider::algorithmSupported;
};

constexpr wchar_t kKeyStoreMutex[] = L"Local\\QuillforgePennaLiteAX.XmlSecurityKeyStore";
// The holder only opens or makes a container; that takes milliseconds.
constexpr DWORD kLongestWaitMs = 10000;

class CKeyStoreTurn {
public:
    CKeyStoreTurn() : m_mutex(CreateMutexW(nullptr, FALSE, kKeyStoreMutex))
    {
        if (!m_mutex)
            return;
        // An abandoned mutex is ours now: its holder ended without letting go.
        const DWORD waited = WaitForSingleObject(m_mutex.get(), kLongestWaitMs);
        m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    ~CKeyStoreTurn()
    {
        if (m_held)
            ReleaseMutex(m_mutex.get());
    }
    CKeyStoreTurn(const CKeyStoreTurn&) = delete;
    CKeyStoreTurn& operator=(const CKeyStoreTurn&) = delete;

private:
    UniqueKernelHandle m_mutex;
    bool m_held = false;
};

}  // namespace

std::unique_ptr<XSECCryptoProvider> CreateSecurityProvider()
{
    const CKeyStoreTurn turn;
    return std::make_unique<CSecurityProvider>();
}
