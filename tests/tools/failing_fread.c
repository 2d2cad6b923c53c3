/* A failing disk, replayed: loaded with LD_PRELOAD, fread of a file whose
 * name ends in ".failing.intout" fails with EIO once it has given the first
 * READQUIB_FAIL_AFTER bytes of the file (default 0), as glibc's fread fails:
 * the bytes before the failure, then the stream's error flag. Every other
 * stream is read by glibc's own fread. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int is_failing(FILE* stream)
{
    char link[64], name[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(stream));
    const ssize_t length = readlink(link, name, sizeof name - 1);
    static const char suffix[] = ".failing.intout";
    return length >= (ssize_t)(sizeof suffix - 1) &&
           memcmp(name + length - (sizeof suffix - 1), suffix, sizeof suffix - 1) == 0;
}

size_t fread(void* buffer, size_t size, size_t count, FILE* stream)
{
    static size_t (*real)(void*, size_t, size_t, FILE*);
    if (real == NULL) {
        real = (size_t (*)(void*, size_t, size_t, FILE*))dlsym(RTLD_NEXT, "fread");
    }
    if (size != 1 || !is_failing(stream)) {
        return real(buffer, size, count, stream);
    }
    const char* after = getenv("READQUIB_FAIL_AFTER");
    const long limit = after != NULL ? atol(after) : 0;
    const long at = ftell(stream);
    const size_t allowed = at < limit ? (size_t)(limit - at) : 0;
    const size_t got = real(buffer, 1, count < allowed ? count : allowed, stream);
    struct stat status;
    const int more = fstat(fileno(stream), &status) == 0 && ftell(stream) < (long)status.st_size;
    if (got < count && more) {
        stream->_flags |= _IO_ERR_SEEN;
        errno = EIO;
    }
    return got;
}
