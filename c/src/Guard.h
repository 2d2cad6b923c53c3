// No exception leaves the C interface: the only one the library's code can
// raise is the out-of-memory exception of a growing token list.
#ifndef READQUIB_C_GUARD_H
#define READQUIB_C_GUARD_H

#include "ReadQUIBUtilC.h"

namespace readquib_c {

// Runs the body; READQUIB_ERROR_MEMORY when an exception passes out of it.
template <typename Body>
int Guarded(Body body)
{
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS) || defined(_CPPUNWIND)
    try {
        return body();
    } catch (...) {
        return READQUIB_ERROR_MEMORY;
    }
#else
    return body();
#endif
}

}  // namespace readquib_c

#endif
