/*
 * Compares two files, or two folders file by file, and turns the result into a table, CSV, JSON or
 * a workbook. RunCompare picks the mode; both modes read the inputs into Records, and ComparePair
 * then fills a Pair with its Lines and adds to a Rollup shared by the pairs of the run. The
 * writers read those structures and change nothing in them. Lines and Pairs hold bare pointers
 * into the Records and the catalogue, so the Records must stay in place until the last writer is
 * done. Notes and troubles go to stderr, results to stdout or the workbook.
 */
#include "Compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <ReadQUIBUtilC.h>

#include "Catalogue.h"
#include "Output.h"
#include "Platform.h"
#include "Reader.h"
#include "Record.h"
#include "Inputs.h"
#include "Text.h"
#include "Workbook.h"

namespace readquib_tool {

namespace {

// The exit status when a comparison or its output fails. It outranks 1, which says that something
// differs.
constexpr int kTrouble = 2;

// Equality without tolerance. A plain == would make a NaN differ from itself, so two NaNs are
// matched by their sign bit instead; 0.0 and -0.0 still count as the same.
bool SameReal(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    }
    return a == b;
}

// One value of both files.
struct Line {
    // The three pointers are borrowed: the column from the catalogue, the values from the two
    // Records.
    const ValueColumn* column;
    const Value* a;
    const Value* b;
    bool differs = false;
    bool numeric = false;  // both read, and numbers: the differences exist
    double difference = 0.0;
    double relative = 0.0;
    bool relativeExists = false;
};

// One value over the pairs compared: the pairs of its kind compared, those
// in which it differs, and the largest |relative difference| among those,
// with its sign and the first pair that holds it.
struct ValueRollup {
    // Counts the pairs with at least one value read on both sides, even where this very value was
    // not read.
    std::size_t compared = 0;
    std::size_t differing = 0;
    bool largestExists = false;
    // Keeps its sign, though the choice is made by magnitude. It means something only when
    // largestExists is set, and so does path.
    double largest = 0.0;
    std::string path;
};

// Per kind, per value in catalogue order.
using Rollup = std::map<int, std::vector<ValueRollup>>;

// Whether two read numbers are the same within the tolerance: they differ
// when |a - b| > atol + rtol * |b|. NaN equals a NaN of the same sign, an
// infinity only itself.
bool Within(double a, double b, const Tolerance& tolerance)
{
    // Must come first: equal infinities would otherwise reach the finite test below and be called
    // different.
    if (SameReal(a, b)) {
        return true;
    }
    // With an infinite b and a positive rtol the allowance itself would be infinite and let any a
    // pass.
    if (!std::isfinite(a) || !std::isfinite(b)) {
        return false;
    }
    // The allowance scales with b, so swapping the files can change the answer. With atol 0 and
    // rtol 0.1, a = 100 and b = 111 are the same (11 <= 11.1), but a = 111 and b = 100 differ (11
    // > 10).
    return std::fabs(a - b) <= tolerance.atol + tolerance.rtol * std::fabs(b);
}

// Builds the Line for one value: first whether both sides were read, then the numbers or letters,
// then the states. The Line keeps the addresses of all three references, so none of them may be a
// temporary.
Line Compare(const ValueColumn& column, const Value& a, const Value& b, const Tolerance& tolerance)
{
    Line line{&column, &a, &b};
    const bool readA = IsRead(a), readB = IsRead(b);
    if (!readA || !readB) {
        // Two values not read for the same reason do not differ; not read for different reasons,
        // or on one side only, they do. numeric stays false, so the writers leave the differences
        // blank or null.
        line.differs = readA != readB || a.state != b.state;
        return line;
    }
    // A blank read as 0 is no written 0: values read in different states
    // differ, whatever their numbers.
    const bool sameState = a.state == b.state;
    switch (column.type) {
    case READQUIB_TYPE_INTEGER:
        // The tolerance holds for integers too: with atol 1, 4 and 5 are the same.
        line.differs = !Within(a.integer, b.integer, tolerance);
        line.numeric = true;
        // Each side is converted before the subtraction, so the difference cannot overflow the
        // integer type.
        line.difference = static_cast<double>(b.integer) - static_cast<double>(a.integer);
        break;
    case READQUIB_TYPE_REAL:
        line.differs = !Within(a.real, b.real, tolerance);
        line.numeric = true;
        // Infinity minus itself is NaN, so equal values get 0 outright. A NaN on one side only
        // still gives a NaN difference, which ComparePair has to keep out of the roll-up.
        line.difference = SameReal(a.real, b.real) ? 0.0 : b.real - a.real;
        break;
    // Letters have no tolerance and no difference: the text, its known flag and the state must all
    // match. The early return leaves numeric false.
    default: line.differs = !sameState || a.letters != b.letters || a.known != b.known; return line;
    }
    line.differs = line.differs || !sameState;
    // The relative difference is taken from A, while the tolerance scales with B. Dividing by the
    // magnitude keeps the sign of the difference: a = -200 and b = -190 give +10 and +0.05. A base
    // of zero, infinity or NaN gives no relative difference at all.
    const double base = column.type == READQUIB_TYPE_INTEGER ? a.integer : a.real;
    if (base != 0.0 && std::isfinite(base)) {
        line.relative = line.difference / std::fabs(base);
        line.relativeExists = true;
    }
    return line;
}

// The bare value for the table and the CSV. An unread value and empty letters both come out as "",
// so callers put the state beside it.
std::string Text(const ValueColumn& column, const Value& value)
{
    if (!IsRead(value)) {
        return std::string();
    }
    switch (column.type) {
    case READQUIB_TYPE_INTEGER: return std::to_string(value.integer);
    case READQUIB_TYPE_REAL: return FormatReal(value.real);
    default: return value.letters;
    }
}

// The JSON counterpart of Text: an unread value is null, which keeps it apart from empty letters.
std::string Json(const ValueColumn& column, const Value& value)
{
    if (!IsRead(value)) {
        return "null";
    }
    switch (column.type) {
    case READQUIB_TYPE_INTEGER: return std::to_string(value.integer);
    case READQUIB_TYPE_REAL: return JsonReal(value.real);
    default: return JsonString(value.letters);
    }
}

// A table cell: the value, with its state when it is not plainly read
// ("0 (token not read whole)"), or the state alone.
std::string TableText(const ValueColumn& column, const Value& value)
{
    const std::string state = "(" + std::string(readquib_value_state_name(value.state)) + ")";
    if (!IsRead(value)) {
        return state;
    }
    return value.state == READQUIB_VALUE_READ ? Text(column, value) : Text(column, value) + " " + state;
}

// For people: a few significant digits.
std::string Short(double value, const char* format)
{
    // The printf format is for finite numbers; the others are spelled as FormatReal spells them
    // elsewhere in the output.
    if (!std::isfinite(value)) {
        return FormatReal(value);
    }
    // Ample for the formats passed here, %+.6g and %+.4g, whose longest results are like
    // "-1.23457e+308". A fixed-point format could need far more room and would be cut.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Pads on the right and cuts nothing. The width counts bytes, as the callers' column widths do,
// and 0 means no padding.
std::string Padded(const std::string& text, std::size_t width)
{
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// Builds all rows as text first, since a column's width is known only once its longest cell is.
// With no lines nothing is written, not even the two paths.
void WriteTable(Output& out, const Record& a, const Record& b, const std::vector<Line>& lines)
{
    if (lines.empty()) {
        return;
    }
    std::vector<std::vector<std::string>> rows = {{"Value", "A", "B", "Difference", "Relative", "Unit"}};
    for (const Line& line : lines) {
        // With --all, a line within the tolerance is listed with its differences blank, even if
        // they are not zero. CSV and JSON do give them.
        const bool shown = line.numeric && line.differs;
        rows.push_back({line.column->label, TableText(*line.column, *line.a), TableText(*line.column, *line.b),
                        shown ? Short(line.difference, "%+.6g") : "",
                        shown && line.relativeExists ? Short(line.relative * 100.0, "%+.4g") + "%" : "",
                        line.column->unit});
    }
    std::vector<std::size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    std::string text = "A: " + TerminalText(a.path) + "\nB: " + TerminalText(b.path) + "\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string line = " ";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            // One space in front and one more in the width put two spaces between columns. The
            // last column is not padded.
            line += " " + Padded(rows[r][c], c + 1 < rows[r].size() ? widths[c] + 1 : 0);
        }
        // An empty unit would leave the padding of the columns before it at the end of the line.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        text += line + "\n";
    }
    out.Put(text);
}

// The ten fields in the order of WriteCsv's header. CompareFolders puts two fields before them and
// two after, so a change here has to be made in both headers and in the folder rows written by
// hand.
std::vector<std::string> CsvFields(const Line& line)
{
    return {line.column->name, line.column->label, line.column->unit,
            Text(*line.column, *line.a), Text(*line.column, *line.b),
            line.numeric ? FormatReal(line.difference) : "",
            line.numeric && line.relativeExists ? FormatReal(line.relative) : "",
            line.differs ? "true" : "false", readquib_value_state_name(line.a->state),
            readquib_value_state_name(line.b->state)};
}

// Takes raw fields and passes each through AppendCsvField, so callers must not quote them
// beforehand.
void AppendCsvRow(std::string& text, const std::vector<std::string>& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        AppendCsvField(text, fields[i]);
    }
    text += '\n';
}

// The header is written even when no line follows, so equal files still give a CSV with its
// columns.
void WriteCsv(Output& out, const std::vector<Line>& lines)
{
    std::string text = "name,label,unit,a,b,difference,relative_difference,differs,a_state,b_state\n";
    for (const Line& line : lines) {
        AppendCsvRow(text, CsvFields(line));
    }
    out.Put(text);
}

// One side's file as an object, used for single files and for each folder pair, troubled ones
// included; problems is [] when there are none.
std::string JsonFile(const Record& record)
{
    std::string text = "{\"path\": " + JsonName(record.path) + ", \"status\": \"" +
                       readquib_file_status_name(record.status) + "\", \"problems\": [";
    for (std::size_t i = 0; i < record.problems.size(); ++i) {
        text += (i > 0 ? ", " : "") + JsonString(record.problems[i]);
    }
    return text + "]}";
}

// The unit key is left out when the value has none; the other keys are always there, with null for
// an unread value or a difference that does not exist.
std::string JsonOfLine(const Line& line)
{
    std::string text = "{\"name\": " + JsonString(line.column->name);
    if (!line.column->unit.empty()) {
        text += ", \"unit\": " + JsonString(line.column->unit);
    }
    text += ", \"a\": " + Json(*line.column, *line.a) + ", \"b\": " + Json(*line.column, *line.b);
    text += ", \"difference\": " + (line.numeric ? JsonReal(line.difference) : std::string("null"));
    text += ", \"relative_difference\": " +
            (line.numeric && line.relativeExists ? JsonReal(line.relative) : std::string("null"));
    return text + std::string(", \"differs\": ") + (line.differs ? "true" : "false") + ", \"a_state\": \"" +
           readquib_value_state_name(line.a->state) + "\", \"b_state\": \"" +
           readquib_value_state_name(line.b->state) + "\"}";
}

// Takes the kind from A alone, which is enough because ComparePair has turned away files of two
// kinds by then.
void WriteJson(Output& out, const Record& a, const Record& b, const std::vector<Line>& lines)
{
    std::string text = "{\n  \"kind\": \"" + KindName(a.kind) + "\",\n  \"a\": " + JsonFile(a) +
                       ",\n  \"b\": " + JsonFile(b) + ",\n  \"values\": [";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += (i > 0 ? ",\n    " : "\n    ") + JsonOfLine(lines[i]);
    }
    text += lines.empty() ? "]\n}\n" : "\n  ]\n}\n";
    out.Put(text);
}

// An operand "-" stands for standard input and keeps its name; any other is a named file, its
// separators brought to the system's form.
Input InputOf(const std::string& name)
{
    if (name == "-") {
        return {name, Input::Origin::Stdin, ""};
    }
    return {NativeSeparators(name), Input::Origin::Named, ""};
}

// Two records side by side: why they cannot be compared, or their lines
// (those that differ, or all of them with --all).
struct Pair {
    // For two single files CompareFiles puts A's path here, as the workbook and the roll-up need
    // some name.
    std::string relative;  // folders: the path below A and B
    const Record* a = nullptr;
    const Record* b = nullptr;
    // Lines and differs can be filled even when this is set, so test trouble before trusting
    // differs.
    std::string trouble;  // why they cannot be compared; "" when they can
    std::vector<std::string> notes;  // the values not read, side by side
    bool differs = false;
    std::vector<Line> lines;
};

// Joins a record's problems with "; " into one line; "" when it has none.
std::string Reasons(const Record& record)
{
    std::string reasons;
    for (const std::string& problem : record.problems) {
        reasons += (reasons.empty() ? "" : "; ") + problem;
    }
    return reasons;
}

// Expects pair.a and pair.b to be set and the rest of the pair empty. A file error or two kinds
// end it early, with no lines and the roll-up untouched; otherwise it fills the lines, the notes
// and the roll-up.
void ComparePair(Pair& pair, const Options& options, Rollup& rollup)
{
    const Record& a = *pair.a;
    const Record& b = *pair.b;
    // Both files are looked at before returning, so one message names both when both failed.
    for (const Record* record : {&a, &b}) {
        if (record->status == READQUIB_FILE_ERROR) {
            pair.trouble += (pair.trouble.empty() ? "" : "; ") + record->path + ": " + Reasons(*record);
        }
    }
    if (!pair.trouble.empty()) {
        return;
    }
    // Past this point one catalogue serves both files, as values are matched by their index in it.
    if (a.kind != b.kind) {
        pair.trouble = a.path + " is a " + KindDescription(a.kind) + " file and " + b.path + " a " +
                       KindDescription(b.kind) + " file: only files of one kind compare";
        return;
    }
    const std::vector<ValueColumn>& columns = ValuesOf(a.kind);
    // The shortest of the three lists bounds the loops, so a record with fewer values than the
    // catalogue is not read past its end.
    const std::size_t values = std::min({columns.size(), a.values.size(), b.values.size()});
    std::size_t compared = 0;
    for (std::size_t i = 0; i < values; ++i) {
        // Counted ahead of the main loop, because that loop must already know whether the pair
        // belongs in the roll-up. A pair with nothing read on both sides adds to no count there.
        compared += IsRead(a.values[i]) && IsRead(b.values[i]);
    }
    // The entry is made even when the pair adds nothing; its counts then stay 0 and the roll-up's
    // writers pass over it.
    std::vector<ValueRollup>& rolled = rollup[a.kind];
    rolled.resize(columns.size());
    for (std::size_t i = 0; i < values; ++i) {
        Line line = Compare(columns[i], a.values[i], b.values[i], options.tolerance);
        pair.differs = pair.differs || line.differs;
        if (compared > 0) {
            ValueRollup& value = rolled[i];
            ++value.compared;
            value.differing += line.differs;
            // The strict > keeps the first pair on a tie: after -0.05, a later +0.05 changes
            // nothing. NaN has to be shut out, since once stored no later value would compare
            // greater than it.
            if (line.differs && line.numeric && line.relativeExists && !std::isnan(line.relative) &&
                (!value.largestExists || std::fabs(line.relative) > std::fabs(value.largest))) {
                value.largestExists = true;
                value.largest = line.relative;
                value.path = pair.relative;
            }
        }
        if (line.differs || options.all) {
            pair.lines.push_back(line);
        }
    }
    // A value not read is not compared, though both files may lack it
    // alike: each side says which of its values were not read, and why.
    const char* side = "A";
    for (const Record* record : {&a, &b}) {
        // A vector, not a map, so the reasons stay in the order in which the catalogue first meets
        // them. Each state gathers its value names into one note.
        std::vector<std::pair<int, std::string>> byState;
        for (std::size_t i = 0; i < columns.size() && i < record->values.size(); ++i) {
            const int state = record->values[i].state;
            if (IsRead(record->values[i])) {
                continue;
            }
            auto it = std::find_if(byState.begin(), byState.end(), [&](const auto& s) { return s.first == state; });
            if (it == byState.end()) {
                byState.push_back({state, columns[i].name});
            } else {
                it->second += ", " + columns[i].name;
            }
        }
        for (const auto& [state, names] : byState) {
            pair.notes.push_back(std::string(side) + ": " + record->path + ": not read (" +
                                 readquib_value_state_name(state) + "): " + names);
        }
        // The loop runs over A and then B, so the label changes after the first pass.
        side = "B";
    }
    // Set last, so the notes that explain the unread values exist already. Lines whose states
    // differ remain in the pair, and the CSV, JSON and workbook of a folder comparison list them
    // beside the trouble.
    if (compared == 0) {
        pair.trouble = "no value was read in both " + a.path + " and " + b.path + ": nothing to compare";
    }
}

// Goes to stderr, so that the notes do not mix with a CSV or JSON on stdout.
void WriteNotes(const Pair& pair)
{
    for (const std::string& note : pair.notes) {
        std::fprintf(stderr, "readquib: %s\n", TerminalText(note).c_str());
    }
}


// Turns a fraction into a signed percentage: 0.05 gives "+5%" and -0.123456 gives "-12.35%".
std::string Percent(double relative)
{
    return Short(relative * 100.0, "%+.4g") + "%";
}

// The values that differ in any pair, as a table after the counts.
std::string RollupTable(const Rollup& rollup)
{
    // The header is a row like the others, so it counts towards the widths, and a size of 1 later
    // means that no value differs.
    std::vector<std::vector<std::string>> rows = {
        {"Kind", "Value", "Compared", "Differing", "Largest", "In", "Unit"}};
    for (const auto& [kind, values] : rollup) {
        const std::vector<ValueColumn>& columns = ValuesOf(kind);
        for (std::size_t i = 0; i < values.size() && i < columns.size(); ++i) {
            const ValueRollup& v = values[i];
            // Also drops the values that no pair compared, as their count of differences is 0 too.
            if (v.differing == 0) {
                continue;
            }
            rows.push_back({KindName(kind), columns[i].label, std::to_string(v.compared), std::to_string(v.differing),
                            v.largestExists ? Percent(v.largest) : "", v.largestExists ? TerminalText(v.path) : "",
                            columns[i].unit});
        }
    }
    // An empty result tells the caller to leave out the title and the blank line before it.
    if (rows.size() == 1) {
        return "";
    }
    std::vector<std::size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    std::string text = "By value: the pairs compared, those that differ, the largest relative difference and its file\n";
    for (const auto& row : rows) {
        std::string line = " ";
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += " " + Padded(row[c], c + 1 < row.size() ? widths[c] + 1 : 0);
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        text += line + "\n";
    }
    return text;
}

// Each value of each kind compared, in the order of the kinds and the
// catalogue: the callback gets the kind, the value's column and its roll-up.
template <typename Each>
void ForEachRolled(const Rollup& rollup, Each each)
{
    for (int kind : kKinds) {
        const auto found = rollup.find(kind);
        if (found == rollup.end()) {
            continue;
        }
        const std::vector<ValueColumn>& columns = ValuesOf(kind);
        for (std::size_t i = 0; i < found->second.size() && i < columns.size(); ++i) {
            // Zero here means that the kind's entry exists but no pair counted for this value.
            // Values compared without any difference are passed on, unlike in RollupTable.
            if (found->second[i].compared > 0) {
                each(kind, columns[i], found->second[i]);
            }
        }
    }
}

// Returns a fragment that starts with a comma, so it must follow another member of an object that
// the caller then closes.
std::string RollupJson(const Rollup& rollup)
{
    std::string text = ",\n  \"by_value\": [";
    bool first = true;
    ForEachRolled(rollup, [&](int kind, const ValueColumn& column, const ValueRollup& v) {
        text += first ? "\n    " : ",\n    ";
        first = false;
        text += "{\"kind\": \"" + KindName(kind) + "\", \"name\": " + JsonString(column.name);
        if (!column.unit.empty()) {
            text += ", \"unit\": " + JsonString(column.unit);
        }
        text += ", \"files_compared\": " + std::to_string(v.compared) + ", \"files_differing\": " +
                std::to_string(v.differing) + ", \"largest_relative_difference\": " +
                (v.largestExists ? JsonReal(v.largest) : std::string("null")) +
                ", \"largest_path\": " + (v.largestExists ? JsonName(v.path) : std::string("null")) + "}";
    });
    // If the callback never ran, first is still true and the array closes as [].
    return text + (first ? "]" : "\n  ]");
}

// Numbers become numeric cells, integers as doubles, and an unread value an empty cell, so it
// cannot pass for a 0.
Cell CellOf(const ValueColumn& column, const Value& value)
{
    if (!IsRead(value)) {
        return Cell();
    }
    switch (column.type) {
    case READQUIB_TYPE_INTEGER: return Cell(static_cast<double>(value.integer));
    case READQUIB_TYPE_REAL: return Cell(value.real);
    default: return Cell(value.letters);
    }
}

// compare --xlsx: the Changes sheet (the CSV's rows) and the By value sheet.
int WriteWorkbook(const Options& options, const std::vector<Pair>& pairs, const std::vector<std::string>& onlyA,
                  const std::vector<std::string>& onlyB, const Rollup& rollup)
{
    SheetRows changes{"Changes",
                      {"Path", "Present", "Value", "Name", "Unit", "A", "B", "Difference", "Relative difference",
                       "Differs", "A state", "B state"},
                      {}};
    // A row for a whole file, with no value of its own. Its ten cells end at Differs, which is
    // "true" because a missing or uncompared file counts as a difference; the two state columns
    // get no cell.
    auto file = [&](const std::string& path, const char* present) {
        changes.rows.push_back({NameText(path), present, Cell(), Cell(), Cell(), Cell(), Cell(), Cell(), Cell(), "true"});
    };
    // A troubled pair gets its file row first and then whatever lines it still has.
    for (const Pair& pair : pairs) {
        if (!pair.trouble.empty()) {
            file(pair.relative, "not compared");
        }
        for (const Line& line : pair.lines) {
            const ValueColumn& column = *line.column;
            changes.rows.push_back({NameText(pair.relative), "both", column.label, column.name, column.unit,
                                    CellOf(column, *line.a), CellOf(column, *line.b),
                                    line.numeric ? Cell(line.difference) : Cell(),
                                    line.numeric && line.relativeExists ? Cell(line.relative) : Cell(),
                                    line.differs ? "true" : "false", readquib_value_state_name(line.a->state),
                                    readquib_value_state_name(line.b->state)});
        }
    }
    for (const std::string& path : onlyA) {
        file(path, "a only");
    }
    for (const std::string& path : onlyB) {
        file(path, "b only");
    }
    SheetRows byValue{"By value",
                      {"Kind", "Value", "Name", "Unit", "Files compared", "Files differing",
                       "Largest relative difference", "In file"},
                      {}};
    ForEachRolled(rollup, [&](int kind, const ValueColumn& column, const ValueRollup& v) {
        byValue.rows.push_back({KindName(kind), column.label, column.name, column.unit,
                                Cell(static_cast<double>(v.compared)), Cell(static_cast<double>(v.differing)),
                                v.largestExists ? Cell(v.largest) : Cell(), v.largestExists ? Cell(NameText(v.path)) : Cell()});
    });
    std::string error;
    // Returns 0 for a workbook written, not for files that agree: the callers work out 0 or 1 from
    // the pairs.
    if (!WriteSheets(options.workbook, {changes, byValue}, error)) {
        std::fprintf(stderr, "readquib: %s: %s\n", TerminalText(options.workbook).c_str(), error.c_str());
        return kTrouble;
    }
    return 0;
}

// Call it after the last Put: it flushes the output, and only then is a write failure sure to show
// in the exit status.
int Finish(Output& out)
{
    if (!out.Flush()) {
        std::fprintf(stderr, "readquib: write error: %s\n", ErrorText(out.Error()).c_str());
        return kTrouble;
    }
    return 0;
}

int CompareFiles(const Options& options)
{
    // Asked before the files are read, so a refused target costs no reading.
    if (options.format == Format::Workbook &&
        !WorkbookTargetAllowed(options.workbook,
                               {InputOf(options.operands[0].text), InputOf(options.operands[1].text)})) {
        return kTrouble;
    }
    const Record a = ReadInput(InputOf(options.operands[0].text), options.kind, false);
    const Record b = ReadInput(InputOf(options.operands[1].text), options.kind, false);
    Pair pair;
    pair.relative = a.path;
    pair.a = &a;
    pair.b = &b;
    // Filled in every format, but used here only by the workbook's second sheet.
    Rollup rollup;
    ComparePair(pair, options, rollup);
    // Comes before the test for trouble, so when nothing was read on both sides the reasons appear
    // ahead of the final message.
    WriteNotes(pair);
    if (!pair.trouble.empty()) {
        std::fprintf(stderr, "readquib: %s\n", TerminalText(pair.trouble).c_str());
        return kTrouble;
    }
    if (options.format == Format::Workbook) {
        const int status = WriteWorkbook(options, {pair}, {}, {}, rollup);
        // A failed write outranks the comparison's own result.
        return status != 0 ? status : pair.differs ? 1 : 0;
    }
    Output out(stdout);
    switch (options.format) {
    case Format::Csv: WriteCsv(out, pair.lines); break;
    case Format::Json: WriteJson(out, a, b, pair.lines); break;
    default: WriteTable(out, a, b, pair.lines); break;
    }
    return Finish(out) != 0 ? kTrouble : pair.differs ? 1 : 0;
}

// The error_code overload does not throw: a name that is missing or cannot be examined counts as
// no folder and is then handled as a file. "-" is standard input even if a folder has that name.
bool IsFolder(const std::string& name)
{
    std::error_code ec;
    return name != "-" && std::filesystem::is_directory(NativePath(name), ec);
}

// The files a folder walk takes, read, each with its path below the folder.
struct Side {
    // All inputs of the walk, skipped ones too, so its indexes need not match those of the other
    // two lists. records and relative run in step.
    std::vector<Input> inputs;
    std::vector<Record> records;
    std::vector<std::string> relative;
};

// Reads one folder into side, in the order of the walk whatever the number of jobs, because the
// records are taken by index.
void ReadSide(const std::string& given, const Options& options, Side& side)
{
    // The walk's paths have the system's separator, however the folder was typed.
    const std::string folder = NativeSeparators(given);
    InputList list(options.globs);
    list.AddArgument(folder);
    side.inputs = list.Inputs();
    Reader reader(side.inputs, options.kind, false, options.jobs, nullptr);
    for (std::size_t i = 0; i < side.inputs.size(); ++i) {
        Record record = reader.Take(i);
        // A skipped file leaves no trace in the comparison: it is not reported as being on one
        // side only.
        if (record.skipped) {
            continue;
        }
        std::string relative = record.path;
        // Cuts the folder and the separators after it: "runs/a" and "runs/a/x/1.dat" give
        // "x/1.dat", and so does "runs/a/". A backslash is cut only where names ignore case, as
        // elsewhere it may belong to the file's name. A path that does not start with the folder
        // stays whole.
        if (relative.compare(0, folder.size(), folder) == 0) {
            relative = relative.substr(folder.size());
            while (!relative.empty() && (relative[0] == '/' || (NamesIgnoreCase() && relative[0] == '\\'))) {
                relative = relative.substr(1);
            }
        }
        side.relative.push_back(relative);
        side.records.push_back(std::move(record));
    }
}

// readquib compare FOLDER_A FOLDER_B: files matched by their path below A
// and B.
int CompareFolders(const Options& options)
{
    const std::string& folderA = options.operands[0].text;
    const std::string& folderB = options.operands[1].text;
    Side a, b;
    ReadSide(folderA, options, a);
    ReadSide(folderB, options, b);
    // Here the inputs are known only after both walks, so the target is checked after reading but
    // still before anything is written.
    if (options.format == Format::Workbook) {
        std::vector<Input> inputs = a.inputs;
        inputs.insert(inputs.end(), b.inputs.begin(), b.inputs.end());
        if (!WorkbookTargetAllowed(options.workbook, inputs)) {
            return kTrouble;
        }
    }
    std::map<std::string, std::size_t> inB;
    for (std::size_t i = 0; i < b.relative.size(); ++i) {
        // emplace keeps the first of two B files with the same folded path; the other finds no
        // partner and ends up in onlyB.
        inB.emplace(CaseFolded(b.relative[i]), i);
    }
    std::vector<Pair> pairs;
    Rollup rollup;
    // Files on one side only, by their path below the folder.
    std::vector<std::string> onlyA, onlyB;
    // Marks B's records by index, so that those left over can be collected in B's order
    // afterwards.
    std::vector<char> matchedB(b.records.size(), 0);
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        const auto found = inB.find(CaseFolded(a.relative[i]));
        if (found == inB.end()) {
            onlyA.push_back(a.relative[i]);
            continue;
        }
        matchedB[found->second] = 1;
        Pair pair;
        pair.relative = a.relative[i];
        // These addresses hold because neither record list grows after ReadSide. Moving the pair
        // into the vector does no harm either, as its lines point into the records and not into
        // the pair.
        pair.a = &a.records[i];
        pair.b = &b.records[found->second];
        ComparePair(pair, options, rollup);
        pairs.push_back(std::move(pair));
    }
    for (std::size_t i = 0; i < b.records.size(); ++i) {
        if (!matchedB[i]) {
            onlyB.push_back(b.relative[i]);
        }
    }

    // A troubled pair counts as troubled alone, even if its differs flag is set.
    std::size_t compared = 0, differing = 0, troubled = 0;
    for (const Pair& pair : pairs) {
        WriteNotes(pair);
        if (!pair.trouble.empty()) {
            ++troubled;
            std::fprintf(stderr, "readquib: %s\n", TerminalText(pair.trouble).c_str());
        } else {
            ++compared;
            differing += pair.differs ? 1 : 0;
        }
    }

    // On success the run goes on to the shared ending below, with nothing put on stdout, so a
    // workbook gets the same exit status as the other formats.
    if (options.format == Format::Workbook) {
        const int status = WriteWorkbook(options, pairs, onlyA, onlyB, rollup);
        if (status != 0) {
            return status;
        }
    }
    Output out(stdout);
    switch (options.format) {
    case Format::Workbook: break;
    case Format::Csv: {
        std::string text = "path,present,name,label,unit,a,b,difference,relative_difference,differs,a_state,b_state,"
                           "files_compared,files_differing\n";
        for (const Pair& pair : pairs) {
            // This row and those for one-sided files must have fourteen fields, as the header
            // does: path, present, seven empty ones, "true" for differs, and four empty ones.
            if (!pair.trouble.empty()) {
                AppendCsvRow(text, {CsvName(pair.relative), "not compared", "", "", "", "", "", "", "", "true", "", "", "",
                                    ""});
            }
            for (const Line& line : pair.lines) {
                std::vector<std::string> fields = {CsvName(pair.relative), "both"};
                const std::vector<std::string> rest = CsvFields(line);
                fields.insert(fields.end(), rest.begin(), rest.end());
                // The last two columns belong to the roll-up rows; a line of a pair leaves them
                // empty.
                fields.insert(fields.end(), {"", ""});
                AppendCsvRow(text, fields);
            }
        }
        for (const std::string& path : onlyA) {
            AppendCsvRow(text, {CsvName(path), "a only", "", "", "", "", "", "", "", "true", "", "", "", ""});
        }
        for (const std::string& path : onlyB) {
            AppendCsvRow(text, {CsvName(path), "b only", "", "", "", "", "", "", "", "true", "", "", "", ""});
        }
        // Then the roll-up: a row per value compared, its path the file of
        // the largest relative difference.
        ForEachRolled(rollup, [&](int, const ValueColumn& column, const ValueRollup& v) {
            // "by value" in the present column marks these rows. The path is empty when no
            // relative difference was recorded, for instance for letters, though differs may still
            // be "true".
            AppendCsvRow(text, {v.largestExists ? CsvName(v.path) : "", "by value", column.name,
                                column.label, column.unit, "", "", "", v.largestExists ? FormatReal(v.largest) : "",
                                v.differing > 0 ? "true" : "false", "", "", std::to_string(v.compared),
                                std::to_string(v.differing)});
        });
        out.Put(text);
        break;
    }
    case Format::Json: {
        std::string text = "{\n  \"a\": " + JsonName(folderA) + ",\n  \"b\": " + JsonName(folderB) +
                           ",\n  \"files\": [";
        bool first = true;
        for (const Pair& pair : pairs) {
            // Pairs that agree are left out unless --all is given; troubled pairs are always
            // listed.
            if (pair.trouble.empty() && !pair.differs && !options.all) {
                continue;
            }
            text += first ? "\n    " : ",\n    ";
            first = false;
            // The kind is null for a troubled pair, since its files may be of two kinds or may not
            // have been read.
            text += "{\"path\": " + JsonName(pair.relative) + ", \"kind\": " +
                    (pair.trouble.empty() ? "\"" + KindName(pair.a->kind) + "\"" : std::string("null")) +
                    ", \"a\": " + JsonFile(*pair.a) + ", \"b\": " + JsonFile(*pair.b) + ", \"compared\": " +
                    (pair.trouble.empty() ? "true" : "false") + ", \"differs\": " +
                    (pair.differs || !pair.trouble.empty() ? "true" : "false") + ", \"values\": [";
            for (std::size_t i = 0; i < pair.lines.size(); ++i) {
                text += (i > 0 ? ",\n      " : "\n      ") + JsonOfLine(pair.lines[i]);
            }
            text += pair.lines.empty() ? "]}" : "\n    ]}";
        }
        text += first ? "]" : "\n  ]";
        for (const char* side : {"a", "b"}) {
            const std::vector<std::string>& only = side[0] == 'a' ? onlyA : onlyB;
            text += ",\n  \"only_in_" + std::string(side) + "\": [";
            for (std::size_t i = 0; i < only.size(); ++i) {
                text += (i > 0 ? ", " : "") + JsonName(only[i]);
            }
            text += "]";
        }
        text += RollupJson(rollup) + "\n}\n";
        out.Put(text);
        break;
    }
    default: {
        for (const Pair& pair : pairs) {
            if (pair.trouble.empty()) {
                // An agreeing pair without --all has no lines and gets no table. After a failed
                // write no more tables are built; Finish reports the failure.
                if (!pair.lines.empty() && out.Failed() == false) {
                    WriteTable(out, *pair.a, *pair.b, pair.lines);
                    out.Put("\n");
                }
            } else {
                out.Put("Not compared: " + TerminalText(pair.trouble) + "\n\n");
            }
        }
        std::string text;
        for (const std::string& path : onlyA) {
            text += "Only in A: " + TerminalText(path) + "\n";
        }
        for (const std::string& path : onlyB) {
            text += "Only in B: " + TerminalText(path) + "\n";
        }
        // The counts appear even when nothing differs, for example "1 pair compared, 0 differing,
        // 0 not compared, 0 only in A, 0 only in B".
        text += std::to_string(compared) + (compared == 1 ? " pair" : " pairs") + " compared, " +
                std::to_string(differing) + " differing, " + std::to_string(troubled) + " not compared, " +
                std::to_string(onlyA.size()) + " only in A, " + std::to_string(onlyB.size()) + " only in B\n";
        const std::string byValue = RollupTable(rollup);
        if (!byValue.empty()) {
            text += "\n" + byValue;
        }
        out.Put(text);
        break;
    }
    }
    if (Finish(out) != 0) {
        return kTrouble;
    }
    // Checked after the output is written, so the lists of one-sided files still appear. Two
    // folders without a common file therefore end with 2, not 1.
    if (compared == 0) {
        std::fprintf(stderr, "readquib: no pair of files could be compared\n");
        return kTrouble;
    }
    // A file on one side only, or a pair that could not be compared, counts as a difference: three
    // equal pairs and one file only in A give 1.
    return differing > 0 || troubled > 0 || !onlyA.empty() || !onlyB.empty() ? 1 : 0;
}

}  // namespace

// Needs two operands in options. "-" counts as a file here, so it cannot be paired with a folder.
int RunCompare(const Options& options)
{
    const bool folderA = IsFolder(options.operands[0].text);
    const bool folderB = IsFolder(options.operands[1].text);
    if (folderA != folderB) {
        std::fprintf(stderr, "readquib: compare takes two files or two folders, not a file and a folder\n");
        return kTrouble;
    }
    return folderA ? CompareFolders(options) : CompareFiles(options);
}

}  // namespace readquib_tool
