// The Excel workbook form (--xlsx), written with libxlsxwriter: one sheet
// per kind, a row per file, numbers in numeric cells, and a sheet for the
// files that could not be read.
#ifndef READQUIB_TOOL_WORKBOOK_H
#define READQUIB_TOOL_WORKBOOK_H

#include <memory>
#include <string>

#include "Formats.h"

namespace readquib_tool {

// Whether this readquib was built with libxlsxwriter.
bool WorkbookSupported();

// A writer of the workbook `path` (UTF-8 on Windows); null with `error`
// when the file cannot be made or the tool was built without the library.
std::unique_ptr<Writer> MakeWorkbookWriter(const std::string& path, std::string& error);

}  // namespace readquib_tool

#endif
