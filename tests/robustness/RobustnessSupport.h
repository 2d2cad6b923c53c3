// Files for the robustness tests: shell-and-tube and plate-fin files whose
// every value differs with a number k, the reader's messages, and loads that
// return both the values and what was printed.
#ifndef READQUIB_TESTS_ROBUSTNESS_ROBUSTNESSSUPPORT_H
#define READQUIB_TESTS_ROBUSTNESS_ROBUSTNESSSUPPORT_H

#include <string>
#include <vector>

#include "ReadQUIBUtil.h"
#include "ResultValues.h"
#include "support/TestSupport.h"

namespace readquib_test {

inline std::string Started(const std::string& code)
{
    return " %%" + code + " section found";
}

inline std::string Stopped(const std::string& code)
{
    return "  %%END " + code + " section found.  Stop loading of data into array";
}

inline std::string Read(const std::string& code)
{
    return Started(code) + Stopped(code);
}

// A column value that every conversion reads: "<k*1000+position>.25".
inline std::string Value(int k, int position)
{
    return std::to_string(k * 1000 + position) + ".25";
}

// `lines` data lines of six values each, positions counted from 0.
inline std::vector<std::string> ValueRows(int k, int lines, const std::string& lineEnd = "\n")
{
    std::vector<std::string> rows;
    for (int line = 0; line < lines; ++line) {
        std::string row;
        for (int column = 0; column < 6; ++column) {
            const std::string value = Value(k, line * 6 + column);
            row += std::string(13 - value.size(), ' ') + value;
        }
        rows.push_back(row + lineEnd);
    }
    return rows;
}

inline std::string SectionOf(const std::string& code, const std::vector<std::string>& rows,
                             const std::string& lineEnd = "\n")
{
    std::string text = " %%" + code + lineEnd;
    for (const std::string& row : rows) {
        text += row;
    }
    return text + " %%END " + code + lineEnd;
}

// DIAGNOSTICS with `warnings` and `errors` on its first line, then a GEOM
// section of ten lines of k's values.
inline std::string NoldFile(int k, int warnings, int errors, const std::string& lineEnd = "\n")
{
    return "NOLD result file " + std::to_string(k) + lineEnd +
           SectionOf("DIAGNOSTICS", {Row({"0", std::to_string(warnings), std::to_string(errors)}, lineEnd)}, lineEnd) +
           "between the sections" + lineEnd + SectionOf("GEOM", ValueRows(k, 10, lineEnd), lineEnd);
}

// One ALTD section: the design number at position 1, weights from position 18.
inline std::string AltdSection(int design, int k, const std::string& lineEnd = "\n")
{
    return SectionOf("ALTD",
                     {Row({"0", std::to_string(design)}, lineEnd), Row({"0"}, lineEnd), Row({"0"}, lineEnd),
                      Row({Value(k, design * 3), Value(k, design * 3 + 1), Value(k, design * 3 + 2)}, lineEnd)},
                     lineEnd);
}

// CONT naming `best` as the best design, a GEOX section of six lines of k's
// values, and ALTD sections for designs 1 to `designs`.
inline std::string PirkFile(int k, int best, int designs, const std::string& lineEnd = "\n")
{
    std::string text = "PIRK result file " + std::to_string(k) + lineEnd +
                       SectionOf("CONT",
                                 {Row({"1"}, lineEnd), Row({"2"}, lineEnd), Row({"3"}, lineEnd),
                                  Row({std::to_string(k), std::to_string(k + 1), "1", std::to_string(best)}, lineEnd)},
                                 lineEnd);
    // GEOX: in series (position 20) is 2, so two exchangers count.
    std::vector<std::string> geox = ValueRows(k, 6, lineEnd);
    geox[3] = Row({Value(k, 18), Value(k, 19), "2", Value(k, 21), Value(k, 22), Value(k, 23)}, lineEnd);
    text += SectionOf("GEOX", geox, lineEnd);
    for (int design = 1; design <= designs; ++design) {
        text += AltdSection(design, k, lineEnd);
    }
    return text;
}

struct Loaded {
    std::vector<std::string> values;
    std::string output;
};

inline Loaded LoadNold(std::string path)
{
    StdoutCapture capture;
    CQUIBNOLDINTOUTObj result(&path[0]);
    Loaded load;
    load.output = capture.Stop();
    load.values = NoldValues(result);
    return load;
}

inline Loaded LoadNoldBytes(const std::string& bytes)
{
    TempFile file(bytes);
    return LoadNold(file.Path());
}

inline Loaded LoadPirk(std::string path)
{
    StdoutCapture capture;
    CQUIBPIRKINTOUTObj result(&path[0]);
    Loaded load;
    load.output = capture.Stop();
    load.values = PirkValues(result);
    return load;
}

inline Loaded LoadPirkBytes(const std::string& bytes)
{
    TempFile file(bytes);
    return LoadPirk(file.Path());
}

}  // namespace readquib_test

#endif
