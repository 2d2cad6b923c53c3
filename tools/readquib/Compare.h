// readquib compare A B: two result files of one kind, value by value.
#ifndef READQUIB_TOOL_COMPARE_H
#define READQUIB_TOOL_COMPARE_H

#include "Options.h"

namespace readquib_tool {

// 0 when no value differs, 1 when some do, 2 when the files cannot be
// compared (unreadable, of two kinds) or the output fails.
int RunCompare(const Options& options);

}  // namespace readquib_tool

#endif
