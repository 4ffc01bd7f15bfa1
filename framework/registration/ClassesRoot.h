#pragma once
#include <windows.h>

#include "RegistryKey.h"

// Where registration writes: the machine's classes (HKEY_CLASSES_ROOT, as
// regsvr32 registers) or the current user's (HKCU\Software\Classes).
enum class RegistrationScope { PerMachine, PerUser };

RegistrationScope AfxGetRegistrationScope() noexcept;

// Selects the scope while it lives and then restores the previous one, so
// the choice never outlasts the registration call that made it.
class CRegistrationScope {
public:
    explicit CRegistrationScope(RegistrationScope scope) noexcept;
    ~CRegistrationScope();
    CRegistrationScope(const CRegistrationScope&) = delete;
    CRegistrationScope& operator=(const CRegistrationScope&) = delete;

private:
    const RegistrationScope m_previous;
};

// The classes root of the current scope; empty when the per-user root
// cannot be opened.
UniqueRegKey AfxOpenClassesRoot() noexcept;

// While it lives, the process's HKEY_CLASSES_ROOT stands for the given key:
// for platform code that always writes under HKEY_CLASSES_ROOT itself.
class CClassesRootRedirect {
public:
    explicit CClassesRootRedirect(HKEY root) noexcept;
    ~CClassesRootRedirect();
    CClassesRootRedirect(const CClassesRootRedirect&) = delete;
    CClassesRootRedirect& operator=(const CClassesRootRedirect&) = delete;

    explicit operator bool() const noexcept { return m_active; }

private:
    const bool m_active;
};
