// Standard streams of readquib. The library prints its progress messages on
// the process's standard output; the tool keeps them out of its own output
// by moving file descriptor 1 away and writing through a copy of it.
#ifndef READQUIB_TOOL_STREAMS_H
#define READQUIB_TOOL_STREAMS_H

#include <cstdio>

namespace readquib_tool {

// Points file descriptor 1 at the null device, or at standard error when
// `showLibraryMessages`, and returns a stream on the original standard
// output for the tool's own output; null if that fails. Standard output is
// left unbuffered when its messages go to standard error, so that they come
// out where they are printed.
std::FILE* DivertLibraryOutput(bool showLibraryMessages);

// The processors this process may run on (at least 1).
unsigned UsableProcessors();

// Whether standard error is a terminal.
bool StderrIsTerminal();

}  // namespace readquib_tool

#endif
