/*
 * Measures what the process holds by walking its address space, its heaps and a range of handle
 * values. CurrentFigures takes one snapshot of these counts together with the system's own two
 * figures, and PrintFigures writes a snapshot to standard output. Nothing is kept between calls,
 * so growth shows only by comparing two snapshots.
 */
#include "ProcessFigures.h"

#include <psapi.h>

namespace {

// Committed private memory, summed over the address space.
SIZE_T CommittedPrivateBytes()
{
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION region{};
    // Each step starts where the last region ended. VirtualQuery returns 0 beyond the addresses it
    // can describe, which ends the loop.
    for (const char* address = nullptr; VirtualQuery(address, &region, sizeof(region)) == sizeof(region);
         address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += region.RegionSize;
        if (static_cast<const char*>(region.BaseAddress) + region.RegionSize < address)
            break;
    }
    return total;
}

// Bytes in the busy blocks of every heap of the process: the C runtime's
// heap as well as the process heap that the system's libraries use.
SIZE_T HeapBytesInUse()
{
    HANDLE heaps[64];
    // The return value is the number of heaps there are, which can exceed 64, hence the second
    // bound in the loop.
    const DWORD count = GetProcessHeaps(64, heaps);
    SIZE_T total = 0;
    for (DWORD i = 0; i < count && i < 64; ++i) {
        // The lock keeps other threads from changing the heap during the walk. A heap that cannot
        // be locked is left out of the sum.
        if (!HeapLock(heaps[i]))
            continue;
        // HeapWalk starts at the heap's first block only if the entry's lpData is null, so each
        // heap needs a fresh, zeroed entry.
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                total += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return total;
}

}  // namespace

std::set<ULONG_PTR> OpenHandleValues()
{
    std::set<ULONG_PTR> values;
    DWORD flags = 0;
    // Handle values are multiples of 4, so this asks about 16383 of them, from 4 to 0xFFFC.
    for (ULONG_PTR value = 4; value < 0x10000; value += 4)
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
            values.insert(value);
    return values;
}

ProcessFigures CurrentFigures()
{
    ProcessFigures figures;
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof(counters)))
        figures.privateUsage = counters.PrivateUsage;
    GetProcessHandleCount(GetCurrentProcess(), &figures.handleCount);
    figures.privateBytes = CommittedPrivateBytes();
    figures.heapBytes = HeapBytesInUse();
    // Counted after the heaps: the set's own nodes are busy heap blocks while it lives and would
    // otherwise enter heapBytes.
    figures.handles = static_cast<DWORD>(OpenHandleValues().size());
    return figures;
}

void PrintFigures(const char* what, int step, const ProcessFigures& figures)
{
    std::printf(
        "%s %d: private %lu KB (PrivateUsage %lu KB), heaps %lu bytes, handles %lu (GetProcessHandleCount %lu)\n",
        what, step, static_cast<unsigned long>(figures.privateBytes / 1024),
        static_cast<unsigned long>(figures.privateUsage / 1024), static_cast<unsigned long>(figures.heapBytes),
        static_cast<unsigned long>(figures.handles), static_cast<unsigned long>(figures.handleCount));
    std::fflush(stdout);
}
