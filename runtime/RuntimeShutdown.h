#pragma once

// What the statically linked C++ runtime holds for as long as the module is
// loaded, given back when the module goes: the reserve it sets aside at load
// for exceptions thrown when memory runs out (18.5 KB, which it never frees
// itself), and the thread keys of its emulated thread-local storage with the
// unloading thread's values. Built before every other static object of the
// module, the owner is destroyed after all of them, when no destructor can
// still throw or ask for its thread's exception state.
class CRuntimeShutdown {
public:
    CRuntimeShutdown() noexcept = default;
    ~CRuntimeShutdown();
    CRuntimeShutdown(const CRuntimeShutdown&) = delete;
    CRuntimeShutdown& operator=(const CRuntimeShutdown&) = delete;
};
