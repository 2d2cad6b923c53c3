// The command line of readquib and of readquib compare.
#ifndef READQUIB_TOOL_OPTIONS_H
#define READQUIB_TOOL_OPTIONS_H

#include <string>
#include <vector>

#include "Formats.h"

namespace readquib_tool {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// compare: two read numbers a and b differ when |a - b| > atol + rtol * |b|.
struct Tolerance {
    double rtol = 0.0;
    double atol = 0.0;
};

struct Options {
    bool compare = false;      // readquib compare A B
    bool summary = false;      // readquib summary INPUTS...
    Format format = Format::Table;
    std::string workbook;      // --xlsx FILE
    int kind = 0;              // READQUIB_KIND_AUTO unless --kind
    bool labels = false;
    bool verbose = false;
    bool nulSeparated = false;
    bool all = false;          // compare: every value, not only those that differ
    Tolerance tolerance;       // compare: --rtol, --atol
    unsigned jobs = 0;
    std::vector<std::string> globs;

    // File arguments and --files-from lists, in command-line order.
    struct Operand {
        bool list;
        std::string text;
    };
    std::vector<Operand> operands;

    // What the command line was read as, where it was mended ("..." read as
    // "..."), for standard error.
    std::vector<std::string> notes;
};

// Parses the arguments after the program's name. Returns -1 when the
// command line is good, otherwise the exit status (after --help, --version
// or a usage error, which it has reported).
int ParseArguments(const std::vector<std::string>& arguments, Options& options);

int UsageError(const std::string& message);

}  // namespace readquib_tool

#endif
