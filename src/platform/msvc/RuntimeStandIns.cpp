// What the static part of Microsoft's C++ runtime would put into a module,
// for modules built in MSVC mode against the Universal C Runtime alone: no
// package ships that static part, so these few pieces stand in for it. The
// DLL and the MSVC-mode programs link them; MinGW and Linux builds do not.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

extern "C" {

// The compiler references it from every module that uses floating point.
int _fltused = 0;

// Thread-local storage: the loader reads the TLS directory `_tls_used`,
// copies the bytes from _tls_start to _tls_end into every thread's block and
// stores the module's slot number in _tls_index. The compiler places each
// thread_local variable in ".tls$", which sorts between the two.
unsigned long _tls_index = 0;

#pragma section(".tls", read, write)
#pragma section(".tls$ZZZ", read, write)
#pragma section(".CRT$XLA", read)
#pragma section(".CRT$XLZ", read)

__declspec(allocate(".tls")) char _tls_start = 0;
__declspec(allocate(".tls$ZZZ")) char _tls_end = 0;

// The list of TLS callbacks, empty: the module runs no code per thread.
typedef void(__stdcall* TlsCallback)(void*, unsigned long, void*);
extern __declspec(allocate(".CRT$XLA")) const TlsCallback __xl_a = nullptr;
extern __declspec(allocate(".CRT$XLZ")) const TlsCallback __xl_z = nullptr;

// The layout of the loader's IMAGE_TLS_DIRECTORY64.
struct TlsDirectory {
    uint64_t startOfRawData;
    uint64_t endOfRawData;
    uint64_t addressOfIndex;
    uint64_t addressOfCallbacks;
    uint32_t sizeOfZeroFill;
    uint32_t characteristics;
};

extern const TlsDirectory _tls_used = {
    reinterpret_cast<uint64_t>(&_tls_start),
    reinterpret_cast<uint64_t>(&_tls_end),
    reinterpret_cast<uint64_t>(&_tls_index),
    reinterpret_cast<uint64_t>(&__xl_a + 1),
    0,
    0,
};

// The UCRT's terminate(): the thread's handler that set_terminate gave, and
// abort() after it or without one. Declared here with C linkage, as
// ucrtbase.dll exports it; Wine's <eh.h> gives it C++ linkage.
[[noreturn]] __declspec(dllimport) void __cdecl terminate(void);

// Called where an exception would leave a noexcept function. Windows'
// ucrtbase.dll does not export it (vcruntime140.dll does, which nothing else
// here needs); vcruntime140's calls terminate(), and so does this, so that a
// host's set_terminate handler runs as it would with Microsoft's runtime.
[[noreturn]] void __std_terminate(void)
{
    terminate();
}

}  // extern "C"

// The stack probe. A function whose frame is larger than a page calls it
// with the frame's size in rax before it moves rsp down: it touches every
// page of the new frame from the top down, so that each one meets the
// guard page below the committed stack in turn and the system commits the
// next. It changes no register but the flags and leaves rsp to the caller.
// On Windows it is part of the static runtime; kernel32.dll does not export
// it.
__asm__(
    "    .text\n"
    "    .globl __chkstk\n"
    "    .def __chkstk; .scl 2; .type 32; .endef\n"
    "    .p2align 4\n"
    "__chkstk:\n"
    "    .seh_proc __chkstk\n"
    "    pushq %rcx\n"
    "    .seh_pushreg %rcx\n"
    "    pushq %rax\n"
    "    .seh_pushreg %rax\n"
    "    .seh_endprologue\n"
    // The caller's rsp: above the two registers and the return address.
    "    leaq 24(%rsp), %rcx\n"
    "    cmpq $0x1000, %rax\n"
    "    jb 2f\n"
    "1:\n"
    "    subq $0x1000, %rcx\n"
    "    testq %rcx, (%rcx)\n"
    "    subq $0x1000, %rax\n"
    "    cmpq $0x1000, %rax\n"
    "    jae 1b\n"
    "2:\n"
    "    subq %rax, %rcx\n"
    "    testq %rcx, (%rcx)\n"
    "    popq %rax\n"
    "    popq %rcx\n"
    "    retq\n"
    "    .seh_endproc\n");

// The C++ heap is the UCRT's heap, so an object that one module allocates
// another may free: the scalar deleting destructor in the DLL frees what the
// host's new allocated. Out of memory ends the process, as nothing here can
// throw the standard exception.
void* operator new(size_t size)
{
    void* memory = malloc(size != 0 ? size : 1);
    if (memory == nullptr) {
        abort();
    }
    return memory;
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void operator delete(void* memory) noexcept
{
    free(memory);
}

void operator delete[](void* memory) noexcept
{
    free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
    free(memory);
}

void operator delete[](void* memory, size_t) noexcept
{
    free(memory);
}

// type_info's virtual table, which every run-time type descriptor points to.
// Its only slot is the scalar deleting destructor; type descriptors are
// static data that nothing ever deletes.
namespace {

void* TypeInfoDeletingDestructor(void* self, unsigned int)
{
    return self;
}

}  // namespace

extern "C" const void* const ReadQuibTypeInfoVftable[1] = {reinterpret_cast<const void*>(&TypeInfoDeletingDestructor)};
#pragma comment(linker, "/alternatename:??_7type_info@@6B@=ReadQuibTypeInfoVftable")
