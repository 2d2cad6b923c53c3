// One line of an INTOUT file, read as the Windows runtime's text mode
// delivers it.
#ifndef READQUIB_INTOUT_TEXTLINE_H
#define READQUIB_INTOUT_TEXTLINE_H

#include <stddef.h>
#include <stdio.h>

namespace readquib {

// A line read holds at most 255 characters and a terminating zero.
constexpr size_t kLineBufferSize = 256;
// Six columns of 13 characters; nothing from character 78 on is ever cut.
constexpr size_t kColumnWidth = 13;
constexpr size_t kColumnCount = 6;
constexpr size_t kColumnsEnd = kColumnWidth * kColumnCount;

using LineBuffer = char[kLineBufferSize];

// A file the library opened itself, in binary mode, read through a buffer of
// the library's own: the line reads below apply the text-mode rules to its
// bytes, the same on every platform. While attached, it is known to the
// calling thread by its FILE*, so that the section loads, which are handed
// the FILE*, read through the buffer; a FILE* that is not attached (a host's
// own stream) is read through the runtime's calls.
class OwnedInput {
public:
    // What the loads give it: 64 KiB, which holds a small file whole, grown
    // to 1 MiB a read once a read has filled it.
    static constexpr size_t kDefaultBufferSize = 64 * 1024;
    static constexpr size_t kLargestBufferSize = 1024 * 1024;

    OwnedInput() = default;
    ~OwnedInput() { Detach(); }
    OwnedInput(const OwnedInput&) = delete;
    OwnedInput& operator=(const OwnedInput&) = delete;

    // Takes over reading `file` (opened in binary mode, nothing read yet) on
    // the calling thread, with a buffer of `bufferSize` bytes that grows to
    // `largestSize` once a read has filled it. False when the buffer cannot
    // be had.
    bool Attach(FILE* file, size_t bufferSize = kDefaultBufferSize, size_t largestSize = 0);
    // Forgets the file (which the caller closes) and frees the buffer.
    void Detach();
    // Back to the file's beginning: rewinds it and forgets what was buffered.
    void Rewind();

    // The input attached to `file` on the calling thread, or null.
    static OwnedInput* Find(FILE* file);

    // What the line layer works on: the bytes buffered and not yet
    // delivered are [begin, end) of data. Reads fill the `size` bytes that
    // follow the buffer's first page, each starting on a page boundary.
    FILE* file = nullptr;
    char* data = nullptr;
    size_t size = 0;
    size_t begin = 0;
    size_t end = 0;
    bool atEnd = false;      // the file gave no more bytes
    bool endOfText = false;  // a 0x1A was reached: nothing from it on is delivered
    int readError = 0;       // the errno of a read that failed: the input ends there

    // Moves the bytes not delivered to just before the read area's start
    // and reads more behind them. False when the file gave nothing more.
    bool Fill();

private:
    void* block_ = nullptr;  // what `data` was cut out of, and is freed
    OwnedInput* next_ = nullptr;
    size_t largest_ = 0;
    bool filled_ = false;  // the last read filled the buffer
    bool attached_ = false;
};

// Reads the next line: the characters up to and including the next LF, or the
// first 255 characters of a longer line, whose rest comes with the next read.
// CR LF arrives as LF, a lone CR unchanged, and byte 0x1A ends the input for
// good. Every byte of the buffer below kColumnsEnd that the read did not
// deliver is zero, so columns never show an earlier line. Returns false when
// no character is left; `length`, when given, gets the characters delivered
// (zero bytes of the file's own included, where the runtime tells them). A
// stream that is not an OwnedInput's is read through the runtime, consuming
// no more of it than the read delivers.
bool ReadTextLine(FILE* stream, LineBuffer& line, size_t* length = nullptr);

// The errno of a read of `stream` that failed (EIO when the runtime kept
// none), or 0: a stream that failed has ended, and no later read goes on
// after the bytes it lost.
int StreamReadError(FILE* stream);

// Reads lines as ReadTextLine does until one whose first `compared`
// characters equal those of `prefix` (as strncmp compares them), and leaves
// that line in `line` and the stream right after it. Returns false when no
// line is left before one.
bool ReadLineStartingWith(FILE* stream, const char* prefix, size_t compared, LineBuffer& line);

}  // namespace readquib

#endif
