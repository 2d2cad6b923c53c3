#include "Formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <vector>

namespace readquib_tool {

namespace {

void Put(std::FILE* out, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), out);
}

const char* BoolText(bool value)
{
    return value ? "true" : "false";
}

// ---------------------------------------------------------------------------
// Table

std::string CellValueText(const Cell& cell)
{
    switch (cell.type) {
    case Cell::Type::Integer:
    case Cell::Type::TypeCode: return std::to_string(cell.integer);
    case Cell::Type::Real: return FormatReal(cell.real);
    case Cell::Type::Designation: return cell.letters;
    }
    return std::string();
}

std::string CellNoteText(const Cell& cell)
{
    switch (cell.type) {
    case Cell::Type::Integer: return std::string();
    case Cell::Type::Real: return cell.unit;
    case Cell::Type::TypeCode: return cell.known ? cell.letters : cell.letters + " (code without a letter)";
    case Cell::Type::Designation: return cell.known ? std::string() : "(not every code has a letter)";
    }
    return std::string();
}

class TableWriter : public Writer {
public:
    explicit TableWriter(std::FILE* out) : out_(out) {}

    void Write(const Record& record) override
    {
        struct Row {
            std::string label, value, note;
        };
        std::vector<Row> rows;
        std::string found, missing;
        for (const SectionFound& section : record.sections) {
            std::string& list = section.found ? found : missing;
            list += list.empty() ? "" : " ";
            list += section.name;
        }
        rows.push_back({"Sections found", found.empty() ? "none" : found, ""});
        if (!missing.empty()) {
            rows.push_back({"Sections not found", missing, ""});
        }
        for (const Cell& cell : record.cells) {
            rows.push_back({cell.label, CellValueText(cell), CellNoteText(cell)});
        }
        std::size_t labelWidth = 0, valueWidth = 0;
        for (const Row& row : rows) {
            labelWidth = std::max(labelWidth, row.label.size());
            if (!row.note.empty()) {
                valueWidth = std::max(valueWidth, row.value.size());
            }
        }

        std::string text;
        if (written_++ > 0) {
            text += '\n';
        }
        text += record.path + ": " + KindDescription(record.kind) + " (" + KindName(record.kind) + ")\n";
        for (const Row& row : rows) {
            text += "  " + row.label + std::string(labelWidth - row.label.size() + 2, ' ') + row.value;
            if (!row.note.empty()) {
                text += std::string(valueWidth - row.value.size() + 2, ' ') + row.note;
            }
            text += '\n';
        }
        Put(out_, text);
    }

private:
    std::FILE* out_;
    std::size_t written_ = 0;
};

// ---------------------------------------------------------------------------
// JSON

// A JSON string literal. Bytes that are not valid UTF-8 become U+FFFD, so
// the output parses whatever bytes a path holds.
std::string JsonString(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++p;
        } else if (c < 0x20) {
            switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            }
            ++p;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++p;
        } else {
            // Length of the sequence, and the range of its second byte that
            // rules out overlong forms and surrogates.
            std::size_t length = 0;
            unsigned char low = 0x80, high = 0xBF;
            if (c >= 0xC2 && c <= 0xDF) {
                length = 2;
            } else if (c >= 0xE0 && c <= 0xEF) {
                length = 3;
                low = c == 0xE0 ? 0xA0 : 0x80;
                high = c == 0xED ? 0x9F : 0xBF;
            } else if (c >= 0xF0 && c <= 0xF4) {
                length = 4;
                low = c == 0xF0 ? 0x90 : 0x80;
                high = c == 0xF4 ? 0x8F : 0xBF;
            }
            bool valid = length > 0 && static_cast<std::size_t>(end - p) >= length;
            for (std::size_t i = 1; valid && i < length; ++i) {
                const unsigned char next = p[i];
                valid = i == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
            }
            if (valid) {
                out.append(reinterpret_cast<const char*>(p), length);
                p += length;
            } else {
                out += "\\ufffd";
                ++p;
            }
        }
    }
    out += '"';
    return out;
}

// A double always with a point or an exponent, so that readers take it as
// a floating-point number (and -0.0 keeps its sign). JSON has no infinity
// or not-a-number: those values are written as null.
std::string JsonNumber(double value)
{
    if (!std::isfinite(value)) {
        return "null";
    }
    std::string text = FormatReal(value);
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

class JsonWriter : public Writer {
public:
    explicit JsonWriter(std::FILE* out) : out_(out) {}

    void Begin() override { Put(out_, "["); }

    void Write(const Record& record) override
    {
        std::string text = written_++ > 0 ? ",\n" : "\n";
        text += "  {\n    \"path\": " + JsonString(record.path) + ",\n";
        text += "    \"kind\": \"" + std::string(KindName(record.kind)) + "\",\n";
        text += "    \"sections\": {";
        for (std::size_t i = 0; i < record.sections.size(); ++i) {
            text += i > 0 ? ", " : "";
            text += "\"" + std::string(record.sections[i].name) + "\": " + BoolText(record.sections[i].found);
        }
        text += "},\n    \"values\": {";
        for (std::size_t i = 0; i < record.cells.size(); ++i) {
            const Cell& cell = record.cells[i];
            text += i > 0 ? ",\n" : "\n";
            text += "      \"" + std::string(cell.key) + "\": {\"value\": ";
            switch (cell.type) {
            case Cell::Type::Integer: text += std::to_string(cell.integer); break;
            case Cell::Type::Real:
                text += JsonNumber(cell.real) + ", \"unit\": " + JsonString(cell.unit);
                break;
            case Cell::Type::TypeCode:
                text += std::to_string(cell.integer) + ", \"letter\": " + JsonString(cell.letters) +
                        ", \"known\": " + BoolText(cell.known);
                break;
            case Cell::Type::Designation:
                text += JsonString(cell.letters) + ", \"known\": " + BoolText(cell.known);
                break;
            }
            text += "}";
        }
        text += "\n    }\n  }";
        Put(out_, text);
    }

    void End() override { Put(out_, written_ > 0 ? "\n]\n" : "]\n"); }

private:
    std::FILE* out_;
    std::size_t written_ = 0;
};

// ---------------------------------------------------------------------------
// CSV

// Appends the field, quoted when it holds a comma, a quote or a line end.
void AppendCsvField(std::string& out, const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

// The columns that a kind's cells fill, in order; a type code fills three
// (code, letter, known), a designation two (letters, known).
std::vector<std::string> CsvColumnsOf(const std::vector<Cell>& cells)
{
    std::vector<std::string> columns;
    for (const Cell& cell : cells) {
        const std::string key = cell.key;
        switch (cell.type) {
        case Cell::Type::Integer: columns.push_back(key); break;
        case Cell::Type::Real: columns.push_back(key + " [" + cell.unit + "]"); break;
        case Cell::Type::TypeCode:
            columns.push_back(key);
            columns.push_back(key + "_letter");
            columns.push_back(key + "_known");
            break;
        case Cell::Type::Designation:
            columns.push_back(key);
            columns.push_back(key + "_known");
            break;
        }
    }
    return columns;
}

std::vector<std::string> CsvCellsOf(const Record& record)
{
    std::vector<std::string> texts;
    for (const Cell& cell : record.cells) {
        switch (cell.type) {
        case Cell::Type::Integer: texts.push_back(std::to_string(cell.integer)); break;
        case Cell::Type::Real: texts.push_back(FormatReal(cell.real)); break;
        case Cell::Type::TypeCode:
            texts.push_back(std::to_string(cell.integer));
            texts.push_back(cell.letters);
            texts.push_back(BoolText(cell.known));
            break;
        case Cell::Type::Designation:
            texts.push_back(cell.letters);
            texts.push_back(BoolText(cell.known));
            break;
        }
    }
    return texts;
}

class CsvWriter : public Writer {
public:
    CsvWriter(Kind kind, std::FILE* out) : out_(out)
    {
        header_ = {"path", "kind", "sections_found"};
        std::map<std::string, std::size_t> index;
        for (Kind k : {Kind::Nold, Kind::Pirk}) {
            if (kind != Kind::Unknown && kind != k) {
                continue;
            }
            std::vector<std::size_t>& place = places_[k == Kind::Nold ? 0 : 1];
            for (const std::string& column : CsvColumnsOf(CellsOf(k))) {
                auto [it, added] = index.emplace(column, header_.size());
                if (added) {
                    header_.push_back(column);
                }
                place.push_back(it->second);
            }
        }
        row_.resize(header_.size());
    }

    void Begin() override
    {
        Put(out_, Line(header_));
    }

    void Write(const Record& record) override
    {
        // The row's strings are kept from file to file, with their storage.
        std::vector<std::string>& row = row_;
        for (std::string& field : row) {
            field.clear();
        }
        row[0] = record.path;
        row[1] = KindName(record.kind);
        for (const SectionFound& section : record.sections) {
            if (section.found) {
                row[2] += row[2].empty() ? "" : " ";
                row[2] += section.name;
            }
        }
        const std::vector<std::size_t>& place = places_[record.kind == Kind::Nold ? 0 : 1];
        const std::vector<std::string> texts = CsvCellsOf(record);
        for (std::size_t i = 0; i < texts.size() && i < place.size(); ++i) {
            row[place[i]] = texts[i];
        }
        Put(out_, Line(row));
    }

private:
    const std::string& Line(const std::vector<std::string>& fields)
    {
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

    std::FILE* out_;
    std::vector<std::string> header_;
    std::vector<std::size_t> places_[2];
    std::vector<std::string> row_;
    std::string line_;
};

}  // namespace

std::string FormatReal(double value)
{
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char text[64];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::unique_ptr<Writer> MakeWriter(Format format, Kind kind, std::FILE* out)
{
    switch (format) {
    case Format::Json: return std::make_unique<JsonWriter>(out);
    case Format::Csv: return std::make_unique<CsvWriter>(kind, out);
    case Format::Table: break;
    }
    return std::make_unique<TableWriter>(out);
}

}  // namespace readquib_tool
