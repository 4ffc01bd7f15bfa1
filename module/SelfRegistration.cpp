// The module's self-registration entry points: the type library, the
// classes of the module's factories and the control's safety categories.
#include <windows.h>
#include <comcat.h>
#include <objsafe.h>
#include <olectl.h>

#include <cwchar>

#include "ClassesRoot.h"
#include "ComponentCategories.h"
#include "Identities.h"
#include "ModuleInstance.h"
#include "ObjectFactory.h"
#include "Registration.h"

namespace {

// The first refused step ends the walk; the manager's own code is not passed on.
HRESULT RegisterSafetyCategories()
{
    const bool done =
        SUCCEEDED(DefineComponentCategory(CATID_SafeForScripting, L"Controls that are safely scriptable")) &&
        SUCCEEDED(DefineComponentCategory(CATID_SafeForInitializing,
                                          L"Controls safely initializable from persistent data")) &&
        SUCCEEDED(RegisterControlInCategory(CLSID_QuillforgePennaAX, CATID_SafeForScripting)) &&
        SUCCEEDED(RegisterControlInCategory(CLSID_QuillforgePennaAX, CATID_SafeForInitializing));
    return done ? S_OK : SELFREG_E_CLASS;
}

}  // namespace

STDAPI DllRegisterServer()
{
    if (!AfxOleRegisterTypeLib(AfxGetInstanceHandle(), LIBID_QuillforgePennaAXLib))
        return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(TRUE))
        return SELFREG_E_CLASS;
    return RegisterSafetyCategories();
}

STDAPI DllUnregisterServer()
{
    if (!AfxOleUnregisterTypeLib(LIBID_QuillforgePennaAXLib, kTypeLibMajor, kTypeLibMinor, 0))
        return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(FALSE))
        return SELFREG_E_CLASS;
    return S_OK;
}

// regsvr32 /i[:cmdline] and /n: no command line registers per machine,
// "user" registers in the current user's classes.
STDAPI DllInstall(BOOL install, LPCWSTR cmdLine)
{
    RegistrationScope scope = RegistrationScope::PerMachine;
    if (cmdLine && *cmdLine) {
        if (_wcsicmp(cmdLine, L"user") != 0)
            return E_INVALIDARG;
        scope = RegistrationScope::PerUser;
    }
    const CRegistrationScope chosen(scope);
    return install ? DllRegisterServer() : DllUnregisterServer();
}
