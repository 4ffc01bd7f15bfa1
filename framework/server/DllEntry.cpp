// The loader's entry points into the module: process attach and detach drive
// the module object; the class-object exports walk the factory list.
#include "ModuleInstance.h"
#include "ModuleLock.h"
#include "ObjectFactory.h"
#include "OleControlModule.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    COleControlModule* module = AfxGetModule();
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        AfxSetInstanceHandle(instance);
        DisableThreadLibraryCalls(instance);
        if (!module)
            return FALSE;
        if (!module->InitInstance()) {
            // The loader then sends the detach, which runs shutdown once more.
            module->ExitInstance();
            return FALSE;
        }
        return TRUE;
    case DLL_PROCESS_DETACH:
        if (module)
            module->ExitInstance();
        return TRUE;
    default:
        return TRUE;
    }
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object)
{
    return COleObjectFactory::GetClassObject(clsid, iid, object);
}

STDAPI DllCanUnloadNow()
{
    return AfxOleCanExitApp() && !COleObjectFactory::AnyReferencedFromOutside() ? S_OK : S_FALSE;
}
