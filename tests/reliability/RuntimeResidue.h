#pragma once
#include <windows.h>

// What the module's statically linked C++ runtime (winpthreads, the unwinder's
// registration, emulated thread-local storage) keeps for good at every load
// of a DLL that links it: PlatformResidueTest measures it with a DLL that
// links nothing else, and the load and unload cycle allows exactly this.
constexpr DWORD kRuntimeHandlesPerLoad = 4;
constexpr SIZE_T kRuntimeHeapBytesPerLoad = 805;
