#pragma once

// The C++ runtime sets aside a reserve for exceptions thrown when memory runs
// out: it allocates it as the module loads and never frees it, so without an
// owner every unload would keep it (18.5 KB). The owner gives it back when it
// is destroyed; built before every other static object of the module, it is
// destroyed after all of them, when no destructor can still throw into it.
class CRuntimeReserve {
public:
    CRuntimeReserve() noexcept = default;
    ~CRuntimeReserve();
    CRuntimeReserve(const CRuntimeReserve&) = delete;
    CRuntimeReserve& operator=(const CRuntimeReserve&) = delete;
};
