#include "ClassesRoot.h"

namespace {
RegistrationScope g_scope = RegistrationScope::PerMachine;
}

RegistrationScope AfxGetRegistrationScope() noexcept
{
    return g_scope;
}

CRegistrationScope::CRegistrationScope(RegistrationScope scope) noexcept : m_previous(g_scope)
{
    g_scope = scope;
}

CRegistrationScope::~CRegistrationScope()
{
    g_scope = m_previous;
}

UniqueRegKey AfxOpenClassesRoot() noexcept
{
    if (g_scope == RegistrationScope::PerMachine)
        return UniqueRegKey(HKEY_CLASSES_ROOT);
    return registry::CreateKey(HKEY_CURRENT_USER, L"Software\\Classes");
}

CClassesRootRedirect::CClassesRootRedirect(HKEY root) noexcept
    : m_active(RegOverridePredefKey(HKEY_CLASSES_ROOT, root) == ERROR_SUCCESS)
{
}

CClassesRootRedirect::~CClassesRootRedirect()
{
    if (m_active)
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
}
