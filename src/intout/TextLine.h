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

// Reads the next line: the characters up to and including the next LF, or the
// first 255 characters of a longer line, whose rest comes with the next read.
// CR LF arrives as LF, a lone CR unchanged, and byte 0x1A ends the input for
// good. Every byte of the buffer below kColumnsEnd that the read did not
// deliver is zero, so columns never show an earlier line. Returns false when
// no character is left. Consumes no more of the stream than it delivers.
bool ReadTextLine(FILE* stream, LineBuffer& line);

// Reads lines as ReadTextLine does until one whose first `compared`
// characters equal those of `prefix` (as strncmp compares them), and leaves
// that line in `line` and the stream right after it. Returns false when no
// line is left before one.
bool ReadLineStartingWith(FILE* stream, const char* prefix, size_t compared, LineBuffer& line);

}  // namespace readquib

#endif
