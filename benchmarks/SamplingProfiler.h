#pragma once
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

// A sampling profiler for one thread: another thread stops it about every
// millisecond and reads its instruction pointer and, along the frame-pointer
// chain, the return addresses above it (code built without frame pointers
// shows up as its innermost frame only). Written out as lines of
// "<count> <module>!<offset hex> ..." (innermost frame first), for
// benchmarks/symbolise.py to map to symbols.
class SamplingProfiler {
public:
    explicit SamplingProfiler(HANDLE thread) noexcept;
    ~SamplingProfiler();
    SamplingProfiler(const SamplingProfiler&) = delete;
    SamplingProfiler& operator=(const SamplingProfiler&) = delete;

    void Start();
    void Stop();
    bool Write(const wchar_t* path) const;

private:
    void Sample();

    HANDLE m_thread;
    std::atomic<bool> m_running{false};
    std::thread m_sampler;
    std::map<std::vector<ULONG_PTR>, unsigned> m_stacks;  // addresses, innermost first
};
