// The vector deleting destructors of the exported classes, and the exported
// vftables that hold them, for the DLL built in MSVC mode.
//
// Microsoft's compiler puts a vector deleting destructor in slot 0 of the
// vftable of an exported class with a virtual destructor, and a host's code
// calls it with flags (VectorDeletingDestructor.h says what they ask for).
// Clang 14 emits only a scalar deleting destructor there, which ignores bit
// 1: a host's delete[] would destroy one element and free an address inside
// the block.
//
// So each exported vftable `??_7<class>@@6B@` is written here, with the
// function below in slot 0 and the compiler's complete object locator before
// it. The compiler's own vftables are COMDATs of the "largest" kind, as
// Microsoft's are, so that the linker keeps the largest definition: these
// are one pointer longer, and every reference in the DLL (the constructors,
// the destructors, the export table) takes them. The longer tail is never
// read.
#include <stddef.h>

#include "ReadQUIBUtil.h"
#include "platform/msvc/VectorDeletingDestructor.h"

// The sized forms, as the runtime's <new> declares them
// (RuntimeStandIns.cpp defines them).
void operator delete(void* memory, size_t size) noexcept;
void operator delete[](void* memory, size_t size) noexcept;

namespace {

// The C++ heap, which the host's new took the blocks from.
struct GlobalHeap {
    static void Free(void* memory, size_t size) noexcept { ::operator delete(memory, size); }
    static void FreeArray(void* memory, size_t size) noexcept { ::operator delete[](memory, size); }
};

}  // namespace

// One per class, under the name Microsoft's compiler gives it, so that a
// debugger shows it as the class's `vector deleting destructor'. Slot 0 is a
// member function taking the flags; on x64 that is this call.
#define READQUIB_VECTOR_DELETING_DESTRUCTOR(Class)                                                  \
    extern "C" void* ReadQuibVectorDeleting##Class(Class* self, unsigned flags) __asm__(       \
        "??_E" #Class "@@UEAAPEAXI@Z");                                                             \
    extern "C" void* ReadQuibVectorDeleting##Class(Class* self, unsigned flags)                  \
    {                                                                                               \
        return readquib_msvc::VectorDeletingDestructor<Class, GlobalHeap>(self, flags);            \
    }

// The vftable: the complete object locator, then slot 0, then the pointer
// that makes it the largest definition.
#define READQUIB_VFTABLE(Class)                                  \
    "    .section .rdata,\"dr\",largest,\"??_7" #Class "@@6B@\"\n" \
    "    .p2align 3\n"                                           \
    "    .quad \"??_R4" #Class "@@6B@\"\n"                          \
    "    .globl \"??_7" #Class "@@6B@\"\n"                          \
    "\"??_7" #Class "@@6B@\":\n"                                    \
    "    .quad \"??_E" #Class "@@UEAAPEAXI@Z\"\n"                   \
    "    .quad 0\n"

#define READQUIB_EXPORTED_CLASSES(X) \
    X(CQUIBINTOUTObj)                \
    X(CQUIBNOLDINTOUTObj_DIAG)       \
    X(CQUIBNOLDINTOUTObj_GEOX)       \
    X(CQUIBNOLDINTOUTObj)            \
    X(CQUIBPIRKINTOUTObj_CONT)       \
    X(CQUIBPIRKINTOUTObj_GEOX)       \
    X(CQUIBPIRKINTOUTObj_ALTD)       \
    X(CQUIBPIRKINTOUTObj)

READQUIB_EXPORTED_CLASSES(READQUIB_VECTOR_DELETING_DESTRUCTOR)

__asm__(READQUIB_EXPORTED_CLASSES(READQUIB_VFTABLE) "    .text\n");
