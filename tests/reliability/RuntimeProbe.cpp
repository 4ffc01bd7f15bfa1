// A DLL with nothing of the module's own but the owner of the runtime's
// exception reserve, linked with the module's static C++ runtime. It throws
// and catches and has the standard streams, as the XML libraries do, so the
// same runtime parts come in and do at load and unload what they do in the
// module.
#include "RuntimeReserve.h"

#include <iostream>
#include <stdexcept>

CRuntimeReserve theRuntimeReserve __attribute__((init_priority(101)));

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
