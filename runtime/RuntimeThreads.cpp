// The C++ runtime and its unwinder are built for POSIX threads: they ask for
// once-only calls, mutexes, a condition and thread keys. winpthreads, which
// would answer them, keeps a TLS slot, the loading thread's handle, an event
// and its key lock for good at every unload of a DLL that links it
// statically; after about a thousand loads the host has no TLS slot left and
// winpthreads aborts it at the next load. These definitions answer the
// runtime with the system's own primitives, which need no teardown, and the
// linker then takes no part of winpthreads into the module.
#include "RuntimeThreads.h"

#include <windows.h>

#include <errno.h>
#include <pthread.h>

#include <atomic>

namespace {

static_assert(sizeof(pthread_once_t) == sizeof(LONG));
static_assert(sizeof(pthread_mutex_t) == sizeof(SRWLOCK));
static_assert(sizeof(pthread_cond_t) == sizeof(CONDITION_VARIABLE));

// A mutex or condition set up by a static initialiser holds one of the
// initialiser values (-1 to -3), and its first use turns it into an unlocked
// SRW lock or an empty condition variable. An SRW lock in use never holds
// such a value; were a condition variable's word ever to, resetting it would
// only wake its waiters early, which they allow for. The runtime's one
// recursive mutex, the guard of function-local statics, is never taken twice
// by one thread, so a plain lock serves it.
template <typename Primitive>
Primitive* InPlace(intptr_t* word)
{
    const intptr_t value = *word;
    if (value < 0 && value >= GENERIC_RECURSIVE_INITIALIZER)
        InterlockedCompareExchangePointer(reinterpret_cast<PVOID volatile*>(word), nullptr,
                                          reinterpret_cast<PVOID>(value));
    return reinterpret_cast<Primitive*>(word);
}

using Destructor = void (*)(void*);

struct ThreadKey {
    DWORD slot;
    Destructor destructor;
};

// The runtime makes one key, for its emulated thread-local storage. Keys are
// never deleted while the module is loaded.
constexpr pthread_key_t kMaxKeys = 4;
ThreadKey theKeys[kMaxKeys];
std::atomic<pthread_key_t> theKeyCount{0};
SRWLOCK theKeysLock = SRWLOCK_INIT;

// As POSIX asks: a destructor may leave a new value behind, so the rounds
// go on until none is left, up to a bound.
void RunThisThreadsDestructors()
{
    const pthread_key_t count = theKeyCount.load(std::memory_order_acquire);
    for (int round = 0; round < PTHREAD_DESTRUCTOR_ITERATIONS; ++round) {
        bool ranAny = false;
        for (pthread_key_t key = 0; key < count; ++key) {
            void* value = TlsGetValue(theKeys[key].slot);
            if (value && theKeys[key].destructor) {
                TlsSetValue(theKeys[key].slot, nullptr);
                theKeys[key].destructor(value);
                ranAny = true;
            }
        }
        if (!ranAny)
            return;
    }
}

void NTAPI OnThreadNotification(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_THREAD_DETACH)
        RunThisThreadsDestructors();
}

// The loader calls a module's TLS callbacks at every thread's exit, whether
// or not the module has asked for thread notifications in its entry point.
__attribute__((section(".CRT$XLD"), used)) PIMAGE_TLS_CALLBACK theThreadExitCallback = OnThreadNotification;

// A once flag is the runtime's long (four bytes on both architectures, too
// small for an INIT_ONCE on 64-bit Windows): not run, running or done. Callers
// that find a flag running wait on one condition that all flags share; no
// lock is held while the function runs, so it may ask for other once calls.
// A function that throws has not run: the exception goes to the caller and
// the next call tries again, as std::call_once promises.
constexpr LONG kOnceNotRun = 0;  // PTHREAD_ONCE_INIT
constexpr LONG kOnceRunning = 1;
constexpr LONG kOnceDone = 2;
SRWLOCK theOnceLock = SRWLOCK_INIT;
CONDITION_VARIABLE theOnceEnded = CONDITION_VARIABLE_INIT;

void EndOnce(volatile LONG* state, LONG outcome)
{
    AcquireSRWLockExclusive(&theOnceLock);
    InterlockedExchange(state, outcome);
    ReleaseSRWLockExclusive(&theOnceLock);
    WakeAllConditionVariable(&theOnceEnded);
}

}  // namespace

extern "C" int pthread_once(pthread_once_t* once, void (*function)(void))
{
    const auto state = reinterpret_cast<volatile LONG*>(once);
    if (InterlockedCompareExchange(state, kOnceDone, kOnceDone) == kOnceDone)
        return 0;
    AcquireSRWLockExclusive(&theOnceLock);
    while (*state == kOnceRunning)
        SleepConditionVariableSRW(&theOnceEnded, &theOnceLock, INFINITE, 0);
    const bool mine = *state == kOnceNotRun;
    if (mine)
        InterlockedExchange(state, kOnceRunning);
    ReleaseSRWLockExclusive(&theOnceLock);
    if (!mine)
        return 0;
    try {
        function();
    } catch (...) {
        EndOnce(state, kOnceNotRun);
        throw;
    }
    EndOnce(state, kOnceDone);
    return 0;
}

extern "C" int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t*)
{
    InitializeSRWLock(reinterpret_cast<PSRWLOCK>(mutex));
    return 0;
}

// An SRW lock has nothing to give back.
extern "C" int pthread_mutex_destroy(pthread_mutex_t*)
{
    return 0;
}

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    AcquireSRWLockExclusive(InPlace<SRWLOCK>(mutex));
    return 0;
}

extern "C" int pthread_mutex_unlock(pthread_mutex_t* mutex)
{
    ReleaseSRWLockExclusive(InPlace<SRWLOCK>(mutex));
    return 0;
}

extern "C" int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    return SleepConditionVariableSRW(InPlace<CONDITION_VARIABLE>(condition), InPlace<SRWLOCK>(mutex), INFINITE, 0)
               ? 0
               : EINVAL;
}

extern "C" int pthread_cond_broadcast(pthread_cond_t* condition)
{
    WakeAllConditionVariable(InPlace<CONDITION_VARIABLE>(condition));
    return 0;
}

extern "C" int pthread_key_create(pthread_key_t* key, Destructor destructor)
{
    AcquireSRWLockExclusive(&theKeysLock);
    int result = EAGAIN;
    const pthread_key_t count = theKeyCount.load(std::memory_order_relaxed);
    if (count < kMaxKeys) {
        const DWORD slot = TlsAlloc();
        if (slot != TLS_OUT_OF_INDEXES) {
            theKeys[count] = {slot, destructor};
            theKeyCount.store(count + 1, std::memory_order_release);
            *key = count;
            result = 0;
        }
    }
    ReleaseSRWLockExclusive(&theKeysLock);
    return result;
}

// TlsGetValue clears the thread's last error; the code that asked for its
// exception state may not have read that error yet.
extern "C" void* pthread_getspecific(pthread_key_t key)
{
    if (key >= theKeyCount.load(std::memory_order_acquire))
        return nullptr;
    const DWORD lastError = GetLastError();
    void* value = TlsGetValue(theKeys[key].slot);
    SetLastError(lastError);
    return value;
}

extern "C" int pthread_setspecific(pthread_key_t key, const void* value)
{
    if (key >= theKeyCount.load(std::memory_order_acquire))
        return EINVAL;
    return TlsSetValue(theKeys[key].slot, const_cast<void*>(value)) ? 0 : ENOMEM;
}

void ReleaseRuntimeThreadKeys() noexcept
{
    RunThisThreadsDestructors();
    AcquireSRWLockExclusive(&theKeysLock);
    const pthread_key_t count = theKeyCount.load(std::memory_order_relaxed);
    for (pthread_key_t key = 0; key < count; ++key)
        TlsFree(theKeys[key].slot);
    theKeyCount.store(0, std::memory_order_release);
    ReleaseSRWLockExclusive(&theKeysLock);
}
