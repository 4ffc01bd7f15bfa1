#pragma once

// Counts the module's live objects and the hosts' server locks, which keep
// the module loaded.
void AfxOleLockApp() noexcept;
void AfxOleUnlockApp() noexcept;
bool AfxOleCanExitApp() noexcept;
