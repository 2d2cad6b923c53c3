// The values and sections of each kind, as the C interface's catalogue
// lists them: readquib names no value, unit or label of its own.
#ifndef READQUIB_TOOL_CATALOGUE_H
#define READQUIB_TOOL_CATALOGUE_H

#include <string>
#include <vector>

namespace readquib_tool {

// The two kinds, in the order of every mixed output.
constexpr int kKinds[] = {1, 2};  // READQUIB_KIND_NOLD, READQUIB_KIND_PIRK

struct ValueColumn {
    std::string name;   // "geox_Tube_length"
    std::string label;  // "Tube length"
    std::string unit;   // "M", or "" for none
    int type = 0;       // READQUIB_TYPE_
    std::string section;  // the block code of its section: "GEOM"
};

// The values of a kind, in catalogue order (empty for kind 0).
const std::vector<ValueColumn>& ValuesOf(int kind);

// The block codes of a kind's sections, in reading order.
const std::vector<std::string>& SectionsOf(int kind);

// "nold" or "pirk"; "" for kind 0.
std::string KindName(int kind);

// "shell-and-tube" or "plate-fin"; "" for kind 0.
const char* KindDescription(int kind);

// A letters value's flag column: the value's name and "_known".
std::string KnownName(const std::string& name);

}  // namespace readquib_tool

#endif
