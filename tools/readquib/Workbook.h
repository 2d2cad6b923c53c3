// The Excel workbook forms (--xlsx), written with libxlsxwriter: the study's
// Summary sheet with a chart per kind, one sheet per kind with a row per
// file, a sheet for the files that could not be read and one naming the
// columns; summary --xlsx writes the Summary sheet alone, compare --xlsx its
// own sheets.
#ifndef READQUIB_TOOL_WORKBOOK_H
#define READQUIB_TOOL_WORKBOOK_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Formats.h"
#include "Record.h"

namespace readquib_tool {

// Whether this readquib was built with libxlsxwriter.
bool WorkbookSupported();

// What --xlsx FILE finds in FILE's place before it writes: nothing, a
// workbook (a zip whose directory names "[Content_Types].xml" and
// "xl/workbook.xml"), which is replaced, or anything else (a result file,
// a folder, a device), which is not.
enum class ExistingFile { None, Workbook, Other };
ExistingFile WhatIsAt(const std::string& path);

// Whether --xlsx FILE may be written: not when FILE is also an input, or is
// there and is not a workbook. Says why on standard error when not.
bool WorkbookTargetAllowed(const std::string& path, const std::vector<Input>& inputs);

// The two columns a file's path makes: its folder (a folder argument it was
// found in, or the folder part of its name) and the path below it.
void SplitPath(const Record& record, std::string& folder, std::string& below);

// A study of at most this many files is written with Excel tables; a larger
// one in libxlsxwriter's constant-memory mode, which has no tables, with
// autofilters instead: its memory stays flat however many files there are.
constexpr std::size_t kTableFiles = 20000;

enum class WorkbookContent {
    Study,    // readquib --xlsx: Summary, a sheet per kind, unreadable, Columns
    Summary,  // readquib summary --xlsx: the Summary sheet alone
};

// A writer of the workbook `path` (UTF-8 on Windows) for `files` inputs;
// null with `error` when the file cannot be made or the tool was built
// without the library.
std::unique_ptr<Writer> MakeWorkbookWriter(const std::string& path, WorkbookContent content, std::size_t files,
                                           std::string& error);

// One cell of a sheet given whole (compare --xlsx).
struct Cell {
    enum class Type { Empty, Text, Number } type = Type::Empty;
    std::string text;
    double number = 0.0;

    Cell() = default;
    Cell(std::string t) : type(Type::Text), text(std::move(t)) {}
    Cell(const char* t) : type(Type::Text), text(t) {}
    Cell(double n) : type(Type::Number), number(n) {}
};

struct SheetRows {
    std::string name;
    std::vector<std::string> headers;
    std::vector<std::vector<Cell>> rows;
};

// Writes sheets given whole, each as an Excel table with one header row;
// false with `error` when the workbook could not be written (FILE is then
// left as it was).
bool WriteSheets(const std::string& path, const std::vector<SheetRows>& sheets, std::string& error);

}  // namespace readquib_tool

#endif
