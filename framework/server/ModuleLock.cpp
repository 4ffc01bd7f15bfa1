/*
 * Keeps one interlocked count; comparing and exchanging 0 with 0 reads it without changing it.
 */
#include "ModuleLock.h"

#include <windows.h>

namespace {
volatile LONG g_locks = 0;
}

void AfxOleLockApp() noexcept
{
    InterlockedIncrement(&g_locks);
}
void AfxOleUnlockApp() noexcept
{
    InterlockedDecrement(&g_locks);
}
bool AfxOleCanExitApp() noexcept
{
    return InterlockedCompareExchange(&g_locks, 0, 0) == 0;
}
