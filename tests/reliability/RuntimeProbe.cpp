// A DLL with nothing of the module's own but what it gives the C++ runtime:
// the owner of what the runtime holds and the runtime's thread primitives,
// linked with the module's static C++ runtime. It throws and catches and has
// the standard streams, as the XML libraries do, so the same runtime parts
// come in and do at load and unload what they do in the module.
#include "RuntimeShutdown.h"

#include <windows.h>

#include <iostream>
#include <stdexcept>

CRuntimeShutdown theRuntimeShutdown __attribute__((init_priority(101)));

// As the module does.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(instance);
    return TRUE;
}

extern "C" __declspec(dllexport) int RuntimeProbeThrow(int value)
{
    try {
        if (value)
            throw std::runtime_error("probe");
    } catch (const std::runtime_error&) {
        return 1;
    }
    return 0;
}
