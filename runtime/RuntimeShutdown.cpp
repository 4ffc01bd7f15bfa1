#include "RuntimeShutdown.h"

#include "RuntimeThreads.h"

// libstdc++'s own release of the reserve, there for memory checkers; no
// header declares it.
namespace __gnu_cxx {
void __freeres() noexcept;
}

CRuntimeShutdown::~CRuntimeShutdown()
{
    ReleaseRuntimeThreadKeys();
    __gnu_cxx::__freeres();
}
