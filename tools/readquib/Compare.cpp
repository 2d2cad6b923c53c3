#include "Compare.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <ReadQUIBUtilC.h>

#include "Catalogue.h"
#include "Output.h"
#include "Platform.h"
#include "Record.h"
#include "Text.h"

namespace readquib_tool {

namespace {

constexpr int kTrouble = 2;

bool SameReal(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    }
    return a == b;
}

// One value of both files.
struct Line {
    const ValueColumn* column;
    const Value* a;
    const Value* b;
    bool differs = false;
    bool numeric = false;  // both read, and numbers: the differences exist
    double difference = 0.0;
    double relative = 0.0;
    bool relativeExists = false;
};

Line Compare(const ValueColumn& column, const Value& a, const Value& b)
{
    Line line{&column, &a, &b};
    const bool readA = IsRead(a), readB = IsRead(b);
    if (!readA || !readB) {
        line.differs = readA != readB || a.state != b.state;
        return line;
    }
    switch (column.type) {
    case READQUIB_TYPE_INTEGER:
        line.differs = a.integer != b.integer;
        line.numeric = true;
        line.difference = static_cast<double>(b.integer) - static_cast<double>(a.integer);
        break;
    case READQUIB_TYPE_REAL:
        line.differs = !SameReal(a.real, b.real);
        line.numeric = true;
        line.difference = line.differs ? b.real - a.real : 0.0;
        break;
    default: line.differs = a.letters != b.letters || a.known != b.known; return line;
    }
    const double base = column.type == READQUIB_TYPE_INTEGER ? a.integer : a.real;
    if (base != 0.0 && std::isfinite(base)) {
        line.relative = line.difference / std::fabs(base);
        line.relativeExists = true;
    }
    return line;
}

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

// For people: a few significant digits.
std::string Short(double value, const char* format)
{
    if (!std::isfinite(value)) {
        return FormatReal(value);
    }
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Padded(const std::string& text, std::size_t width)
{
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

void WriteTable(Output& out, const Record& a, const Record& b, const std::vector<Line>& lines)
{
    if (lines.empty()) {
        return;
    }
    std::vector<std::vector<std::string>> rows = {{"Value", "A", "B", "Difference", "Relative", "Unit"}};
    for (const Line& line : lines) {
        const bool shown = line.numeric && line.differs;
        rows.push_back({line.column->label,
                        IsRead(*line.a) ? Text(*line.column, *line.a) : "(" + std::string(readquib_value_state_name(line.a->state)) + ")",
                        IsRead(*line.b) ? Text(*line.column, *line.b) : "(" + std::string(readquib_value_state_name(line.b->state)) + ")",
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
            line += " " + Padded(rows[r][c], c + 1 < rows[r].size() ? widths[c] + 1 : 0);
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        text += line + "\n";
    }
    out.Put(text);
}

void WriteCsv(Output& out, const std::vector<Line>& lines)
{
    std::string text = "name,label,unit,a,b,difference,relative_difference,differs\n";
    for (const Line& line : lines) {
        const std::vector<std::string> fields = {
            line.column->name, line.column->label, line.column->unit,
            Text(*line.column, *line.a), Text(*line.column, *line.b),
            line.numeric ? FormatReal(line.difference) : "",
            line.numeric && line.relativeExists ? FormatReal(line.relative) : "",
            line.differs ? "true" : "false"};
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) {
                text += ',';
            }
            AppendCsvField(text, fields[i]);
        }
        text += '\n';
    }
    out.Put(text);
}

std::string JsonFile(const Record& record)
{
    std::string text = "{\"path\": " + JsonName(record.path) + ", \"status\": \"" +
                       readquib_file_status_name(record.status) + "\", \"problems\": [";
    for (std::size_t i = 0; i < record.problems.size(); ++i) {
        text += (i > 0 ? ", " : "") + JsonString(record.problems[i]);
    }
    return text + "]}";
}

void WriteJson(Output& out, const Record& a, const Record& b, const std::vector<Line>& lines)
{
    std::string text = "{\n  \"kind\": \"" + KindName(a.kind) + "\",\n  \"a\": " + JsonFile(a) +
                       ",\n  \"b\": " + JsonFile(b) + ",\n  \"values\": [";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        text += i > 0 ? ",\n    " : "\n    ";
        text += "{\"name\": " + JsonString(line.column->name);
        if (!line.column->unit.empty()) {
            text += ", \"unit\": " + JsonString(line.column->unit);
        }
        text += ", \"a\": " + Json(*line.column, *line.a) + ", \"b\": " + Json(*line.column, *line.b);
        text += ", \"difference\": " + (line.numeric ? JsonReal(line.difference) : std::string("null"));
        text += ", \"relative_difference\": " +
                (line.numeric && line.relativeExists ? JsonReal(line.relative) : std::string("null"));
        text += std::string(", \"differs\": ") + (line.differs ? "true" : "false") + "}";
    }
    text += lines.empty() ? "]\n}\n" : "\n  ]\n}\n";
    out.Put(text);
}

Input InputOf(const std::string& name)
{
    return {name, name == "-" ? Input::Origin::Stdin : Input::Origin::Named, ""};
}

}  // namespace

int RunCompare(const Options& options)
{
    const Record a = ReadInput(InputOf(options.operands[0].text), options.kind, false);
    const Record b = ReadInput(InputOf(options.operands[1].text), options.kind, false);
    bool trouble = false;
    for (const Record* record : {&a, &b}) {
        if (record->status == READQUIB_FILE_ERROR) {
            std::string reasons;
            for (const std::string& problem : record->problems) {
                reasons += (reasons.empty() ? "" : "; ") + problem;
            }
            std::fprintf(stderr, "readquib: %s: %s\n", TerminalText(record->path).c_str(),
                         TerminalText(reasons).c_str());
            trouble = true;
        }
    }
    if (trouble) {
        return kTrouble;
    }
    if (a.kind != b.kind) {
        std::fprintf(stderr, "readquib: %s is a %s file and %s a %s file: only files of one kind compare\n",
                     TerminalText(a.path).c_str(), KindDescription(a.kind), TerminalText(b.path).c_str(),
                     KindDescription(b.kind));
        return kTrouble;
    }
    const std::vector<ValueColumn>& columns = ValuesOf(a.kind);
    std::vector<Line> lines;
    bool differs = false;
    for (std::size_t i = 0; i < columns.size() && i < a.values.size() && i < b.values.size(); ++i) {
        Line line = Compare(columns[i], a.values[i], b.values[i]);
        differs = differs || line.differs;
        if (line.differs || options.all) {
            lines.push_back(line);
        }
    }
    Output out(stdout);
    switch (options.format) {
    case Format::Csv: WriteCsv(out, lines); break;
    case Format::Json: WriteJson(out, a, b, lines); break;
    default: WriteTable(out, a, b, lines); break;
    }
    if (!out.Flush()) {
        std::fprintf(stderr, "readquib: write error: %s\n", ErrorText(out.Error()).c_str());
        return kTrouble;
    }
    return differs ? 1 : 0;
}

}  // namespace readquib_tool
