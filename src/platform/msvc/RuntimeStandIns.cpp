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

}  // extern "C"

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
