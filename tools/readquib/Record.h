// What readquib learns from one INTOUT file: its kind, which sections the
// library found, and every value the getters hand out, in getter order.
#ifndef READQUIB_TOOL_RECORD_H
#define READQUIB_TOOL_RECORD_H

#include <string>
#include <vector>

namespace readquib_tool {

enum class Kind { Unknown, Nold, Pirk };

// "nold" or "pirk".
const char* KindName(Kind kind);
// "shell-and-tube" or "plate-fin".
const char* KindDescription(Kind kind);

// One value as a getter gave it.
struct Cell {
    enum class Type {
        Integer,      // a count or code; no unit
        Real,         // a dimension with its unit text
        TypeCode,     // a type code with its TEMA letter and whether it is known
        Designation,  // the three TEMA letters and whether all are known
    };

    Type type = Type::Integer;
    const char* key = "";    // name of the value: the getter without "Get_"
    const char* label = "";  // what the value is, for people
    std::string unit;        // unit text written by the getter, empty if none
    int integer = 0;
    double real = 0.0;
    std::string letters;
    bool known = true;
};

struct SectionFound {
    const char* name;
    bool found;
};

struct Record {
    std::string path;
    Kind kind = Kind::Unknown;
    std::vector<SectionFound> sections;
    std::vector<Cell> cells;
    std::vector<std::string> warnings;  // sections that were not found
    std::string error;                  // set when the file gave no record
};

// Reads one file. `forced` is Kind::Unknown to detect the kind from the
// file's section markers. On failure the record holds only path and error.
Record ReadFile(const std::string& path, Kind forced);

// The cells of a kind with their keys, labels and units, but no values:
// what a file of that kind always yields, for headers.
std::vector<Cell> CellsOf(Kind kind);

}  // namespace readquib_tool

#endif
