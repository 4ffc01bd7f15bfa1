#include "SamplingProfiler.h"

namespace {

constexpr int kMaxDepth = 200;
constexpr DWORD kMaxStack = 8 * 1024 * 1024;

// The module holding an address, and the address's offset from its base.
std::pair<std::wstring, DWORD> Locate(ULONG_PTR address)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(address), &module))
        return {L"?", static_cast<DWORD>(address)};
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    const wchar_t* name = wcsrchr(path, L'\\');
    return {name ? name + 1 : path, static_cast<DWORD>(address - reinterpret_cast<ULONG_PTR>(module))};
}

}  // namespace

SamplingProfiler::SamplingProfiler(HANDLE thread) noexcept : m_thread(thread) {}

SamplingProfiler::~SamplingProfiler()
{
    // Destroying a std::thread that is still joinable ends the process.
    Stop();
}

void SamplingProfiler::Start()
{
    m_running = true;
    m_sampler = std::thread([this] {
        while (m_running) {
            Sleep(1);
            Sample();
        }
    });
}

void SamplingProfiler::Stop()
{
    m_running = false;
    // Not joinable when Start never ran or Stop already did, so repeated calls do nothing.
    if (m_sampler.joinable())
        m_sampler.join();
}

void SamplingProfiler::Sample()
{
    // Nothing may allocate while the thread is stopped: it may hold the heap's lock.
    ULONG_PTR addresses[kMaxDepth + 1];
    int depth = 0;
    if (SuspendThread(m_thread) == static_cast<DWORD>(-1))
        return;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
    if (GetThreadContext(m_thread, &context)) {
#ifdef _WIN64
        const ULONG_PTR pc = context.Rip, stack = context.Rsp;
        ULONG_PTR frame = context.Rbp;
#else
        const ULONG_PTR pc = context.Eip, stack = context.Esp;
        ULONG_PTR frame = context.Ebp;
#endif
        addresses[depth++] = pc;
        // Each frame holds the caller's frame pointer, then the return address.
        while (depth <= kMaxDepth && frame > stack && frame - stack < kMaxStack) {
            ULONG_PTR link[2];
            SIZE_T read = 0;
            if (!ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<LPCVOID>(frame), link, sizeof(link), &read) ||
                read != sizeof(link) || link[0] <= frame)
                break;
            addresses[depth++] = link[1];
            frame = link[0];
        }
    }
    ResumeThread(m_thread);
    if (depth > 0)
        ++m_stacks[std::vector<ULONG_PTR>(addresses, addresses + depth)];
}

bool SamplingProfiler::Write(const wchar_t* path) const
{
    FILE* out = _wfopen(path, L"w");
    if (!out)
        return false;
    for (const auto& [stack, count] : m_stacks) {
        std::fprintf(out, "%u", count);
        for (ULONG_PTR address : stack) {
            const auto [module, offset] = Locate(address);
            std::fprintf(out, " %ls!%lx", module.c_str(), static_cast<unsigned long>(offset));
        }
        std::fputc('\n', out);
    }
    return std::fclose(out) == 0;
}
