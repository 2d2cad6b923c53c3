// What the C interface needs of the platform, with the C runtime and the
// language only: memory, threads, atomic counters, the processor count.
#ifndef READQUIB_C_PLATFORM_H
#define READQUIB_C_PLATFORM_H

#include <stddef.h>

namespace readquib_c {

// malloc, calloc, realloc and free; a build with READQUIB_C_ALLOCATION_HOOK
// lets a test make them fail.
void* Allocate(size_t bytes);
void* AllocateZeroed(size_t count, size_t size);
void* Reallocate(void* block, size_t bytes);
void Release(void* block);

// Construction in place, with no standard header.
struct InPlace {};

// A thread running `body(argument)`; null when it cannot be started.
struct Thread;
Thread* StartThread(void (*body)(void*), void* argument);
// Waits for the thread to end and frees it.
void JoinThread(Thread* thread);

// Processors the process may use (at least 1).
int UsableProcessors();

// Adds 1 and returns the value before.
size_t FetchIncrement(size_t* counter);
size_t AtomicLoad(const size_t* counter);

}  // namespace readquib_c

inline void* operator new(size_t, void* where, readquib_c::InPlace) noexcept
{
    return where;
}
inline void operator delete(void*, void*, readquib_c::InPlace) noexcept {}

#if defined(READQUIB_C_ALLOCATION_HOOK)
// Test builds only: the next `allowed` allocations succeed, every later one
// fails; a negative number lifts the limit.
extern "C" void readquib_c_test_limit_allocations(long allowed);
#endif

#endif
