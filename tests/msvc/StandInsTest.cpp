// The MSVC-mode start-up and runtime stand-ins of src/platform/msvc/ in a
// program of their own: main gets the command line's arguments as they were
// given (no wildcard expanded), the program's initialisers have run before
// main, exit hands on main's status and flushes the streams, and operator delete and delete[] give
// their blocks back to the heap, as the heap's own walk shows; nothing here
// leans on the emulator tidying up after the program.
//
//   readquib_msvc_stand_ins_test --exit N          exits with N
//   readquib_msvc_stand_ins_test --terminate       sets a terminate handler, then
//                                                  calls __std_terminate
//   readquib_msvc_stand_ins_test ARGUMENT...       the arguments it was given
#include <malloc.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The sized forms, which no header declares here (the stand-ins define them).
void operator delete(void* memory, size_t size) noexcept;
void operator delete[](void* memory, size_t size) noexcept;

// What the compiler calls where an exception leaves a noexcept function (a
// stand-in), and the UCRT's handler setter, with the C linkage that
// ucrtbase.dll exports it under (Microsoft's <eh.h> gives it that linkage).
extern "C" {
[[noreturn]] void __std_terminate(void);
typedef void(__cdecl* TerminateHandler)(void);
__declspec(dllimport) TerminateHandler __cdecl set_terminate(TerminateHandler handler);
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
// was (it may use r10 and r11). Whether it touches every page in turn, as
// Windows' guard page needs, cannot be seen here: Wine commits the stack
// whatever the order.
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
    StackProbeKeepsRegisters();

    // On standard output, which a pipe buffers: the line arrives only if
    // exit flushes the streams.
    printf("%d checks, %d failed\n", checks, failures);
    return failures == 0 ? 0 : 1;
}
