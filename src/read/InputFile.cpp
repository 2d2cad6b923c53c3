#include "read/InputFile.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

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

// The Windows runtime refuses to open a folder; elsewhere it opens and only
// the first read fails, so it is refused here the same way.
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

#if defined(_WIN32)
// The Windows runtime refuses a folder with EACCES: told apart here.
template <typename Char, typename Stat>
int WhyNotOpened(const Char* path, int (*stat)(const Char*, Stat*))
{
    const int error = errno;
    Stat status;
    return error == EACCES && stat(path, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : error;
}
#endif

FILE* OpenByName(const char* path, PathForm form, int& error)
{
#if defined(_WIN32)
    if (form == PathForm::Utf8) {
        const size_t units = strlen(path) + 1;
        wchar_t* wide = static_cast<wchar_t*>(malloc(units * sizeof(wchar_t)));
        if (wide == nullptr) {
            error = ENOMEM;
            return nullptr;
        }
        FILE* stream = nullptr;
        if (!Utf8ToUtf16(path, wide, units)) {
            error = EILSEQ;
        } else {
            stream = _wfopen(wide, L"r");
            error = stream == nullptr ? WhyNotOpened(wide, &_wstat64) : 0;
        }
        free(wide);
        return stream;
    }
#else
    (void)form;
#endif
    FILE* stream = fopen(path, "r");
#if defined(_WIN32)
    error = stream == nullptr ? WhyNotOpened(path, &_stat64) : 0;
#else
    error = stream == nullptr ? errno : 0;
#endif
    return stream;
}

}  // namespace

InputFile::~InputFile()
{
    if (stream_ != nullptr) {
        fclose(stream_);
    }
    free(buffer_);
}

bool InputFile::Open(const char* path, PathForm form)
{
    if (path == nullptr) {
        error_ = EINVAL;
        return false;
    }
    stream_ = OpenByName(path, form, error_);
    if (stream_ != nullptr && IsDirectory(stream_)) {
        fclose(stream_);
        stream_ = nullptr;
        error_ = EISDIR;
    }
    if (stream_ == nullptr) {
        return false;
    }
    if (kStreamBufferSize > 0) {
        buffer_ = static_cast<char*>(malloc(kStreamBufferSize));
        if (buffer_ != nullptr) {
            setvbuf(stream_, buffer_, _IOFBF, kStreamBufferSize);
        }
    }
    return true;
}

bool Utf8ToUtf16(const char* text, wchar_t* out, size_t size)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t used = 0;
    while (*p != 0) {
        unsigned long code = 0;
        int more = 0;
        unsigned long least = 0;
        if (*p < 0x80) {
            code = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            code = *p & 0x1F;
            more = 1;
            least = 0x80;
        } else if ((*p & 0xF0) == 0xE0) {
            code = *p & 0x0F;
            more = 2;
            least = 0x800;
        } else if ((*p & 0xF8) == 0xF0) {
            code = *p & 0x07;
            more = 3;
            least = 0x10000;
        } else {
            return false;
        }
        ++p;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (*p & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        const size_t units = code >= 0x10000 ? 2 : 1;
        if (used + units >= size) {
            return false;
        }
        if (units == 2) {
            code -= 0x10000;
            out[used++] = static_cast<wchar_t>(0xD800 + (code >> 10));
            out[used++] = static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        } else {
            out[used++] = static_cast<wchar_t>(code);
        }
    }
    if (used >= size) {
        return false;
    }
    out[used] = 0;
    return true;
}

}  // namespace readquib
