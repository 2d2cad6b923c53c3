// What slot 0 of an exported class's vftable does with the flags that
// Microsoft's compiler passes it (VectorDeletingDestructors.cpp): bit 0
// frees the memory, bit 1 marks an array (its element count in the size_t
// just before the first element; the elements are destroyed from the last
// to the first and the block freed from the count's address), bit 2 asks for
// the global operator delete. `delete p` passes 1, `::delete p` 5 and
// `delete[] p` 3. Heap::Free and Heap::FreeArray give a block back; the
// DLL's heap is the global operator delete, a test's one that records.
#ifndef READQUIBUTIL_PLATFORM_MSVC_VECTOR_DELETING_DESTRUCTOR_H
#define READQUIBUTIL_PLATFORM_MSVC_VECTOR_DELETING_DESTRUCTOR_H

#include <stddef.h>

namespace readquib_msvc {

constexpr unsigned kDeletingFree = 1;
constexpr unsigned kDeletingArray = 2;
// Bit 2 chooses the global operator delete over the class's own; no class
// here has one of its own, so both free through Heap.

template <typename Class, typename Heap>
void* VectorDeletingDestructor(Class* self, unsigned flags)
{
    if ((flags & kDeletingArray) != 0) {
        size_t* const cookie = reinterpret_cast<size_t*>(self) - 1;
        const size_t count = *cookie;
        // Each element through its own virtual destructor, the last first,
        // as a scalar delete of it would destroy it.
        for (size_t i = count; i > 0; --i) {
            self[i - 1].~Class();
        }
        if ((flags & kDeletingFree) != 0) {
            Heap::FreeArray(cookie, sizeof(size_t) + count * sizeof(Class));
        }
        return cookie;
    }
    // The object is destroyed before its memory goes back.
    self->Class::~Class();
    if ((flags & kDeletingFree) != 0) {
        Heap::Free(self, sizeof(Class));
    }
    return self;
}

}  // namespace readquib_msvc

#endif
