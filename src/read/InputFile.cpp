/*
 * Opens or adopts a C stream, hands it to an owned buffer and keeps the errno value of a failure.
 * On Windows a UTF-8 path is first turned into UTF-16 and opened by its wide name; elsewhere both
 * path forms go to fopen unchanged. A folder ends as EISDIR on either platform, by a check after
 * the open or by examining why the open failed. The buffer and the stream are held together, so
 * the buffer is detached before its stream is closed.
 */
#include "read/InputFile.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace readquib {

namespace {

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
    // Saved first, because the stat call below may itself change errno.
    const int error = errno;
    Stat status;
    return error == EACCES && stat(path, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : error;
}
#endif

FILE* OpenByName(const char* path, PathForm form, int& error)
{
#if defined(_WIN32)
    if (form == PathForm::Utf8) {
        // Enough for any path: a UTF-8 sequence of one to three bytes gives one unit and one of
        // four bytes gives two. A failed conversion therefore means malformed bytes, not lack of
        // room, hence EILSEQ below.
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
            stream = _wfopen(wide, L"rb");
            error = stream == nullptr ? WhyNotOpened(wide, &_wstat64) : 0;
        }
        free(wide);
        return stream;
    }
#else
    (void)form;
#endif
    FILE* stream = fopen(path, "rb");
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
    input_.Detach();
    if (stream_ != nullptr) {
        fclose(stream_);
    }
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
    if (!input_.Attach(stream_, OwnedInput::kDefaultBufferSize, OwnedInput::kLargestBufferSize)) {
        fclose(stream_);
        stream_ = nullptr;
        error_ = ENOMEM;
        return false;
    }
    return true;
}

// The stream is owned from here on even when this returns false: it stays in stream_, and the
// destructor closes it.
bool InputFile::Adopt(FILE* stream, bool binary)
{
    input_.Detach();
    if (stream_ != nullptr) {
        fclose(stream_);
    }
    stream_ = stream;
    if (binary && !input_.Attach(stream_, OwnedInput::kDefaultBufferSize, OwnedInput::kLargestBufferSize)) {
        error_ = ENOMEM;
        return false;
    }
    return true;
}

void InputFile::Rewind()
{
    // A buffered stream is rewound through its buffer, since bytes already read ahead would
    // otherwise outlive the seek.
    if (input_.file != nullptr) {
        input_.Rewind();
    } else if (stream_ != nullptr) {
        rewind(stream_);
    }
}

bool Utf8ToUtf16(const char* text, wchar_t* out, size_t size)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t used = 0;
    while (*p != 0) {
        unsigned long code = 0;
        int more = 0;
        // The smallest code that needs this many bytes; C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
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
            // The closing zero fails this test too, so a sequence cut short never carries p past
            // the end of the text.
            if ((*p & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (*p & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        const size_t units = code >= 0x10000 ? 2 : 1;
        // Equality is refused as well, which keeps one unit free for the zero.
        if (used + units >= size) {
            return false;
        }
        if (units == 2) {
            // For example, 0x1F600 leaves 0xF600, giving the pair D83D DE00.
            code -= 0x10000;
            out[used++] = static_cast<wchar_t>(0xD800 + (code >> 10));
            out[used++] = static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        } else {
            out[used++] = static_cast<wchar_t>(code);
        }
    }
    // Reached only with a size of 0 and an empty text, as the loop keeps used below size.
    if (used >= size) {
        return false;
    }
    out[used] = 0;
    return true;
}

}  // namespace readquib
