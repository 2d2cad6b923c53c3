#include "intout/ResultFile.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <stdlib.h>

namespace readquib {

namespace {

// A load reads its file once from start to end: a larger buffer takes it in
// with fewer, larger reads. It stays below the allocator's threshold for
// mapping memory of its own, so a host that loads many small files reuses it.
// READQUIB_STREAM_BUFFER_SIZE sets it at build time; 0, the choice on
// Windows, keeps the runtime's own.
#if !defined(READQUIB_STREAM_BUFFER_SIZE)
#if defined(_WIN32)
#define READQUIB_STREAM_BUFFER_SIZE 0
#else
#define READQUIB_STREAM_BUFFER_SIZE (64 * 1024)
#endif
#endif
constexpr size_t kStreamBufferSize = READQUIB_STREAM_BUFFER_SIZE;

// The Windows runtime refuses to open a directory; elsewhere it opens and
// only the first read fails, so refuse it here the same way.
bool IsDirectory(FILE* stream)
{
#if defined(_WIN32)
    (void)stream;
    return false;
#else
    struct stat status;
    return fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode);
#endif
}

}  // namespace

ResultFile::ResultFile(const char* path)
{
    if (path != nullptr) {
        stream_ = fopen(path, "r");
        if (stream_ != nullptr && IsDirectory(stream_)) {
            fclose(stream_);
            stream_ = nullptr;
        }
        if (stream_ != nullptr && kStreamBufferSize > 0) {
            buffer_ = static_cast<char*>(malloc(kStreamBufferSize));
            if (buffer_ != nullptr) {
                setvbuf(stream_, buffer_, _IOFBF, kStreamBufferSize);
            }
        }
    }
    if (stream_ == nullptr) {
        printf("Unable to open input file : %s", path != nullptr ? path : "(null)");
    }
}

ResultFile::~ResultFile()
{
    if (stream_ != nullptr) {
        fclose(stream_);
    }
    free(buffer_);
}

}  // namespace readquib
