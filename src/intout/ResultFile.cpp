#include "intout/ResultFile.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace readquib {

namespace {

// The Windows runtime refuses to open a directory; elsewhere it opens and
// only the first read fails, so refuse it here the same way.
bool IsDirectory(std::FILE* stream)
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
        stream_ = std::fopen(path, "r");
        if (stream_ != nullptr && IsDirectory(stream_)) {
            std::fclose(stream_);
            stream_ = nullptr;
        }
    }
    if (stream_ == nullptr) {
        std::printf("Unable to open input file : %s", path != nullptr ? path : "(null)");
    }
}

ResultFile::~ResultFile()
{
    if (stream_ != nullptr) {
        std::fclose(stream_);
    }
}

}  // namespace readquib
