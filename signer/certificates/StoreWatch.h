#pragma once
#include "KernelHandle.h"
#include "UniqueHandle.h"

#include <windows.h>

namespace detail {
inline void CloseRegistryKey(HKEY key) noexcept
{
    RegCloseKey(key);
}
}  // namespace detail

using UniqueRegistryKey = UniqueHandle<HKEY, detail::CloseRegistryKey>;

// Tells whether the certificate stores of the user or of the machine have
// changed since it last answered: the platform keeps them under
// Software\Microsoft\SystemCertificates, and a change anywhere below that key
// (a root added or removed, a CA store written) signals its watch. A watch
// that cannot be set up answers that they changed, every time.
class StoreWatch {
public:
    // Arms the watches; true when a change came since the last call, or
    // when they were not armed before.
    bool ChangedSinceLastAsked();

private:
    struct Watch {
        UniqueRegistryKey key;
        UniqueKernelHandle changed;
    };
    static bool Arm(Watch& watch, HKEY root);

    Watch m_user;
    Watch m_machine;
};
