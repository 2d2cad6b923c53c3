/*
 * Wraps the C allocator, the native threads of Windows or POSIX, the processor count and two
 * atomic operations behind plain functions. Every allocation first asks MayAllocate, which in a
 * build with the test hook counts down a shared limit and otherwise agrees at once. A thread's
 * record comes from the same allocator: StartThread fills it, the new thread reads it, and
 * JoinThread waits and then frees it, so each started thread must be joined exactly once.
 */
#include "Platform.h"

#include <stdlib.h>

#if defined(_WIN32)
// Declared here: the C interface is also built where <windows.h> is not.
extern "C" {
__declspec(dllimport) void* __stdcall CreateThread(void* attributes, size_t stackSize,
                                                   unsigned long(__stdcall* start)(void*), void* parameter,
                                                   unsigned long flags, unsigned long* id);
__declspec(dllimport) unsigned long __stdcall WaitForSingleObject(void* handle, unsigned long milliseconds);
__declspec(dllimport) int __stdcall CloseHandle(void* handle);
__declspec(dllimport) void* __stdcall GetCurrentProcess(void);
__declspec(dllimport) int __stdcall GetProcessAffinityMask(void* process, unsigned long long* processMask,
                                                           unsigned long long* systemMask);
}
#else
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace readquib_c {

namespace {

#if defined(READQUIB_C_ALLOCATION_HOOK)
long g_allowedAllocations = -1;

bool MayAllocate()
{
    long allowed = __atomic_load_n(&g_allowedAllocations, __ATOMIC_SEQ_CST);
    // With a limit of 2, two calls store 1 and then 0 and succeed, and the third sees 0 and fails;
    // 0 is not lowered further, so later calls fail too. When another thread changes the counter
    // first, the exchange reloads `allowed` and the loop tries again.
    while (allowed >= 0) {
        if (allowed == 0) {
            return false;
        }
        if (__atomic_compare_exchange_n(&g_allowedAllocations, &allowed, allowed - 1, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_SEQ_CST)) {
            return true;
        }
    }
    return true;
}
#else
bool MayAllocate()
{
    return true;
}
#endif

}  // namespace

void* Allocate(size_t bytes)
{
    // A size of 0 becomes 1 because malloc(0) may return null, which callers would take for a
    // failure.
    return MayAllocate() ? malloc(bytes == 0 ? 1 : bytes) : nullptr;
}

void* AllocateZeroed(size_t count, size_t size)
{
    return MayAllocate() ? calloc(count == 0 ? 1 : count, size == 0 ? 1 : size) : nullptr;
}

void* Reallocate(void* block, size_t bytes)
{
    // On null the old block is untouched and still the caller's to release. A size of 0 becomes 1,
    // since realloc with 0 may free the block.
    return MayAllocate() ? realloc(block, bytes == 0 ? 1 : bytes) : nullptr;
}

void Release(void* block)
{
    free(block);
}

struct Thread {
    void (*body)(void*);
    void* argument;
#if defined(_WIN32)
    void* handle;
#else
    pthread_t handle;
#endif
};

namespace {

#if defined(_WIN32)
unsigned long __stdcall RunThread(void* thread)
{
    Thread* self = static_cast<Thread*>(thread);
    self->body(self->argument);
    return 0;
}
#else
void* RunThread(void* thread)
{
    Thread* self = static_cast<Thread*>(thread);
    self->body(self->argument);
    return nullptr;
}
#endif

}  // namespace

Thread* StartThread(void (*body)(void*), void* argument)
{
    Thread* thread = static_cast<Thread*>(Allocate(sizeof(Thread)));
    if (thread == nullptr) {
        return nullptr;
    }
    thread->body = body;
    thread->argument = argument;
#if defined(_WIN32)
    // The new thread may run before `handle` is stored, so `body` and `argument` are set first and
    // RunThread reads nothing else.
    thread->handle = CreateThread(nullptr, 0, &RunThread, thread, 0, nullptr);
    if (thread->handle == nullptr) {
        Release(thread);
        return nullptr;
    }
#else
    if (pthread_create(&thread->handle, nullptr, &RunThread, thread) != 0) {
        Release(thread);
        return nullptr;
    }
#endif
    return thread;
}

void JoinThread(Thread* thread)
{
#if defined(_WIN32)
    const unsigned long kInfinite = 0xFFFFFFFFul;
    WaitForSingleObject(thread->handle, kInfinite);
    CloseHandle(thread->handle);
#else
    pthread_join(thread->handle, nullptr);
#endif
    // Only after the wait, because the thread reads its body and argument from this block.
    Release(thread);
}

int UsableProcessors()
{
#if defined(_WIN32)
    unsigned long long processMask = 0;
    unsigned long long systemMask = 0;
    int count = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) != 0) {
        // Each step clears the lowest set bit, so the loop runs once per processor: 1011 becomes
        // 1010, 1000 and 0, which counts 3.
        for (; processMask != 0; processMask &= processMask - 1) {
            ++count;
        }
    }
    return count > 0 ? count : 1;
#elif defined(__linux__)
    cpu_set_t set;
    // The affinity mask counts only the processors this process may run on. The call fails when
    // the machine has more processors than cpu_set_t holds; the count of online ones then stands
    // in.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) {
            return count;
        }
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
#else
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
#endif
}

size_t FetchIncrement(size_t* counter)
{
    // Threads that call at once get different numbers.
    return __atomic_fetch_add(counter, 1, __ATOMIC_SEQ_CST);
}

size_t AtomicLoad(const size_t* counter)
{
    return __atomic_load_n(counter, __ATOMIC_SEQ_CST);
}

}  // namespace readquib_c

#if defined(READQUIB_C_ALLOCATION_HOOK)
extern "C" void readquib_c_test_limit_allocations(long allowed)
{
    __atomic_store_n(&readquib_c::g_allowedAllocations, allowed, __ATOMIC_SEQ_CST);
}
#endif
