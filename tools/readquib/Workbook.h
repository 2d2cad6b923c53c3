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

// What --xlsx FILE finds in FILE's place before it writes: nothing, a
// workbook (a zip whose directory names "[Content_Types].xml" and
// "xl/workbook.xml"), which is replaced, or anything else (a result file,
// a folder, a device), which is not.
enum class ExistingFile { None, Workbook, Other };
ExistingFile WhatIsAt(const std::string& path);

// A writer of the workbook `path` (UTF-8 on Windows); null with `error`
// when the file cannot be made or the tool was built without the library.
std::unique_ptr<Writer> MakeWorkbookWriter(const std::string& path, std::string& error);

}  // namespace readquib_tool

#endif
