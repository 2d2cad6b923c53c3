/*
 * Wraps memory, threads, atomic counters and temporary files over Windows or POSIX calls, chosen
 * at compile time. Allocation requests pass through MayAllocate first, which a test build can make
 * refuse after a set count; StartThread draws its record from the same route, so it can fail that
 * way too. A started thread belongs to its caller until JoinThread waits for it and frees the
 * record. On Windows, OpenTemporaryFile combines the process number with a shared atomic counter
 * to name its files, and turns system errors into errno values.
 */
#include "Platform.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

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
__declspec(dllimport) unsigned long __stdcall GetTempPathW(unsigned long length, wchar_t* buffer);
__declspec(dllimport) void* __stdcall CreateFileW(const wchar_t* name, unsigned long access, unsigned long sharing,
                                                  void* security, unsigned long disposition, unsigned long flags,
                                                  void* pattern);
__declspec(dllimport) unsigned long __stdcall GetLastError(void);
__declspec(dllimport) unsigned long __stdcall GetCurrentProcessId(void);
}
#else
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace readquib_c {

namespace {

#if defined(READQUIB_C_ALLOCATION_HOOK)
// Allocations still permitted; negative means no limit. Threads share it, so it is touched only by
// atomic operations.
long g_allowedAllocations = -1;

bool MayAllocate()
{
    long allowed = __atomic_load_n(&g_allowedAllocations, __ATOMIC_SEQ_CST);
    // With a limit of 2, two calls take it to 1 and 0 and a third is refused, leaving 0. The
    // exchange fails if another thread changed the count meanwhile; it then reloads `allowed`, and
    // the loop decides again on the fresh value.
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
    // A request for 0 bytes becomes 1, because malloc(0) may return null and callers read null as
    // failure.
    return MayAllocate() ? malloc(bytes == 0 ? 1 : bytes) : nullptr;
}

void* AllocateZeroed(size_t count, size_t size)
{
    // The count and size go to calloc separately, so that it can detect a product that overflows.
    return MayAllocate() ? calloc(count == 0 ? 1 : count, size == 0 ? 1 : size) : nullptr;
}

void* Reallocate(void* block, size_t bytes)
{
    // On null the old block is untouched and still the caller's to release, so its pointer must
    // not be overwritten before the check.
    return MayAllocate() ? realloc(block, bytes == 0 ? 1 : bytes) : nullptr;
}

void Release(void* block)
{
    free(block);
}

// Shared by the starter and the new thread, hence on the heap. It is allocated without running a
// constructor, so its fields must stay plain data.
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
    // Reads only the body and argument. The handle may not be stored yet, since the new thread can
    // run before the creating call returns.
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
    // Both fields must be set before the thread is created, as it may read them at once.
    thread->body = body;
    thread->argument = argument;
#if defined(_WIN32)
    thread->handle = CreateThread(nullptr, 0, &RunThread, thread, 0, nullptr);
    if (thread->handle == nullptr) {
        // No thread exists to use the record here, so it can be freed directly.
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
    // Freed only after the wait, since the thread reads its body and argument from this record.
    // The pointer is dead afterwards, so a thread is joined once.
    Release(thread);
}

int UsableProcessors()
{
#if defined(_WIN32)
    unsigned long long processMask = 0;
    unsigned long long systemMask = 0;
    int count = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) != 0) {
        // Each step clears the lowest set bit, so the loop runs once per permitted processor: 1011
        // becomes 1010, 1000, then 0, giving 3.
        for (; processMask != 0; processMask &= processMask - 1) {
            ++count;
        }
    }
    return count > 0 ? count : 1;
#elif defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) {
            return count;
        }
    }
    // Reached when the affinity call fails, for instance because the system's processor mask is
    // larger than cpu_set_t; online processors are counted instead.
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
#else
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
#endif
}

size_t FetchIncrement(size_t* counter)
{
    return __atomic_fetch_add(counter, 1, __ATOMIC_SEQ_CST);
}

size_t AtomicLoad(const size_t* counter)
{
    return __atomic_load_n(counter, __ATOMIC_SEQ_CST);
}

#if defined(_WIN32)

namespace {

// The errno of what kernel32 reports, for the messages the C interface gives.
int ErrnoOf(unsigned long error)
{
    switch (error) {
    case 2:  // ERROR_FILE_NOT_FOUND
    case 3:  // ERROR_PATH_NOT_FOUND
        return ENOENT;
    case 5:  // ERROR_ACCESS_DENIED
        return EACCES;
    case 8:   // ERROR_NOT_ENOUGH_MEMORY
    case 14:  // ERROR_OUTOFMEMORY
        return ENOMEM;
    case 39:   // ERROR_HANDLE_DISK_FULL
    case 112:  // ERROR_DISK_FULL
        return ENOSPC;
    default: return EIO;
    }
}

// Returns the new end without writing a terminator; the caller supplies both the room and the
// final null.
wchar_t* AppendText(wchar_t* end, const wchar_t* text)
{
    while (*text != L'\0') {
        *end++ = *text++;
    }
    return end;
}

wchar_t* AppendHex(wchar_t* end, unsigned long long value)
{
    wchar_t digits[16];
    int count = 0;
    // Digits come out lowest first and are then copied backwards: 419 yields 3, a, 1 and is
    // written as 1a3. Testing after the first digit makes zero come out as "0"; 16 digits hold any
    // 64-bit value.
    do {
        digits[count++] = L"0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value != 0);
    while (count > 0) {
        *end++ = digits[--count];
    }
    return end;
}

size_t g_temporaryFiles = 0;

}  // namespace

FILE* OpenTemporaryFile()
{
    // GetTempPathW gives at most MAX_PATH + 1 characters, its closing
    // backslash included; the name takes at most 47 more.
    const unsigned long kFolderRoom = 262;
    wchar_t name[kFolderRoom + 48];
    const unsigned long folder = GetTempPathW(kFolderRoom, name);
    // Zero means the call failed; a result as large as the buffer or larger is the size it would
    // have needed, with no usable path in `name`.
    if (folder == 0 || folder >= kFolderRoom) {
        errno = folder == 0 ? ErrnoOf(GetLastError()) : ENAMETOOLONG;
        return nullptr;
    }
    const unsigned long kReadWrite = 0xC0000000ul;  // GENERIC_READ | GENERIC_WRITE
    const unsigned long kCreateNew = 1;
    const unsigned long kTemporary = 0x100;             // FILE_ATTRIBUTE_TEMPORARY
    const unsigned long kDeleteOnClose = 0x04000000ul;  // FILE_FLAG_DELETE_ON_CLOSE
    const unsigned long kFileExists = 80;
    const unsigned long kAlreadyExists = 183;
    // CreateFileW signals failure with this value, not with null.
    void* const invalid = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
    // A name left by a process of the same number that the system did not
    // clean up (a power cut) is passed over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t* end = AppendText(name + folder, L"readquib-");
        end = AppendHex(end, GetCurrentProcessId());
        *end++ = L'-';
        // The counter advances on every attempt, so a retry tries a new name and threads do not
        // collide. Process 6700 with counter 2 gives readquib-1a2c-2.tmp.
        end = AppendHex(end, FetchIncrement(&g_temporaryFiles));
        end = AppendText(end, L".tmp");
        *end = L'\0';
        // New or nothing, so that no file or link planted under the name is
        // used; no sharing, so that nothing else opens it while it lives.
        void* handle = CreateFileW(name, kReadWrite, 0, nullptr, kCreateNew, kTemporary | kDeleteOnClose, nullptr);
        if (handle == invalid) {
            const unsigned long error = GetLastError();
            // Only a name already taken is worth another attempt; other errors end the search at
            // once.
            if (error == kFileExists || error == kAlreadyExists) {
                continue;
            }
            errno = ErrnoOf(error);
            return nullptr;
        }
        // Binary, as tmpfile() opens it: the copy holds the bytes it is given.
        const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
        if (descriptor == -1) {
            const int error = errno;
            // The descriptor was not made, so the handle is still owned here. errno is saved first
            // because the cleanup could change it.
            CloseHandle(handle);
            errno = error != 0 ? error : EMFILE;
            return nullptr;
        }
        FILE* file = _fdopen(descriptor, "w+b");
        if (file == nullptr) {
            const int error = errno;
            // The descriptor now owns the handle, so closing it closes both, and delete-on-close
            // removes the file. Once _fdopen succeeds, fclose does the same through the stream.
            _close(descriptor);
            errno = error != 0 ? error : ENOMEM;
        }
        return file;
    }
    errno = EEXIST;
    return nullptr;
}

#else

FILE* OpenTemporaryFile()
{
    return tmpfile();
}

#endif

}  // namespace readquib_c

#if defined(READQUIB_C_ALLOCATION_HOOK)
extern "C" void readquib_c_test_limit_allocations(long allowed)
{
    __atomic_store_n(&readquib_c::g_allowedAllocations, allowed, __ATOMIC_SEQ_CST);
}
#endif
