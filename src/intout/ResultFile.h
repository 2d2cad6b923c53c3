// The INTOUT file of one top-level load: opened for reading in text mode and
// closed when the load is done, also when an exception passes through it.
#ifndef READQUIB_INTOUT_RESULTFILE_H
#define READQUIB_INTOUT_RESULTFILE_H

#include <stdio.h>

namespace readquib {

class ResultFile {
public:
    // Opens the file; when that fails prints "Unable to open input file : "
    // and the path. A null path or a directory cannot be opened.
    explicit ResultFile(const char* path);
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    bool IsOpen() const { return stream_ != nullptr; }
    FILE* Stream() const { return stream_; }

private:
    FILE* stream_ = nullptr;
    // The stream's buffer, larger than the runtime's default; released after
    // the stream is closed.
    char* buffer_ = nullptr;
};

}  // namespace readquib

#endif
