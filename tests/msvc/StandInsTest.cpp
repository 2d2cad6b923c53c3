// The MSVC-mode start-up and runtime stand-ins of src/platform/msvc/ in a
// program of their own: main gets the command line's arguments as they were
// given (no wildcard expanded), split by Windows' rules for quotes and
// backslashes; the program's initialisers have run before main; exit hands
// on main's status, runs the exit handlers and flushes the streams; operator
// delete and delete[] give their blocks back to the heap, as the heap's own
// walk shows; a deleting destructor destroys before it frees; the stack probe
// touches every page of a frame from the top down. Nothing here leans on the
// emulator tidying up after the program.
//
//   readquib_msvc_stand_ins_test --exit N          exits with N
//   readquib_msvc_stand_ins_test --terminate       sets a terminate handler, then
//                                                  calls __std_terminate
//   readquib_msvc_stand_ins_test ARGUMENT...       the arguments it was given
//
// With READQUIB_EXPECTED_ARGUMENTS set (the program starts itself so, with
// command lines of its own), it holds its arguments to the variable's and
// exits with 0 when they are the same.
#include <malloc.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <corecrt_startup.h>

#include "platform/msvc/VectorDeletingDestructor.h"

// The sized forms, which no header declares here (the stand-ins define them).
void operator delete(void* memory, size_t size) noexcept;
void operator delete[](void* memory, size_t size) noexcept;

// Placement new, which the runtime's <new> declares.
inline void* operator new(size_t, void* where) noexcept
{
    return where;
}

// What the compiler calls where an exception leaves a noexcept function (a
// stand-in), and the UCRT's handler setter, with the C linkage that
// ucrtbase.dll exports it under (Microsoft's <eh.h> gives it that linkage).
extern "C" {
[[noreturn]] void __std_terminate(void);
typedef void(__cdecl* TerminateHandler)(void);
__declspec(dllimport) TerminateHandler __cdecl set_terminate(TerminateHandler handler);

// The few kernel32 entries the test needs, declared with plain types.
__declspec(dllimport) int __stdcall VirtualProtect(void* address, size_t size, unsigned long protection,
                                                   unsigned long* previous);
struct MemoryInformation {  // MEMORY_BASIC_INFORMATION
    void* base;
    void* allocationBase;
    unsigned long allocationProtection;
    unsigned short partition;
    size_t regionSize;
    unsigned long state;
    unsigned long protection;
    unsigned long type;
};
__declspec(dllimport) int __stdcall VirtualFree(void* address, size_t size, unsigned long type);
__declspec(dllimport) void* __stdcall VirtualAlloc(void* address, size_t size, unsigned long type,
                                                   unsigned long protection);
__declspec(dllimport) size_t __stdcall VirtualQuery(const void* address, MemoryInformation* information, size_t size);
__declspec(dllimport) unsigned long __stdcall GetModuleFileNameA(void* module, char* name, unsigned long size);
__declspec(dllimport) int __stdcall SetEnvironmentVariableA(const char* name, const char* value);
struct ProcessInformation {  // PROCESS_INFORMATION
    void* process;
    void* thread;
    unsigned long processId;
    unsigned long threadId;
};
__declspec(dllimport) int __stdcall CreateProcessA(const char* application, char* commandLine, void* processAttributes,
                                                   void* threadAttributes, int inheritHandles, unsigned long flags,
                                                   void* environment, const char* folder, void* startupInformation,
                                                   ProcessInformation* information);
__declspec(dllimport) unsigned long __stdcall WaitForSingleObject(void* handle, unsigned long milliseconds);
__declspec(dllimport) int __stdcall GetExitCodeProcess(void* process, unsigned long* status);
__declspec(dllimport) int __stdcall CloseHandle(void* handle);
}

namespace {

int checks = 0;
int failures = 0;

void Check(bool condition, const char* what)
{
    ++checks;
    if (!condition) {
        ++failures;
        fprintf(stderr, "check failed: %s\n", what);
    }
}

// A dynamic initialiser (of a value the compiler cannot fold into a
// constant): it runs only if the start-up calls the program's initialisers.
volatile int g_seed = 42;
int g_initialised = g_seed;

// Where the heap's walk finds the block at `block`: 1 in use, 0 free, -1
// nowhere (freed and merged with its neighbours).
int HeapState(const void* block)
{
    _HEAPINFO info;
    info._pentry = nullptr;
    while (_heapwalk(&info) == _HEAPOK) {
        if (info._pentry == block) {
            return info._useflag == _USEDENTRY ? 1 : 0;
        }
    }
    return -1;
}

// Large enough for the heap's ordinary blocks, which its walk lists one by
// one, and not so large that the system maps it apart.
constexpr size_t kBlock = 100000;

struct Big {
    char bytes[kBlock];
};

void DeleteFrees()
{
    void* plain = malloc(kBlock);
    Check(HeapState(plain) == 1, "the heap's walk shows a block just allocated");
    free(plain);

    char* array = new char[kBlock];
    Check(HeapState(array) == 1, "new[] takes its block from the heap");
    delete[] array;
    Check(HeapState(array) != 1, "delete[] gives its block back");

    Big* big = new Big;
    Check(HeapState(big) == 1, "new takes its block from the heap");
    delete big;  // the sized operator delete
    Check(HeapState(big) != 1, "delete gives its block back");

    void* raw = ::operator new(kBlock);
    Check(HeapState(raw) == 1, "operator new takes its block from the heap");
    ::operator delete(raw);
    Check(HeapState(raw) != 1, "operator delete gives its block back");

    raw = ::operator new(kBlock);
    ::operator delete(raw, kBlock);
    Check(HeapState(raw) != 1, "the sized operator delete gives its block back");

    raw = ::operator new[](kBlock);
    ::operator delete[](raw, kBlock);
    Check(HeapState(raw) != 1, "the sized operator delete[] gives its block back");

    // A block of no bytes is a block all the same, and distinct.
    char* none = new char[0];
    char* other = new char[0];
    Check(none != nullptr && other != nullptr && none != other, "new[] of 0 bytes gives distinct blocks");
    delete[] none;
    delete[] other;
}

// The stack probe, which a function whose frame is larger than a page calls
// in its prologue with the frame's size in rax and its own arguments still
// in rcx, rdx, r8 and r9: it must change none of them and leave rsp as it
// was (it may use r10 and r11). StackProbeTouchesEveryPage holds the order
// of its touches.
void StackProbeKeepsRegisters()
{
    const unsigned long long sizes[] = {8, 4096, 4096 + 24, 5 * 4096, 64 * 4096 + 16};
    for (unsigned long long size : sizes) {
        unsigned long long rax = size, rcx = 0x0123456789ABCDEFull, rdx = 0x1122334455667788ull;
        unsigned long long r8In = 0x8877665544332211ull, r9In = 0xFEDCBA9876543210ull;
        unsigned long long r8Out = 0, r9Out = 0, rspMoved = 1;
        __asm__ volatile(
            "movq %[r8In], %%r8\n\t"
            "movq %[r9In], %%r9\n\t"
            "movq %%rsp, %%r11\n\t"
            "callq __chkstk\n\t"
            "subq %%rsp, %%r11\n\t"
            "movq %%r11, %[rspMoved]\n\t"
            "movq %%r8, %[r8Out]\n\t"
            "movq %%r9, %[r9Out]"
            : "+a"(rax), "+c"(rcx), "+d"(rdx), [r8Out] "=m"(r8Out), [r9Out] "=m"(r9Out), [rspMoved] "=m"(rspMoved)
            : [r8In] "m"(r8In), [r9In] "m"(r9In)
            : "r8", "r9", "r10", "r11", "cc", "memory");
        Check(rax == size, "the stack probe keeps rax, the frame's size");
        Check(rcx == 0x0123456789ABCDEFull && rdx == 0x1122334455667788ull, "the stack probe keeps rcx and rdx");
        Check(r8Out == r8In && r9Out == r9In, "the stack probe keeps r8 and r9");
        Check(rspMoved == 0, "the stack probe leaves rsp to its caller");
    }
}

// Windows commits a thread's stack a page at a time: the page below the
// committed part is a guard page, and a touch of it commits it and makes the
// page below it the guard; a touch further down, of a page not committed,
// ends the process. Wine commits the whole stack at once, but moves a guard
// page within a thread's stack as Windows does. So here the pages below a
// point of the stack are given back (decommitted) but the first, which is
// made the guard page, and the probe is called with rsp at that point: as on
// Windows, a page it skips, or a touch from the bottom up, ends the process.
// After a frame reaching n pages down, those n are committed, the one below
// them is the guard and the rest are still not committed.
constexpr unsigned long long kPage = 4096;
constexpr unsigned long kReadWrite = 0x04;
constexpr unsigned long kGuard = 0x100;
constexpr unsigned long kCommit = 0x1000;
constexpr unsigned long kDecommit = 0x4000;

// '.' committed, 'G' the guard page, '-' not committed.
char PageState(unsigned long long page)
{
    MemoryInformation information;
    if (VirtualQuery(reinterpret_cast<const void*>(page), &information, sizeof information) != sizeof information) {
        return '?';
    }
    if (information.state != kCommit) {
        return '-';
    }
    return (information.protection & kGuard) != 0 ? 'G' : '.';
}

void StackProbeTouchesEveryPage()
{
    unsigned long long rsp;
    __asm__ volatile("movq %%rsp, %0" : "=r"(rsp));
    // Far enough below this function's frame that the calls made here (and
    // the system's below them) never reach the pages given back.
    const unsigned long long top = (rsp & ~(kPage - 1)) - 32 * kPage;
    constexpr int kPages = 48;
    void* const bottom = reinterpret_cast<void*>(top - kPages * kPage);
    // (the frame's size, the pages it reaches below the top)
    const unsigned long long frames[][2] = {
        {8, 1}, {kPage, 1}, {kPage + 8, 2}, {8 * kPage, 8}, {8 * kPage + 24, 9}, {40 * kPage + 0x123, 41},
    };
    for (const auto& frame : frames) {
        unsigned long previous;
        void* const guard = reinterpret_cast<void*>(top - kPage);
        const bool set = VirtualFree(bottom, (kPages - 1) * kPage, kDecommit) != 0 &&
                         VirtualProtect(guard, kPage, kReadWrite | kGuard, &previous) != 0;
        Check(set, "the stack below the probe's is given back but its guard page");
        unsigned long long rax = frame[0];
        // The return address goes into the guard page, the first below the top.
        __asm__ volatile(
            "movq %%rsp, %%r12\n\t"
            "movq %[top], %%rsp\n\t"
            "callq __chkstk\n\t"
            "movq %%r12, %%rsp"
            : "+a"(rax)
            : [top] "r"(top)
            : "r12", "rcx", "r10", "r11", "cc", "memory");
        char shown[kPages + 1];
        char expected[kPages + 1];
        for (unsigned long long i = 1; i <= kPages; ++i) {
            shown[i - 1] = PageState(top - i * kPage);
            expected[i - 1] = i <= frame[1] ? '.' : i == frame[1] + 1 ? 'G' : '-';
        }
        shown[kPages] = expected[kPages] = '\0';
        if (strcmp(shown, expected) != 0) {
            fprintf(stderr, "a frame of %llu bytes: the pages below the top %s, expected %s\n", frame[0], shown,
                    expected);
        }
        Check(strcmp(shown, expected) == 0, "the stack probe touches every page of the frame, from the top down");
        // The stack as it was.
        VirtualAlloc(bottom, kPages * kPage, kCommit, kReadWrite);
        VirtualProtect(bottom, kPages * kPage, kReadWrite, &previous);
    }
}

// A deleting destructor of a class whose destructor notes its calls, over a
// heap that notes what it is given back: an object is destroyed before its
// block goes back, the elements of an array from the last to the first.
char notes[64];
int noteCount = 0;
const void* noted[64];
size_t notedSizes[64];

void Note(char what, const void* where, size_t size)
{
    if (noteCount < 64) {
        notes[noteCount] = what;
        noted[noteCount] = where;
        notedSizes[noteCount] = size;
        notes[noteCount + 1] = '\0';
    }
    ++noteCount;
}

struct Recorded {
    virtual ~Recorded() { Note('d', this, 0); }
    long long payload = 7;
};

struct RecordingHeap {
    static void Free(void* memory, size_t size) noexcept { Note('f', memory, size); }
    static void FreeArray(void* memory, size_t size) noexcept { Note('a', memory, size); }
};

void DeletingDestructorDestroysThenFrees()
{
    alignas(16) unsigned char storage[sizeof(size_t) + 3 * sizeof(Recorded)];
    const unsigned scalarFlags[] = {1, 5, 0};
    for (unsigned flags : scalarFlags) {
        Recorded* object = new (storage) Recorded;
        noteCount = 0;
        notes[0] = '\0';
        void* returned = readquib_msvc::VectorDeletingDestructor<Recorded, RecordingHeap>(object, flags);
        Check(returned == object, "a scalar deleting destructor returns the object");
        if (flags != 0) {
            Check(strcmp(notes, "df") == 0, "a scalar delete destroys the object, then frees it");
            Check(noted[0] == object && noted[1] == object && notedSizes[1] == sizeof(Recorded),
                  "a scalar delete frees the object's own block, of its size");
        } else {
            Check(strcmp(notes, "d") == 0, "flags 0 destroy the object and free nothing");
        }
    }

    const unsigned arrayFlags[] = {3, 2};
    for (unsigned flags : arrayFlags) {
        *reinterpret_cast<size_t*>(storage) = 3;
        Recorded* elements = reinterpret_cast<Recorded*>(storage + sizeof(size_t));
        for (int i = 0; i < 3; ++i) {
            new (&elements[i]) Recorded;
        }
        noteCount = 0;
        notes[0] = '\0';
        void* returned = readquib_msvc::VectorDeletingDestructor<Recorded, RecordingHeap>(elements, flags);
        Check(returned == storage, "an array's deleting destructor returns the block");
        Check(strcmp(notes, flags == 3 ? "ddda" : "ddd") == 0,
              "delete[] destroys every element, then frees the block; flags 2 free nothing");
        Check(noted[0] == &elements[2] && noted[1] == &elements[1] && noted[2] == &elements[0],
              "the elements are destroyed from the last to the first");
        if (flags == 3) {
            Check(noted[3] == storage && notedSizes[3] == sizeof storage,
                  "delete[] frees the whole block, from the count");
        }
    }
}

// Windows' rules for a command line (as Microsoft documents them for the C
// runtime): blanks (spaces and tabs) part the arguments, outside quotes; a
// quote begins or ends a quoted part and is dropped; backslashes are taken
// as they are unless a quote follows them: then each pair gives one, and an
// odd one left makes the quote a character of the argument; within quotes,
// a quote that follows the closing one is a character. Each command line,
// after the program's name, with the arguments main must get (a null after
// the last).
const char* const kCommandLines[][5] = {
    {R"("abc" d e)", "abc", "d", "e", nullptr},
    {R"(a\\b d"e f"g h)", R"(a\\b)", "de fg", "h", nullptr},
    {R"(a\\\"b c d)", R"(a\"b)", "c", "d", nullptr},
    {R"(a\\\\"b c" d e)", R"(a\\b c)", "d", "e", nullptr},
    {R"(a"b"" c d)", R"(ab" c d)", nullptr},
    {R"("ab\"c" "\\" d)", R"(ab"c)", R"(\)", "d", nullptr},
    {"a\tb  \t c ", "a", "b", "c", nullptr},
    {R"("" "")", "", "", nullptr},
    {R"(a\ "b c\\")", R"(a\)", R"(b c\)", nullptr},
    {R"("unclosed quote)", "unclosed quote", nullptr},
    {R"(*.intout sub\*.intout)", "*.intout", R"(sub\*.intout)", nullptr},
};

constexpr const char* kExpectedArguments = "READQUIB_EXPECTED_ARGUMENTS";

// The arguments, each ended by a newline, after their count.
void Joined(char* out, size_t size, int count, const char* const* arguments)
{
    size_t used = static_cast<size_t>(snprintf(out, size, "%d\n", count));
    for (int i = 0; i < count && used < size; ++i) {
        used += static_cast<size_t>(snprintf(out + used, size - used, "%s\n", arguments[i]));
    }
}

// The child's part: its arguments against the variable's.
int HoldArguments(const char* expected, int argc, char** argv)
{
    char got[1024];
    Joined(got, sizeof got, argc - 1, argv + 1);
    if (strcmp(got, expected) == 0) {
        return 0;
    }
    fprintf(stderr, "the arguments:\n%swhere Windows gives:\n%s", got, expected);
    return 1;
}

void CommandLinesSplitAsWindowsSplitsThem()
{
    char self[1024];
    const unsigned long length = GetModuleFileNameA(nullptr, self, sizeof self);
    Check(length > 0 && length < sizeof self, "the program's own path");
    for (const auto& line : kCommandLines) {
        int count = 0;
        while (line[1 + count] != nullptr) {
            ++count;
        }
        char expected[1024];
        Joined(expected, sizeof expected, count, &line[1]);
        char commandLine[2048];
        snprintf(commandLine, sizeof commandLine, "\"%s\" %s", self, line[0]);
        SetEnvironmentVariableA(kExpectedArguments, expected);
        unsigned long long startup[13] = {};  // STARTUPINFOA, its size first
        startup[0] = sizeof startup;
        ProcessInformation child = {};
        const bool started =
            CreateProcessA(self, commandLine, nullptr, nullptr, 0, 0, nullptr, nullptr, startup, &child) != 0;
        SetEnvironmentVariableA(kExpectedArguments, nullptr);
        unsigned long status = 1;
        if (started) {
            WaitForSingleObject(child.process, 0xFFFFFFFFul);
            GetExitCodeProcess(child.process, &status);
            CloseHandle(child.thread);
            CloseHandle(child.process);
        }
        if (status != 0) {
            fprintf(stderr, "the command line: %s\n", line[0]);
        }
        Check(started && status == 0, "main gets the command line's arguments as Windows splits them");
    }
}

// Run by exit before it flushes the streams, so its line comes last. A
// process ended otherwise (a return from the entry point, _exit,
// ExitProcess) runs no exit handler and, on Windows, flushes no stream;
// Wine flushes the streams as any process ends, so there the flush alone
// shows nothing, and this line tells that exit ran.
void __cdecl SayTheExitHandlersRan()
{
    fputs("the exit handlers ran\n", stdout);
}

// A host's terminate handler: it says so and ends the process with a status
// of its own, which abort() (3) would not give.
void __cdecl HostTerminateHandler()
{
    fputs("the host's terminate handler ran\n", stdout);
    fflush(stdout);
    _exit(5);
}

}  // namespace

int main(int argc, char** argv)
{
    if (const char* expected = getenv(kExpectedArguments)) {
        return HoldArguments(expected, argc, argv);
    }
    if (argc == 3 && strcmp(argv[1], "--exit") == 0) {
        return atoi(argv[2]);
    }
    if (argc == 2 && strcmp(argv[1], "--terminate") == 0) {
        set_terminate(&HostTerminateHandler);
        __std_terminate();
    }
    Check(g_initialised == 42, "the program's initialisers ran before main");

    // The arguments the test gives, in order, as the command line holds them.
    static const char* const expected[] = {"two words", "*.intout", "sub\\*.intout", "quote\"d"};
    const int count = static_cast<int>(sizeof expected / sizeof expected[0]);
    Check(argc == count + 1, "main gets every argument and the program's name");
    Check(argv[0] != nullptr && strstr(argv[0], "stand_ins_test") != nullptr, "argv[0] is the program");
    for (int i = 0; i < count && i + 1 < argc; ++i) {
        if (strcmp(argv[i + 1], expected[i]) != 0) {
            fprintf(stderr, "argument %d: '%s', expected '%s'\n", i + 1, argv[i + 1], expected[i]);
        }
        Check(strcmp(argv[i + 1], expected[i]) == 0, "each argument as given");
    }
    Check(argc < 1 || argv[argc] == nullptr, "argv ends with a null pointer");

    DeleteFrees();
    DeletingDestructorDestroysThenFrees();
    StackProbeKeepsRegisters();
    StackProbeTouchesEveryPage();
    CommandLinesSplitAsWindowsSplitsThem();
    _crt_atexit(&SayTheExitHandlersRan);

    // On standard output, which a pipe buffers: the line arrives only if
    // exit flushes the streams.
    printf("%d checks, %d failed\n", checks, failures);
    return failures == 0 ? 0 : 1;
}
