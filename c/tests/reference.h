/* Every value of a file through the C++ result classes, as text lines
 * "name=value", for comparison with the C interface. */
#ifndef READQUIB_C_TESTS_REFERENCE_H
#define READQUIB_C_TESTS_REFERENCE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the lines into `out` (zero-terminated); 0 when they did not fit. */
int reference_dump(const char* path, int kind, char* out, size_t size);

#ifdef __cplusplus
}
#endif

#endif
