// The section reader: finds a section of an INTOUT file by its block code and
// cuts its data lines into tokens.
#ifndef READQUIB_INTOUT_LOADBLOCKARRAY_H
#define READQUIB_INTOUT_LOADBLOCKARRAY_H

#include <stdio.h>

#include "intout/TokenArray.h"

namespace readquib {

// Skips to the next line that starts with " %%" and the code (7 characters
// compared), then appends six tokens per non-empty line up to the line that
// starts with " %%END " and the code (11 characters compared), and leaves the
// stream right after it. Prints its progress through the library's messages
// and tells the calling thread's listener what it saw. Returns false when the
// stream ended before the start marker, true otherwise, also when the stream
// ended inside the section.
bool LoadBlockArray(FILE* stream, const char* blockCode, TokenArray& tokens);

}  // namespace readquib

#endif
