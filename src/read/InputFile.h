// The rules by which every read opens its INTOUT file: for reading only, by
// the path as given, with no sharing restriction, in binary mode ("rb"), and
// read through the library's own buffer, which applies the text-mode rules
// (intout/TextLine.h); a null path or a folder counts as a file that cannot
// be opened.
#ifndef READQUIB_READ_INPUTFILE_H
#define READQUIB_READ_INPUTFILE_H

#include <stdio.h>

#include "intout/TextLine.h"

namespace readquib {

// How a path is given: the bytes the C++ classes receive, or UTF-8 (the C
// interface), which Windows opens by its wide name.
enum class PathForm { Narrow, Utf8 };

// An open input file; closed, with its buffer, by its destructor.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens `path`; false, with the errno value in Error(), when it cannot be
    // opened (EISDIR for a folder, EINVAL for a null path, EILSEQ for a
    // UTF-8 path that is not UTF-8).
    bool Open(const char* path, PathForm form);

    // Takes a stream opened elsewhere, to be closed here; with `binary`, a
    // stream of the file's bytes as they are (such as a copy of an opened
    // file), read through the library's own buffer as an opened file is,
    // else a stream that the runtime has already given its text mode (such
    // as a copy of a host's standard input), read through the runtime.
    // False, with ENOMEM in Error(), when the buffer cannot be had.
    bool Adopt(FILE* stream, bool binary);

    // Back to the file's beginning.
    void Rewind();

    FILE* Stream() const { return stream_; }
    int Error() const { return error_; }

private:
    FILE* stream_ = nullptr;
    // Detached before the stream is closed.
    OwnedInput input_;
    int error_ = 0;
};

// Decodes UTF-8 into UTF-16 with its zero; false for bytes that are not
// UTF-8 (overlong forms and surrogates included) or when `size` units do not
// hold the text.
bool Utf8ToUtf16(const char* text, wchar_t* out, size_t size);

}  // namespace readquib

#endif
