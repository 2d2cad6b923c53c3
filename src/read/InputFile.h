// The rules by which every read opens its INTOUT file: for reading only, in
// text mode (mode "r"); a null path or a folder counts as a file that cannot
// be opened.
#ifndef READQUIB_READ_INPUTFILE_H
#define READQUIB_READ_INPUTFILE_H

#include <stdio.h>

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

    // Takes a stream opened elsewhere, to be closed here.
    void Adopt(FILE* stream) { stream_ = stream; }

    FILE* Stream() const { return stream_; }
    int Error() const { return error_; }

private:
    FILE* stream_ = nullptr;
    // Larger than the runtime's default; released after the stream.
    char* buffer_ = nullptr;
    int error_ = 0;
};

// Decodes UTF-8 into UTF-16 with its zero; false for bytes that are not
// UTF-8 (overlong forms and surrogates included) or when `size` units do not
// hold the text.
bool Utf8ToUtf16(const char* text, wchar_t* out, size_t size);

}  // namespace readquib

#endif
