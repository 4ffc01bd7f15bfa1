// A DLL with nothing of the module's own but what it gives the C++ runtime:
// the owner of what the runtime holds and the runtime's thread primitives,
// linked with the module's static C++ runtime. It throws and catches and has
// the standard streams, as the XML libraries do, so the same runtime parts
// come in and do at load and unload what they do in the module.
#include "RuntimeShutdown.h"

#include <windows.h>

#include <iostream>
#include <mutex>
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

// A once-only call whose first run throws runs again at the next call.
extern "C" __declspec(dllexport) int RuntimeProbeRunsOfOnceAfterThrow()
{
    std::once_flag flag;
    int runs = 0;
    try {
        std::call_once(flag, [&] {
            ++runs;
            throw std::runtime_error("first run");
        });
    } catch (const std::runtime_error&) {
    }
    std::call_once(flag, [&] { ++runs; });
    return runs;
}

// A function-local static that takes a while to build, so that threads
// arriving meanwhile wait for it under the runtime's mutex and condition.
extern "C" __declspec(dllexport) int RuntimeProbeSlowStaticBuilds()
{
    static int builds = 0;
    static const int built = [] {
        Sleep(200);
        return ++builds;
    }();
    return built;
}
