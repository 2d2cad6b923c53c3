// readquib summary: a study as a whole. Per kind, the files by status; per
// value, how many files read it, its minimum, maximum, mean and median, and
// a file holding the minimum and one holding the maximum; then the files
// with warnings or errors and their problems.
#ifndef READQUIB_TOOL_SUMMARY_H
#define READQUIB_TOOL_SUMMARY_H

#include <memory>

#include "Formats.h"
#include "Output.h"

namespace readquib_tool {

// Takes the records in the order of the files and writes the summary at
// End: a table, CSV (one row per value) or JSON.
std::unique_ptr<Writer> MakeSummaryWriter(Format format, Output& out);

}  // namespace readquib_tool

#endif
