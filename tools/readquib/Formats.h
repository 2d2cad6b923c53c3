// The output forms of readquib: an aligned table per file, CSV, a JSON
// array, JSON Lines, and (Workbook.h) an Excel workbook. Every form writes
// the names, statuses and states of docs/outputs.md.
#ifndef READQUIB_TOOL_FORMATS_H
#define READQUIB_TOOL_FORMATS_H

#include <memory>
#include <string>
#include <vector>

#include "Output.h"
#include "Record.h"

namespace readquib_tool {

enum class Format { Table, Csv, Json, JsonLines, Workbook };

class Writer {
public:
    virtual ~Writer() = default;
    virtual void Begin() {}
    virtual void Write(const Record& record) = 0;
    // Finishes the output; false with `error` when it could not be written.
    virtual bool End(std::string& error) = 0;
    // What the output could not hold as it was given (a failure, not fatal).
    virtual std::vector<std::string> Notes() const { return {}; }
};

// A writer of a text form onto `out`. CSV columns are those of `kind`; for
// kind 0 those of both kinds, a file leaving the other kind's cells empty.
// `labels` heads CSV columns with the values' labels instead of names.
std::unique_ptr<Writer> MakeTextWriter(Format format, int kind, bool labels, Output& out);

// One value as CSV and tables write it: "" when it was not read.
std::string ValueText(const Record& record, std::size_t index);

// The block codes of the sections found, separated by spaces.
std::string SectionsFound(const Record& record);

// The problems joined by "; ".
std::string JoinedProblems(const Record& record);

// A value's JSON object: {"value": ..., "unit": ..., "known": ..., "state": ...}.
std::string JsonValue(int type, const std::string& unit, const Value& value);

}  // namespace readquib_tool

#endif
