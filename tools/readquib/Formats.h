// The three output forms of readquib: an aligned table per file, a JSON
// array, and CSV with one row per file.
#ifndef READQUIB_TOOL_FORMATS_H
#define READQUIB_TOOL_FORMATS_H

#include <cstdio>
#include <memory>
#include <string>

#include "Record.h"

namespace readquib_tool {

enum class Format { Table, Json, Csv };

// The shortest decimal text that reads back as the same double ("0.889",
// "1e+16", "-0"); "inf", "-inf" or "nan" for the values without digits.
std::string FormatReal(double value);

class Writer {
public:
    virtual ~Writer() = default;
    virtual void Begin() {}
    virtual void Write(const Record& record) = 0;
    virtual void End() {}
};

// A writer of `format` onto `out`. CSV columns are those of `kind`; for
// Kind::Unknown, those of both kinds, a file leaving the other kind's cells
// empty.
std::unique_ptr<Writer> MakeWriter(Format format, Kind kind, std::FILE* out);

}  // namespace readquib_tool

#endif
