// What the C interface needs of the platform, with the C runtime and the
// language only: memory, threads, atomic counters, the processor count,
// temporary files.
#ifndef READQUIB_C_PLATFORM_H
#define READQUIB_C_PLATFORM_H

#include <stddef.h>
#include <stdio.h>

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

// A new, empty temporary file open for reading and writing in binary mode,
// gone once it is closed or the process ends; null with errno set when none
// can be made. On Windows it is made in the user's temporary folder (TMP,
// TEMP, the profile's), as readquib-PROCESS-N.tmp that no other handle may
// open: the runtime's tmpfile() makes it in the root of the current drive,
// where an ordinary user may not write. Elsewhere it is tmpfile().
FILE* OpenTemporaryFile();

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
