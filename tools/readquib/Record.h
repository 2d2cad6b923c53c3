// What readquib learns from one input through the C interface: its kind,
// status, problems, the state of each section and every value of its kind.
#ifndef READQUIB_TOOL_RECORD_H
#define READQUIB_TOOL_RECORD_H

#include <cstddef>
#include <string>
#include <vector>

namespace readquib_tool {

// One input as the command line, a folder walk or a list of names gave it.
struct Input {
    enum class Origin {
        Named,   // a file argument
        Walked,  // found in a folder: read only when its kind is told
        Listed,  // a name from --files-from
        Stdin,   // "-": one file's data on standard input
    };
    std::string path;   // the name's bytes (UTF-8 on Windows); "-" for standard input
    Origin origin = Origin::Named;
    std::string error;  // a reason known before reading ("no file matches")
    // Walked: taken by its name (*.intout in any case, or a --glob match),
    // so that a file telling no kind is an error, not skipped.
    bool byName = false;
    // Found in a folder argument: the length of that folder's name at the
    // path's start; 0 for a file named on its own.
    std::size_t folder = 0;
};

// One value; `state` is READQUIB_VALUE_, and the value counts only when
// IsRead says so.
struct Value {
    int state = 4;  // READQUIB_VALUE_NO_ROW
    int integer = 0;
    double real = 0.0;
    std::string letters;
    bool known = false;
};

struct Record {
    std::string path;
    std::size_t folder = 0;           // Input::folder
    int kind = 0;                     // READQUIB_KIND_NOLD or _PIRK; 0 when not told
    int status = 2;                   // READQUIB_FILE_
    std::vector<std::string> problems;
    std::vector<int> sections;        // READQUIB_SECTION_, in SectionsOf(kind) order
    std::vector<Value> values;        // in ValuesOf(kind) order
    std::string messages;             // the library's messages, when captured
    bool skipped = false;             // a walked file that is not of a kind wanted
};

// Reads one input as `kind` (READQUIB_KIND_AUTO: as the file tells; for a
// walked file, files of another kind or none are skipped). `capture` keeps
// the library's messages in the record.
Record ReadInput(const Input& input, int kind, bool capture);

// Whether the value was read: READQUIB_VALUE_READ, or READQUIB_VALUE_NOT_WHOLE
// (read, the token not taken whole: the value is still the library's).
inline bool IsRead(const Value& value) { return value.state == 0 || value.state == 5; }

}  // namespace readquib_tool

#endif
