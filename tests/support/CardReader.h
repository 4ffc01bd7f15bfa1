#pragma once
#include "UniqueHandle.h"

#include <windows.h>

namespace detail {
inline void UnloadModule(HMODULE module) noexcept
{
    FreeLibrary(module);
}
}  // namespace detail

// The reader of the test smart card (CardCertificate's key): pulls the card
// out of the card provider and puts it back, in this process.
class CardReader {
public:
    // Loads the card provider that the platform loads for the card's key.
    CardReader();

    // Until put back, no key of the card is acquired; handles opened before
    // never sign again.
    void PullOut() const { m_pullOut(); }
    void PutBack() const { m_putBack(); }
    // The acquisitions of the card's key so far in this process.
    long SessionsOpened() const { return m_sessionsOpened(); }

private:
    UniqueHandle<HMODULE, detail::UnloadModule> m_provider;
    void(WINAPI* m_pullOut)() = nullptr;
    void(WINAPI* m_putBack)() = nullptr;
    LONG(WINAPI* m_sessionsOpened)() = nullptr;
};
