#pragma once
#include <windows.h>

#include <cstdio>
#include <set>

// What the process holds. Wine leaves GetProcessMemoryInfo's PrivateUsage
// and GetProcessHandleCount at zero, so the bounds use figures counted here:
// committed private memory from VirtualQuery, the bytes in use in the
// process's heaps (to the byte, where committed memory moves in whole pages)
// and the handle values that GetHandleInformation knows. The system's own
// figures are printed beside them.
struct ProcessFigures {
    SIZE_T privateBytes = 0;
    SIZE_T heapBytes = 0;
    DWORD handles = 0;
    SIZE_T privateUsage = 0;
    DWORD handleCount = 0;
};

ProcessFigures CurrentFigures();
// The handle values in use, found by asking about every value a handle can have.
std::set<ULONG_PTR> OpenHandleValues();
// Prints one line of figures for the record.
void PrintFigures(const char* what, int step, const ProcessFigures& figures);
