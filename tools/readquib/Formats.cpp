/*
 * Turns each Record into text as a padded table, a JSON array, JSON Lines or CSV, and hands it to
 * an Output. A caller takes a Writer from MakeTextWriter, then calls Begin once, Write per record
 * and End once; the JSON brackets and the CSV heading depend on that order. A record's values and
 * sections are told apart by position alone: values[i] belongs to ValuesOf(kind)[i] and
 * sections[i] to SectionsOf(kind)[i], so the loops that pair them stop at the shorter list. The
 * table and CSV take their cells from ValueText and SectionsFound, while both JSON forms come from
 * JsonRecord and JsonValue.
 */
#include "Formats.h"

#include <algorithm>
#include <map>
#include <vector>

#include <ReadQUIBUtilC.h>

#include "Catalogue.h"
#include "Text.h"

namespace readquib_tool {

namespace {

const char* BoolText(bool value)
{
    return value ? "true" : "false";
}

std::string StatusName(int status)
{
    const char* name = readquib_file_status_name(status);
    // A null name becomes "", since building a std::string from a null pointer is undefined.
    return name != nullptr ? name : "";
}

std::string StateName(int state)
{
    const char* name = readquib_value_state_name(state);
    return name != nullptr ? name : "";
}

// ---------------------------------------------------------------------------
// Table

class TableWriter : public Writer {
public:
    explicit TableWriter(Output& out) : out_(out) {}

    void Write(const Record& record) override
    {
        // Rows are gathered before anything is written, because the padding depends on the longest
        // label and value of the whole record. An empty note means the row ends after its value.
        struct Row {
            std::string label, value, note;
        };
        std::vector<Row> rows;
        for (const std::string& problem : record.problems) {
            rows.push_back({"Problem", TerminalText(problem), ""});
        }
        const std::vector<ValueColumn>& columns = ValuesOf(record.kind);
        // With no kind, or with the error status, the table shows only the problems and the
        // heading line; sections and values are left out altogether rather than listed as absent.
        if (record.kind != 0 && record.status != READQUIB_FILE_ERROR) {
            const std::string found = SectionsFound(record);
            rows.push_back({"Sections found", found.empty() ? "none" : found, ""});
            for (std::size_t i = 0; i < columns.size() && i < record.values.size(); ++i) {
                const Value& value = record.values[i];
                // This state is tested before IsRead so that the row carries the state's name
                // beside the value. With unit "mm" the note is "mm", two spaces and the name in
                // parentheses; with no unit it is the parentheses alone.
                if (value.state == READQUIB_VALUE_NOT_WHOLE) {
                    rows.push_back({columns[i].label, ValueText(record, i),
                                    columns[i].unit + (columns[i].unit.empty() ? "" : "  ") + "(" +
                                        StateName(value.state) + ")"});
                } else if (IsRead(value)) {
                    rows.push_back({columns[i].label, ValueText(record, i), columns[i].unit});
                } else {
                    rows.push_back({columns[i].label, "(" + StateName(value.state) + ")", ""});
                }
            }
        }
        std::size_t labelWidth = 0, valueWidth = 0;
        for (const Row& row : rows) {
            labelWidth = std::max(labelWidth, row.label.size());
            // Only rows with a note widen the value column, so a long problem text does not push
            // the units far to the right. The subtraction that pads a value is likewise done only
            // for rows with a note, whose value is never longer than valueWidth; for other rows it
            // could wrap below zero.
            if (!row.note.empty()) {
                valueWidth = std::max(valueWidth, row.value.size());
            }
        }
        std::string text;
        // A blank line goes before each record but the first, so the output neither begins nor
        // ends with one.
        if (written_++ > 0) {
            text += '\n';
        }
        text += TerminalText(NameText(record.path)) + ": ";
        if (record.kind != 0) {
            text += std::string(KindDescription(record.kind)) + " (" + KindName(record.kind) + "), ";
        }
        text += StatusName(record.status) + "\n";
        for (const Row& row : rows) {
            // The 2 keeps a gap after even the longest label: if that is "Sections found" (14),
            // "Problem" (7) is followed by 14 - 7 + 2 = 9 spaces.
            text += "  " + row.label + std::string(labelWidth - row.label.size() + 2, ' ') + row.value;
            if (!row.note.empty()) {
                text += std::string(valueWidth - row.value.size() + 2, ' ') + row.note;
            }
            text += '\n';
        }
        out_.Put(text);
    }

    bool End(std::string&) override { return true; }

private:
    Output& out_;
    std::size_t written_ = 0;
};

// ---------------------------------------------------------------------------
// JSON and JSON Lines

std::string JsonRecord(const Record& record, bool pretty)
{
    // In the pretty form these strings carry the line breaks and indents, so the comma there needs
    // no space after it. In the compact form they are empty and the record gets no line break from
    // the layout, which JSON Lines relies on.
    const std::string line = pretty ? "\n    " : "";
    const std::string item = pretty ? "\n      " : "";
    const char* comma = pretty ? "," : ", ";
    std::string text = pretty ? "  {" : "{";
    text += line + "\"path\": " + JsonName(record.path) + comma;
    text += line + "\"kind\": " + (record.kind != 0 ? "\"" + KindName(record.kind) + "\"" : "null") + comma;
    text += line + "\"status\": \"" + StatusName(record.status) + "\"" + comma;
    text += line + "\"problems\": [";
    for (std::size_t i = 0; i < record.problems.size(); ++i) {
        text += (i > 0 ? ", " : "") + JsonString(record.problems[i]);
    }
    text += std::string("]") + comma;
    text += line + "\"sections\": {";
    const std::vector<std::string>& sections = SectionsOf(record.kind);
    for (std::size_t i = 0; i < sections.size() && i < record.sections.size(); ++i) {
        const char* state = readquib_section_state_name(record.sections[i]);
        text += (i > 0 ? ", " : "") + JsonString(sections[i]) + ": " + JsonString(state != nullptr ? state : "");
    }
    text += std::string("}") + comma;
    text += line + "\"values\": {";
    const std::vector<ValueColumn>& columns = ValuesOf(record.kind);
    for (std::size_t i = 0; i < columns.size() && i < record.values.size(); ++i) {
        text += (i > 0 ? "," : "") + (pretty ? item : std::string(i > 0 ? " " : ""));
        text += JsonString(columns[i].name) + ": " + JsonValue(columns[i].type, columns[i].unit, record.values[i]);
    }
    // The closing brace moves to its own line only when the kind has value columns; otherwise the
    // pretty form keeps "{}" together.
    text += (pretty && !columns.empty() ? line : "") + "}";
    text += pretty ? "\n  }" : "}";
    return text;
}

class JsonWriter : public Writer {
public:
    explicit JsonWriter(Output& out) : out_(out) {}

    void Begin() override { out_.Put("["); }

    void Write(const Record& record) override
    {
        // The separator goes before a record, not after it, because the writer cannot know which
        // record is the last and JSON allows no trailing comma.
        out_.Put((written_++ > 0 ? ",\n" : "\n") + JsonRecord(record, true));
    }

    bool End(std::string&) override
    {
        // After no records the bracket directly follows the one from Begin, giving "[]" on one
        // line.
        out_.Put(written_ > 0 ? "\n]\n" : "]\n");
        return true;
    }

private:
    Output& out_;
    std::size_t written_ = 0;
};

class JsonLinesWriter : public Writer {
public:
    explicit JsonLinesWriter(Output& out) : out_(out) {}

    // Each line goes out as soon as its file is read.
    void Write(const Record& record) override
    {
        out_.Put(JsonRecord(record, false) + "\n");
        out_.Flush();
    }

    bool End(std::string&) override { return true; }

private:
    Output& out_;
};

// ---------------------------------------------------------------------------
// CSV

class CsvWriter : public Writer {
public:
    CsvWriter(int kind, bool labels, Output& out) : out_(out)
    {
        header_ = {"path", "kind", "status", "problems", "sections"};
        // Maps a column's name, not its title, to its position in the heading, so a value that
        // both kinds have under one name shares one column. That column keeps the title made for
        // the first kind.
        std::map<std::string, std::size_t> index;
        for (const int k : kKinds) {
            if (kind != 0 && kind != k) {
                continue;
            }
            // There is one list of positions per kind, and the slot is 0 for kKinds[0] and 1 for
            // anything else. A kind skipped above leaves its list empty, and Write then fills in
            // none of its values.
            std::vector<std::size_t>& place = places_[k == kKinds[0] ? 0 : 1];
            for (const ValueColumn& column : ValuesOf(k)) {
                const std::string unit = column.unit.empty() ? "" : " [" + column.unit + "]";
                std::string title = (labels ? column.label : column.name) + unit;
                // header_.size() is the position the title will take if it is pushed next, so a
                // new name must be followed by its push_back before another name is indexed.
                auto [it, added] = index.emplace(column.name, header_.size());
                if (added) {
                    // Two kinds may label two values alike ("Warnings"): the
                    // second says its kind.
                    if (std::find(header_.begin(), header_.end(), title) != header_.end()) {
                        title = (labels ? column.label : column.name) + " (" + KindName(k) + ")" + unit;
                    }
                    header_.push_back(title);
                }
                place.push_back(it->second);
                // A letters column takes two places in a row, the value and then its known flag.
                // If a kind's first two columns are an integer and a letters value, both new, they
                // follow the five fixed fields and place becomes {5, 6, 7}. Write steps through
                // the list in this same order, so the two must change together.
                if (column.type == READQUIB_TYPE_LETTERS) {
                    auto [known, addedKnown] = index.emplace(KnownName(column.name), header_.size());
                    if (addedKnown) {
                        header_.push_back(labels ? column.label + " known" : KnownName(column.name));
                    }
                    place.push_back(known->second);
                }
            }
        }
        row_.resize(header_.size());
    }

    void Begin() override { out_.Put(Line(header_)); }

    void Write(const Record& record) override
    {
        // The row is reused, so cells of the previous record have to be emptied: a record of the
        // other kind, or one with fewer values, does not overwrite them all.
        for (std::string& field : row_) {
            field.clear();
        }
        row_[0] = CsvName(record.path);
        row_[1] = KindName(record.kind);
        row_[2] = StatusName(record.status);
        row_[3] = SpreadsheetText(JoinedProblems(record));
        row_[4] = SectionsFound(record);
        if (record.kind == kKinds[0] || record.kind == kKinds[1]) {
            const std::vector<std::size_t>& place = places_[record.kind == kKinds[0] ? 0 : 1];
            const std::vector<ValueColumn>& columns = ValuesOf(record.kind);
            std::size_t p = 0;
            for (std::size_t i = 0; i < columns.size() && i < record.values.size() && p < place.size(); ++i) {
                row_[place[p++]] = ValueText(record, i);
                if (columns[i].type == READQUIB_TYPE_LETTERS && p < place.size()) {
                    const Value& value = record.values[i];
                    // The flag is "true" or "false" for a value that was read, "false" when the
                    // state is that there is no letter, and empty in other cases, where nothing
                    // can be said.
                    const bool told = IsRead(value) || value.state == READQUIB_VALUE_NO_LETTER;
                    row_[place[p++]] = told ? BoolText(value.known && IsRead(value)) : "";
                }
            }
        }
        out_.Put(Line(row_));
    }

    bool End(std::string&) override { return true; }

private:
    const std::string& Line(const std::vector<std::string>& fields)
    {
        // The buffer is shared by all calls, so the returned reference holds its text only until
        // the next call.
        line_.clear();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) {
                line_ += ',';
            }
            AppendCsvField(line_, fields[i]);
        }
        line_ += '\n';
        return line_;
    }

    Output& out_;
    std::vector<std::string> header_;
    std::vector<std::size_t> places_[2];
    std::vector<std::string> row_;
    std::string line_;
};

}  // namespace

std::string ValueText(const Record& record, std::size_t index)
{
    // The index is not checked: it must lie within both the record's values and the columns of its
    // kind, as the loops that call this ensure.
    const Value& value = record.values[index];
    if (!IsRead(value)) {
        return std::string();
    }
    switch (ValuesOf(record.kind)[index].type) {
    case READQUIB_TYPE_INTEGER: return std::to_string(value.integer);
    case READQUIB_TYPE_REAL: return FormatReal(value.real);
    case READQUIB_TYPE_LETTERS: return value.letters;
    default: return std::string();
    }
}

std::string SectionsFound(const Record& record)
{
    std::string found;
    const std::vector<std::string>& sections = SectionsOf(record.kind);
    for (std::size_t i = 0; i < sections.size() && i < record.sections.size(); ++i) {
        const int state = record.sections[i];
        // An unterminated section counts as found too. When there is none the result is empty,
        // which the table shows as "none" and CSV as an empty cell.
        if (state == READQUIB_SECTION_ENDED || state == READQUIB_SECTION_UNTERMINATED) {
            found += (found.empty() ? "" : " ") + sections[i];
        }
    }
    return found;
}

std::string JoinedProblems(const Record& record)
{
    std::string joined;
    for (const std::string& problem : record.problems) {
        joined += (joined.empty() ? "" : "; ") + problem;
    }
    return joined;
}

std::string JsonValue(int type, const std::string& unit, const Value& value)
{
    // An unread value is written as null, not left out, so the "value" key is present in each
    // object. An integer 12 with unit "mm" in the plain read state gives {"value": 12, "unit":
    // "mm"}; "state" is added only for other states.
    const bool read = IsRead(value);
    std::string text = "{\"value\": ";
    switch (type) {
    case READQUIB_TYPE_INTEGER: text += read ? std::to_string(value.integer) : "null"; break;
    case READQUIB_TYPE_REAL: text += read ? JsonReal(value.real) : "null"; break;
    case READQUIB_TYPE_LETTERS: text += read ? JsonString(value.letters) : "null"; break;
    default: text += "null"; break;
    }
    if (!unit.empty()) {
        text += ", \"unit\": " + JsonString(unit);
    }
    if (type == READQUIB_TYPE_LETTERS) {
        // Follows the same rule as the CSV flag, with null in place of the empty cell.
        const bool told = read || value.state == READQUIB_VALUE_NO_LETTER;
        text += std::string(", \"known\": ") + (told ? BoolText(read && value.known) : "null");
    }
    if (value.state != READQUIB_VALUE_READ) {
        text += ", \"state\": " + JsonString(StateName(value.state));
    }
    return text + "}";
}

std::unique_ptr<Writer> MakeTextWriter(Format format, int kind, bool labels, Output& out)
{
    // The kind and labels matter to CSV alone. Each writer keeps a reference to the Output, which
    // must therefore outlive it. A format without a case here gets the table.
    switch (format) {
    case Format::Json: return std::make_unique<JsonWriter>(out);
    case Format::JsonLines: return std::make_unique<JsonLinesWriter>(out);
    case Format::Csv: return std::make_unique<CsvWriter>(kind, labels, out);
    default: break;
    }
    return std::make_unique<TableWriter>(out);
}

}  // namespace readquib_tool
