#include "Workbook.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "Platform.h"
#include "Text.h"

namespace readquib_tool {

ExistingFile WhatIsAt(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(NativePath(path), ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        return ExistingFile::None;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        return ExistingFile::Other;
    }
    std::FILE* file = OpenFile(path, false);
    if (file == nullptr) {
        return ExistingFile::Other;
    }
    // A zip's directory of names is at its end: the last MiB holds it for
    // any workbook readquib or a spreadsheet program writes.
    constexpr long kTail = 1L << 20;
    std::string head(4, '\0'), tail;
    const bool zip = std::fread(&head[0], 1, head.size(), file) == head.size() && head == "PK\x03\x04";
    if (zip && std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        const long from = size > kTail ? size - kTail : 0;
        if (size >= 0 && std::fseek(file, from, SEEK_SET) == 0) {
            tail.resize(static_cast<std::size_t>(size - from));
            tail.resize(std::fread(&tail[0], 1, tail.size(), file));
        }
    }
    std::fclose(file);
    const bool workbook = tail.find("[Content_Types].xml") != std::string::npos &&
                          tail.find("xl/workbook.xml") != std::string::npos;
    return workbook ? ExistingFile::Workbook : ExistingFile::Other;
}

bool WorkbookTargetAllowed(const std::string& path, const std::vector<Input>& inputs)
{
    if (path == "-") {
        return true;
    }
    // The workbook takes FILE's place at the end: a file named as an input
    // would be lost. (A walked folder's old workbook tells no kind and is
    // only skipped.) Only a FILE that exists can be the same file as an
    // input by another name.
    const bool exists = SameFile(path, path);
    for (const Input& input : inputs) {
        if ((input.origin == Input::Origin::Named || input.origin == Input::Origin::Listed) && input.error.empty() &&
            (input.path == path || (exists && SameFile(input.path, path)))) {
            std::fprintf(stderr, "readquib: --xlsx %s: is also an input file; name another workbook\n",
                         TerminalText(path).c_str());
            return false;
        }
    }
    // Only a workbook is replaced: `--xlsx *.intout` names a result file.
    if (WhatIsAt(path) == ExistingFile::Other) {
        std::fprintf(stderr,
                     "readquib: --xlsx %s: exists and is not a workbook, and is left as it is; "
                     "remove it, or name another file\n",
                     TerminalText(path).c_str());
        return false;
    }
    return true;
}

void SplitPath(const Record& record, std::string& folder, std::string& below)
{
    const std::string& path = record.path;
    auto separator = [](char c) { return c == kSeparator || c == '/'; };
    std::size_t cut = record.folder;
    if (cut == 0 || cut > path.size()) {
        // A file named on its own: its name's folder part, "" for none.
        cut = path.size();
        while (cut > 0 && !separator(path[cut - 1])) {
            --cut;
        }
    }
    std::size_t end = cut;
    while (end > 1 && separator(path[end - 1])) {
        --end;  // "study/" and "study" are one folder; "/" stays itself
    }
    folder = path.substr(0, end);
    std::size_t start = cut;
    while (start < path.size() && separator(path[start])) {
        ++start;
    }
    below = path.substr(start);
}

}  // namespace readquib_tool

#if defined(READQUIB_HAVE_XLSXWRITER)

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <ReadQUIBUtilC.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include "Catalogue.h"
#include "Platform.h"
#include "Summary.h"
#include "Text.h"

namespace readquib_tool {

namespace {

// Columns are as wide as their texts, up to a path's sensible width.
constexpr double kNarrowest = 6.0;
constexpr double kWidest = 40.0;
#if defined(_WIN32)
const char kNullDevice[] = "NUL";
#else
const char kNullDevice[] = "/dev/null";
#endif

// The characters a cell holds at most.
constexpr std::size_t kCellCharacters = 32767;

bool LooksLikeEscape(const std::string& text, std::size_t i)
{
    if (text.compare(i, 2, "_x") != 0 || i + 6 >= text.size() || text[i + 6] != '_') {
        return false;
    }
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        if (!std::isxdigit(static_cast<unsigned char>(text[k]))) {
            return false;
        }
    }
    return true;
}

// Text as a cell holds it: valid UTF-8 in which the characters XML does
// not allow are written as the workbook's _xHHHH_ escapes, which Excel
// reads back as the characters. libxlsxwriter escapes the control
// characters so; U+FFFE and U+FFFF are escaped here the same way, and a
// text that already reads as an escape keeps its '_' as _x005F_.
std::string CellText(const std::string& text)
{
    const std::string valid = ValidUtf8(text);
    std::string out;
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size(); ++i) {
        if (valid.compare(i, 3, "\xEF\xBF\xBE") == 0 || valid.compare(i, 3, "\xEF\xBF\xBF") == 0) {
            out += valid[i + 2] == '\xBE' ? "_xFFFE_" : "_xFFFF_";
            i += 2;
        } else if (LooksLikeEscape(valid, i)) {
            out += "_x005F_";
        } else {
            out += valid[i];
        }
    }
    return out;
}

// The characters of UTF-8 text: its lead bytes.
std::size_t Characters(const std::string& text)
{
    std::size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return count;
}

// The first `count` characters of UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == count) {
            break;
        }
    }
    return text.substr(0, i);
}

// Characters shown, for the column widths.
double Shown(const std::string& text)
{
    return static_cast<double>(Characters(text));
}

// What went wrong while the workbook was written: the first failure of
// libxlsxwriter, and the texts cut to fit a cell.
struct Trouble {
    lxw_error error = LXW_NO_ERROR;
    std::size_t cut = 0;

    void Check(lxw_error result)
    {
        if (error == LXW_NO_ERROR) {
            error = result;
        }
    }
};

// The formats of every sheet.
struct Formats {
    lxw_format* bold = nullptr;
    lxw_format* warning = nullptr;  // a row with warnings: amber, as Excel's "Neutral"
    lxw_format* title = nullptr;
};

// A sheet of rows under one header row: when its rows run out (a sheet
// holds 1,048,576), it goes on in a next sheet "nold (2)" with the same
// header. At the end it gets its filter buttons (an Excel table, or an
// autofilter in constant-memory mode, which has no tables), its widths and
// its print setup.
class Sheet {
public:
    Sheet(lxw_workbook* book, std::string name, const Formats& formats, std::vector<std::string> headers,
          Trouble& trouble, bool tables)
        : book_(book), name_(std::move(name)), formats_(formats), headers_(std::move(headers)), trouble_(trouble),
          tables_(tables), widths_(headers_.size(), kNarrowest)
    {
        AddWorksheet();
    }

    lxw_row_t NextRow()
    {
        if (next_ >= LXW_ROW_MAX) {
            AddWorksheet();
        }
        return next_++;
    }

    void Text(lxw_row_t row, std::size_t column, const std::string& text, lxw_format* format)
    {
        std::string cell = CellText(text);
        if (Characters(cell) > kCellCharacters) {
            // "…" says the rest would not fit.
            cell = FirstCharacters(cell, kCellCharacters - 1) + "\xE2\x80\xA6";
            ++trouble_.cut;
        }
        if (current_ == nullptr) {
            return;
        }
        trouble_.Check(worksheet_write_string(current_, row, Column(column), cell.c_str(), format));
        Fit(column, Shown(cell));
    }

    void Number(lxw_row_t row, std::size_t column, double value)
    {
        if (current_ == nullptr) {
            return;
        }
        // A cell holds no infinity or NaN: those keep their names as text.
        if (value - value != 0.0) {
            Text(row, column, FormatReal(value), nullptr);
            return;
        }
        trouble_.Check(worksheet_write_number(current_, row, Column(column), value, nullptr));
        Fit(column, Shown(FormatReal(value)));
    }

    void Boolean(lxw_row_t row, std::size_t column, bool value)
    {
        if (current_ == nullptr) {
            return;
        }
        trouble_.Check(worksheet_write_boolean(current_, row, Column(column), value ? 1 : 0, nullptr));
        Fit(column, 5);
    }

    void Put(lxw_row_t row, std::size_t column, const Cell& cell)
    {
        switch (cell.type) {
        case Cell::Type::Text: Text(row, column, cell.text, nullptr); break;
        case Cell::Type::Number: Number(row, column, cell.number); break;
        default: break;
        }
    }

    // Rows whose `column` holds "warning" stand out.
    void MarkWarnings(std::size_t column) { warningColumn_ = static_cast<int>(column); }

    void SetHidden() { hidden_ = true; }

    // The widths, filter buttons, warning rows and print setup.
    void Finish()
    {
        for (std::size_t piece = 0; piece < worksheets_.size(); ++piece) {
            lxw_worksheet* sheet = worksheets_[piece];
            const lxw_row_t last = piece + 1 < worksheets_.size() ? LXW_ROW_MAX - 1 : next_ - 1;
            const lxw_col_t lastColumn = Column(headers_.size() - 1);
            for (std::size_t c = 0; c < widths_.size(); ++c) {
                trouble_.Check(worksheet_set_column(sheet, Column(c), Column(c), std::min(widths_[c] + 2, kWidest),
                                                    nullptr));
            }
            if (tables_ && last > 0 && UniqueHeaders()) {
                // The table writes the header row itself, from its columns.
                std::vector<lxw_table_column> columns(headers_.size());
                std::vector<lxw_table_column*> pointers;
                std::vector<std::string> texts;
                texts.reserve(headers_.size());
                for (std::size_t c = 0; c < headers_.size(); ++c) {
                    texts.push_back(CellText(headers_[c]));
                    columns[c].header = &texts.back()[0];
                    columns[c].header_format = formats_.bold;
                    pointers.push_back(&columns[c]);
                }
                pointers.push_back(nullptr);
                lxw_table_options options{};
                options.style_type = LXW_TABLE_STYLE_TYPE_LIGHT;
                options.style_type_number = 1;
                options.columns = pointers.data();
                trouble_.Check(worksheet_add_table(sheet, 0, 0, last, lastColumn, &options));
            } else {
                trouble_.Check(worksheet_autofilter(sheet, 0, 0, last, lastColumn));
            }
            if (warningColumn_ >= 0 && last > 0) {
                const std::string formula = "=$" + ColumnLetters(static_cast<std::size_t>(warningColumn_)) +
                                            "2=\"warning\"";
                lxw_conditional_format format{};
                format.type = LXW_CONDITIONAL_TYPE_FORMULA;
                format.value_string = const_cast<char*>(formula.c_str());
                format.format = formats_.warning;
                trouble_.Check(worksheet_conditional_format_range(sheet, 1, 0, last, lastColumn, &format));
            }
            PrintSetup(sheet, true);
            if (hidden_) {
                worksheet_hide(sheet);
            }
        }
    }

    // Each piece's name and its last row, for the ranges of a chart.
    std::vector<std::pair<std::string, lxw_row_t>> Pieces() const
    {
        std::vector<std::pair<std::string, lxw_row_t>> pieces;
        for (std::size_t piece = 0; piece < worksheets_.size(); ++piece) {
            pieces.push_back({worksheets_[piece]->name,
                              piece + 1 < worksheets_.size() ? LXW_ROW_MAX - 1 : next_ - 1});
        }
        return pieces;
    }

    // Whether the rows that went to temporary files on the way were all
    // written (a full temporary folder shows only here).
    bool RowsWritten(int& error) const
    {
        for (lxw_worksheet* sheet : worksheets_) {
            std::FILE* rows = sheet->optimize_tmpfile;
            if (rows == nullptr) {
                continue;
            }
            errno = 0;
            if (std::fflush(rows) != 0 || std::ferror(rows)) {
                error = errno != 0 ? errno : EIO;
                return false;
            }
        }
        return true;
    }

    // Landscape, one page wide, the header row (`repeat`) on every page.
    static void PrintSetup(lxw_worksheet* sheet, bool repeat)
    {
        worksheet_set_landscape(sheet);
        worksheet_fit_to_pages(sheet, 1, 0);
        if (repeat) {
            worksheet_repeat_rows(sheet, 0, 0);
        }
    }

    // "A", "Z", "AA": the letters of a column.
    static std::string ColumnLetters(std::size_t column)
    {
        std::string letters;
        for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26) {
            letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
        }
        return letters;
    }

private:
    static lxw_col_t Column(std::size_t column) { return static_cast<lxw_col_t>(column); }
    void Fit(std::size_t column, double width) { widths_[column] = std::max(widths_[column], width); }

    // A table's columns need names of their own.
    bool UniqueHeaders() const
    {
        std::vector<std::string> sorted = headers_;
        std::sort(sorted.begin(), sorted.end());
        return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    }

    void AddWorksheet()
    {
        const std::string name =
            worksheets_.empty() ? name_ : name_ + " (" + std::to_string(worksheets_.size() + 1) + ")";
        current_ = workbook_add_worksheet(book_, name.c_str());
        if (current_ == nullptr) {
            trouble_.Check(LXW_ERROR_MEMORY_MALLOC_FAILED);
            return;
        }
        worksheets_.push_back(current_);
        next_ = 0;
        // Row by row: the workbook keeps no row once the next has begun.
        const lxw_row_t header = next_++;
        for (std::size_t c = 0; c < headers_.size(); ++c) {
            Text(header, c, headers_[c], formats_.bold);
        }
        worksheet_freeze_panes(current_, 1, 1);
    }

    lxw_workbook* book_;
    std::string name_;
    const Formats& formats_;
    std::vector<std::string> headers_;
    Trouble& trouble_;
    bool tables_;
    std::vector<double> widths_;
    std::vector<lxw_worksheet*> worksheets_;
    lxw_worksheet* current_ = nullptr;
    lxw_row_t next_ = 0;
    int warningColumn_ = -1;
    bool hidden_ = false;
};

// Whether the zip `path` holds whole parts: libxlsxwriter writes each part
// to a temporary file of its own without checking those writes, so a full
// disk or the file size limit would leave a part cut short and the zip
// consistent with it. Each XML part is inflated, as a stream, and must end
// with its root element's end.
bool PartsWhole(const std::string& path, std::string& error)
{
    std::ifstream in(NativePath(path), std::ios::binary);
    auto fail = [&](const std::string& why) {
        error = "the workbook was not written whole: " + why;
        return false;
    };
    auto u16 = [](const unsigned char* p) { return static_cast<unsigned>(p[0] | p[1] << 8); };
    auto u32 = [](const unsigned char* p) {
        return static_cast<unsigned long>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<unsigned long>(p[3]) << 24;
    };
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    const std::streamoff tailSize = std::min<std::streamoff>(size, 65536 + 22);
    std::vector<unsigned char> tail(static_cast<std::size_t>(tailSize));
    in.seekg(size - tailSize);
    in.read(reinterpret_cast<char*>(tail.data()), tailSize);
    if (!in || tail.size() < 22) {
        return fail("no zip directory");
    }
    std::size_t end = tail.size() - 22 + 1;
    while (end-- > 0 && u32(&tail[end]) != 0x06054b50UL) {
    }
    if (end == static_cast<std::size_t>(-1)) {
        return fail("no zip directory");
    }
    const unsigned entries = u16(&tail[end + 10]);
    const unsigned long directorySize = u32(&tail[end + 12]);
    std::vector<unsigned char> directory(directorySize);
    in.seekg(static_cast<std::streamoff>(u32(&tail[end + 16])));
    in.read(reinterpret_cast<char*>(directory.data()), static_cast<std::streamsize>(directory.size()));
    if (!in) {
        return fail("no zip directory");
    }
    std::size_t at = 0;
    for (unsigned e = 0; e < entries; ++e) {
        if (at + 46 > directory.size() || u32(&directory[at]) != 0x02014b50UL) {
            return fail("a broken zip directory");
        }
        const unsigned method = u16(&directory[at + 10]);
        const unsigned long compressed = u32(&directory[at + 20]);
        const unsigned nameLength = u16(&directory[at + 28]);
        const std::size_t next = at + 46 + nameLength + u16(&directory[at + 30]) + u16(&directory[at + 32]);
        const unsigned long offset = u32(&directory[at + 42]);
        const std::string name(reinterpret_cast<const char*>(&directory[at + 46]), nameLength);
        at = next;
        if (name.size() < 4 || (name.compare(name.size() - 4, 4, ".xml") != 0 &&
                                name.compare(name.size() - 5, 5, ".rels") != 0)) {
            continue;
        }
        unsigned char local[30];
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(local), sizeof local);
        if (!in || u32(local) != 0x04034b50UL) {
            return fail(name + " is not where the directory says");
        }
        in.seekg(static_cast<std::streamoff>(u16(local + 26) + u16(local + 28)), std::ios::cur);
        // The first bytes (for the root's name) and the last ones.
        std::string head, last;
        auto take = [&](const char* data, std::size_t n) {
            if (head.size() < 4096) {
                head.append(data, std::min(n, 4096 - head.size()));
            }
            last.append(data, n);
            if (last.size() > 512) {
                last.erase(0, last.size() - 512);
            }
        };
        std::vector<char> input(1 << 16), output(1 << 16);
        unsigned long left = compressed;
        z_stream z{};
        if (method == 8 && inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            return fail("cannot inflate " + name);
        }
        int status = Z_OK;
        while (left > 0 && status != Z_STREAM_END) {
            const std::size_t n = std::min<unsigned long>(left, input.size());
            in.read(input.data(), static_cast<std::streamsize>(n));
            if (!in) {
                status = Z_DATA_ERROR;
                break;
            }
            left -= n;
            if (method != 8) {
                take(input.data(), n);
                continue;
            }
            z.next_in = reinterpret_cast<Bytef*>(input.data());
            z.avail_in = static_cast<uInt>(n);
            while (z.avail_in > 0 && status == Z_OK) {
                z.next_out = reinterpret_cast<Bytef*>(output.data());
                z.avail_out = static_cast<uInt>(output.size());
                status = inflate(&z, Z_NO_FLUSH);
                take(output.data(), output.size() - z.avail_out);
            }
        }
        if (method == 8) {
            inflateEnd(&z);
        }
        if (status != Z_OK && status != Z_STREAM_END) {
            return fail(name + " is damaged");
        }
        // The root element: the first tag that is no declaration.
        std::size_t open = head.find('<');
        while (open != std::string::npos && open + 1 < head.size() && (head[open + 1] == '?' || head[open + 1] == '!')) {
            open = head.find('<', open + 1);
        }
        const std::size_t rootEnd = open == std::string::npos ? open : head.find_first_of(" />\r\n\t", open + 1);
        while (!last.empty() && std::isspace(static_cast<unsigned char>(last.back()))) {
            last.pop_back();
        }
        const std::string closing = rootEnd == std::string::npos ? "" : "</" + head.substr(open + 1, rootEnd - open - 1) + ">";
        const bool whole = !closing.empty() && ((last.size() >= closing.size() &&
                                                 last.compare(last.size() - closing.size(), closing.size(), closing) == 0) ||
                                                (last.size() >= 2 && last.compare(last.size() - 2, 2, "/>") == 0 &&
                                                 head.find('<', rootEnd) == std::string::npos));
        if (!whole) {
            return fail(name + " ends short (a full disk or the file size limit)");
        }
    }
    return true;
}

// The workbook file: written to `temporary`, beside `path`, it takes
// `path`'s place only when it is whole.
class Book {
public:
    Book(lxw_workbook* book, std::string temporary, std::string path, bool tables)
        : book_(book), temporary_(std::move(temporary)), path_(std::move(path)), tables_(tables)
    {
        formats_.bold = workbook_add_format(book_);
        formats_.warning = workbook_add_format(book_);
        formats_.title = workbook_add_format(book_);
        if (formats_.bold == nullptr || formats_.warning == nullptr || formats_.title == nullptr) {
            trouble_.Check(LXW_ERROR_MEMORY_MALLOC_FAILED);
            return;
        }
        format_set_bold(formats_.bold);
        format_set_bg_color(formats_.warning, 0xFFEB9C);
        format_set_font_color(formats_.warning, 0x9C5700);
        format_set_bold(formats_.title);
        format_set_font_size(formats_.title, 13);
    }

    ~Book()
    {
        if (book_ != nullptr) {
            // A workbook given up: closed only to free it, into the null
            // device, where it cannot fail and say so again.
            std::free(book_->filename);
            book_->filename = lxw_strdup(kNullDevice);
            workbook_close(book_);
        }
        if (!done_) {
            RemoveFile(temporary_);
        }
    }

    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    lxw_workbook* Handle() const { return book_; }
    const Formats& Styles() const { return formats_; }
    Trouble& Troubles() { return trouble_; }
    bool Tables() const { return tables_; }

    std::unique_ptr<Sheet> AddSheet(const std::string& name, std::vector<std::string> headers)
    {
        return std::make_unique<Sheet>(book_, name, formats_, std::move(headers), trouble_, tables_);
    }

    // Closes the workbook and puts it in FILE's place (or onto standard
    // output); false with `error` when anything failed on the way.
    bool Close(const std::vector<const Sheet*>& sheets, std::string& error)
    {
        int rowsError = 0;
        for (const Sheet* sheet : sheets) {
            if (sheet != nullptr && !sheet->RowsWritten(rowsError)) {
                error = "cannot write the rows' temporary file: " + ErrorText(rowsError);
                return false;
            }
        }
        if (trouble_.error != LXW_NO_ERROR) {
            error = lxw_strerror(trouble_.error);
            return false;
        }
        lxw_error result = LXW_NO_ERROR;
        int closeError = 0;
        const bool entered = InFolderOf(temporary_, [&] {
            // libxlsxwriter tells its failures on standard error too.
            WithoutStandardError([&] {
                errno = 0;
                result = workbook_close(book_);
                closeError = errno;
            });
            return true;
        }, error);
        if (!entered) {
            return false;
        }
        book_ = nullptr;
        if (result == LXW_NO_ERROR && !PartsWhole(temporary_, error)) {
            return false;
        }
        if (result != LXW_NO_ERROR) {
            error = lxw_strerror(result);
            if (closeError != 0) {
                error += ": " + ErrorText(closeError);
            }
            return false;
        }
        if (path_ == "-") {
            return CopyToStandardOutput(error);
        }
        if (!ReplaceFile(temporary_, path_, error)) {
            return false;
        }
        done_ = true;
        return true;
    }

    std::vector<std::string> Notes() const
    {
        if (trouble_.cut == 0) {
            return {};
        }
        return {std::to_string(trouble_.cut) + (trouble_.cut == 1 ? " text was" : " texts were") +
                " cut to the 32,767 characters a cell holds"};
    }

private:
    // --xlsx -: the whole workbook, once written, onto standard output; the
    // temporary file goes (the destructor removes it).
    bool CopyToStandardOutput(std::string& error)
    {
        std::ifstream in(NativePath(temporary_), std::ios::binary);
        if (!in) {
            error = "cannot read the workbook's temporary file";
            return false;
        }
        std::vector<char> block(1 << 16);
        errno = 0;
        while (in) {
            in.read(block.data(), static_cast<std::streamsize>(block.size()));
            const std::size_t got = static_cast<std::size_t>(in.gcount());
            if (got > 0 && std::fwrite(block.data(), 1, got, stdout) != got) {
                break;
            }
        }
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
            error = "write error: " + ErrorText(errno != 0 ? errno : EIO);
            return false;
        }
        if (in.bad()) {
            error = "cannot read the workbook's temporary file";
            return false;
        }
        return true;
    }

    lxw_workbook* book_;
    const std::string temporary_;
    const std::string path_;
    const bool tables_;
    bool done_ = false;
    Trouble trouble_;
    Formats formats_;
};

// Makes the workbook's temporary file at once, so that a folder that cannot
// be written is told before any file is read; FILE itself is left as it is
// until the end. Standard output: the workbook is made in the temporary
// folder first.
std::unique_ptr<Book> OpenBook(const std::string& path, bool tables, std::string& error)
{
    std::string temporary;
    std::error_code ec;
    const std::string beside =
        path == "-" ? NameOf(std::filesystem::temp_directory_path(ec) / "readquib-workbook.xlsx") : path;
    if (ec) {
        error = "no temporary folder: " + ec.message();
        return nullptr;
    }
    if (!MakeTemporaryBeside(beside, temporary, error)) {
        return nullptr;
    }
    // Without tables, rows go to temporary files as they come: memory
    // stays flat however many files there are.
    lxw_workbook_options options{};
    options.constant_memory = tables ? LXW_FALSE : LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(NarrowName(temporary).c_str(), &options);
    if (book == nullptr) {
        RemoveFile(temporary);
        error = "cannot start the workbook";
        return nullptr;
    }
    return std::make_unique<Book>(book, temporary, path, tables);
}

// The chart of each kind: y against x, one point per file that read both
// whole. A shell's tubes against its diameter; a plate-fin exchanger's
// empty weight against its surface area: the heavy designs for their
// surface stand above the others.
struct ChartPair {
    int kind;
    const char* x;
    const char* y;
};
const ChartPair kCharts[] = {{1, "geox_Shell_dia", "geox_Bundle_numtubes"},
                             {2, "geox_tot_ht_trs_SA", "altd_ExchWt_empty"}};

std::size_t IndexOf(int kind, const char* name)
{
    const std::vector<ValueColumn>& columns = ValuesOf(kind);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name == name) {
            return i;
        }
    }
    return columns.size();
}

std::string Header(const ValueColumn& column)
{
    return column.label + (column.unit.empty() ? "" : " [" + column.unit + "]");
}

double NumberOf(const ValueColumn& column, const Value& value)
{
    return column.type == READQUIB_TYPE_INTEGER ? value.integer : value.real;
}

std::string Quoted(const std::string& sheet)
{
    return "'" + sheet + "'";
}

const char* const kFileHeaders[] = {"Path", "Folder", "Status", "Problems", "Sections found"};
constexpr std::size_t kStatusColumn = 2;

// The column of a value on its kind's sheet: after the file's columns,
// each letters value followed by its flag.
std::size_t KindColumn(int kind, const char* name)
{
    std::size_t column = std::size(kFileHeaders);
    for (const ValueColumn& value : ValuesOf(kind)) {
        if (value.name == name) {
            break;
        }
        column += value.type == READQUIB_TYPE_LETTERS ? 2 : 1;
    }
    return column;
}

// What a column of a kind's sheet is, for the Columns sheet.
std::string WhatItIs(const ValueColumn& column)
{
    const char* type = column.type == READQUIB_TYPE_INTEGER ? "an integer"
                       : column.type == READQUIB_TYPE_REAL  ? "a real number"
                                                            : "letters";
    return std::string(type) + (column.unit.empty() ? "" : " in " + column.unit) + ", from the " + column.section +
           " section; empty when not read";
}

class WorkbookWriter : public Writer {
public:
    WorkbookWriter(std::unique_ptr<Book> book, WorkbookContent content) : book_(std::move(book)), content_(content)
    {
        // The Summary sheet comes first; it is written at the end.
        summary_ = workbook_add_worksheet(book_->Handle(), "Summary");
        if (summary_ == nullptr) {
            book_->Troubles().Check(LXW_ERROR_MEMORY_MALLOC_FAILED);
        }
    }

    void Write(const Record& record) override
    {
        study_.Add(record);
        if (content_ != WorkbookContent::Study) {
            // No kind sheets: the charts' numbers go to sheets of their own.
            if (record.status != READQUIB_FILE_ERROR && record.kind != 0) {
                AddPoint(record);
            }
            return;
        }
        std::string folder, below;
        SplitPath(record, folder, below);
        if (record.status == READQUIB_FILE_ERROR || record.kind == 0) {
            WriteUnreadable(record, folder, below);
            return;
        }
        Sheet& sheet = KindSheet(record.kind);
        const lxw_row_t row = sheet.NextRow();
        sheet.Text(row, 0, NameText(below), nullptr);
        sheet.Text(row, 1, NameText(folder), nullptr);
        sheet.Text(row, 2, readquib_file_status_name(record.status), nullptr);
        sheet.Text(row, 3, JoinedProblems(record), nullptr);
        sheet.Text(row, 4, SectionsFound(record), nullptr);
        std::size_t column = std::size(kFileHeaders);
        const std::vector<ValueColumn>& columns = ValuesOf(record.kind);
        for (std::size_t i = 0; i < columns.size() && i < record.values.size(); ++i) {
            const Value& value = record.values[i];
            const bool read = IsRead(value);
            if (read) {
                switch (columns[i].type) {
                case READQUIB_TYPE_INTEGER: sheet.Number(row, column, value.integer); break;
                case READQUIB_TYPE_REAL: sheet.Number(row, column, value.real); break;
                case READQUIB_TYPE_LETTERS: sheet.Text(row, column, value.letters, nullptr); break;
                default: break;
                }
            }
            ++column;
            if (columns[i].type == READQUIB_TYPE_LETTERS) {
                if (read || value.state == READQUIB_VALUE_NO_LETTER) {
                    sheet.Boolean(row, column, read && value.known);
                }
                ++column;
            }
        }
    }

    bool End(std::string& error) override
    {
        std::vector<const Sheet*> sheets;
        for (auto* sheet : {&kinds_[0], &kinds_[1], &unreadable_, &points_[0], &points_[1]}) {
            if (*sheet) {
                (*sheet)->Finish();
                sheets.push_back(sheet->get());
            }
        }
        if (content_ == WorkbookContent::Study) {
            WriteColumns();
            sheets.push_back(columns_.get());
        }
        WriteSummary();
        return book_->Close(sheets, error);
    }

    std::vector<std::string> Notes() const override { return book_->Notes(); }

private:
    static std::size_t KindIndex(int kind) { return kind == kKinds[0] ? 0 : 1; }

    Sheet& KindSheet(int kind)
    {
        std::unique_ptr<Sheet>& sheet = kinds_[KindIndex(kind)];
        if (!sheet) {
            std::vector<std::string> headers(std::begin(kFileHeaders), std::end(kFileHeaders));
            for (const ValueColumn& column : ValuesOf(kind)) {
                headers.push_back(Header(column));
                if (column.type == READQUIB_TYPE_LETTERS) {
                    headers.push_back(column.label + " known");
                }
            }
            sheet = book_->AddSheet(KindName(kind), headers);
            sheet->MarkWarnings(kStatusColumn);
        }
        return *sheet;
    }

    void WriteUnreadable(const Record& record, const std::string& folder, const std::string& below)
    {
        if (!unreadable_) {
            unreadable_ = book_->AddSheet("unreadable", {"Path", "Folder", "Kind", "Reason"});
        }
        const lxw_row_t row = unreadable_->NextRow();
        unreadable_->Text(row, 0, NameText(below), nullptr);
        unreadable_->Text(row, 1, NameText(folder), nullptr);
        if (record.kind != 0) {
            unreadable_->Text(row, 2, KindName(record.kind), nullptr);
        }
        unreadable_->Text(row, 3, JoinedProblems(record), nullptr);
    }

    // The chart's numbers of one file, on the kind's hidden sheet of points.
    void AddPoint(const Record& record)
    {
        for (const ChartPair& pair : kCharts) {
            if (pair.kind != record.kind) {
                continue;
            }
            const std::vector<ValueColumn>& columns = ValuesOf(pair.kind);
            const std::size_t x = IndexOf(pair.kind, pair.x), y = IndexOf(pair.kind, pair.y);
            if (x >= record.values.size() || y >= record.values.size() ||
                record.values[x].state != READQUIB_VALUE_READ || record.values[y].state != READQUIB_VALUE_READ) {
                return;
            }
            const double xValue = NumberOf(columns[x], record.values[x]);
            const double yValue = NumberOf(columns[y], record.values[y]);
            if (!std::isfinite(xValue) || !std::isfinite(yValue)) {
                return;
            }
            std::unique_ptr<Sheet>& sheet = points_[KindIndex(pair.kind)];
            if (!sheet) {
                sheet = book_->AddSheet(KindName(pair.kind) + " points", {"Path", Header(columns[x]), Header(columns[y])});
                sheet->SetHidden();
            }
            const lxw_row_t row = sheet->NextRow();
            sheet->Text(row, 0, NameText(record.path), nullptr);
            sheet->Number(row, 1, xValue);
            sheet->Number(row, 2, yValue);
        }
    }

    // Label, name, unit and what it is of every column of the kind sheets,
    // so that a program reading a sheet by its header row finds the names.
    void WriteColumns()
    {
        columns_ = book_->AddSheet("Columns", {"Sheet", "Column", "Header", "Name", "Unit", "What it is"});
        Sheet& sheet = *columns_;
        auto add = [&](const std::string& kind, std::size_t column, const std::string& header, const std::string& name,
                       const std::string& unit, const std::string& what) {
            const lxw_row_t row = sheet.NextRow();
            sheet.Text(row, 0, kind, nullptr);
            sheet.Text(row, 1, Sheet::ColumnLetters(column), nullptr);
            sheet.Text(row, 2, header, nullptr);
            sheet.Text(row, 3, name, nullptr);
            sheet.Text(row, 4, unit, nullptr);
            sheet.Text(row, 5, what, nullptr);
        };
        const char* const fileNames[] = {"path", "folder", "status", "problems", "sections"};
        const char* const fileWhat[] = {
            "the file's path below its folder",
            "the folder argument the file was found in, or the folder part of its name",
            "ok, warning or error", "the file's problems, joined by \"; \"",
            "the block codes of the sections found"};
        for (int kind : kKinds) {
            if (!kinds_[KindIndex(kind)]) {
                continue;
            }
            std::size_t column = 0;
            for (std::size_t i = 0; i < std::size(kFileHeaders); ++i, ++column) {
                add(KindName(kind), column, kFileHeaders[i], fileNames[i], "", fileWhat[i]);
            }
            for (const ValueColumn& value : ValuesOf(kind)) {
                add(KindName(kind), column++, Header(value), value.name, value.unit,
                    value.label + ": " + WhatItIs(value));
                if (value.type == READQUIB_TYPE_LETTERS) {
                    add(KindName(kind), column++, value.label + " known", KnownName(value.name), "",
                        "true when every code of " + value.name + " has a letter");
                }
            }
        }
        if (unreadable_) {
            const char* const headers[] = {"Path", "Folder", "Kind", "Reason"};
            const char* const names[] = {"path", "folder", "kind", "problems"};
            const char* const what[] = {"the file's path below its folder", "as on the kind sheets",
                                        "nold or pirk when the kind was told", "why the file could not be read"};
            for (std::size_t c = 0; c < 4; ++c) {
                add("unreadable", c, headers[c], names[c], "", what[c]);
            }
        }
        sheet.Finish();
    }

    // The Summary sheet: the study's files, a chart per kind, then the
    // figures of summary per kind and value.
    void WriteSummary()
    {
        if (summary_ == nullptr) {
            return;
        }
        Trouble& trouble = book_->Troubles();
        const Formats& formats = book_->Styles();
        const std::size_t(&files)[kStatuses] = study_.Files();
        const std::size_t total = files[0] + files[1] + files[2];
        lxw_row_t row = 0;
        auto text = [&](lxw_row_t r, lxw_col_t c, const std::string& t, lxw_format* f) {
            trouble.Check(worksheet_write_string(summary_, r, c, CellText(t).c_str(), f));
        };
        auto number = [&](lxw_row_t r, lxw_col_t c, double n) {
            if (n - n != 0.0) {
                text(r, c, FormatReal(n), nullptr);
            } else {
                trouble.Check(worksheet_write_number(summary_, r, c, n, nullptr));
            }
        };
        text(row++, 0,
             std::to_string(total) + (total == 1 ? " file: " : " files: ") + StatusCounts(files), formats.title);
        // The charts, side by side.
        double offset = 0;
        bool charted = false;
        for (const ChartPair& pair : kCharts) {
            // The study's workbook draws from the kind's sheet, summary's
            // from its sheet of points.
            const bool fromKind = content_ == WorkbookContent::Study;
            const std::unique_ptr<Sheet>& points = fromKind ? kinds_[KindIndex(pair.kind)] : points_[KindIndex(pair.kind)];
            if (!study_.Has(pair.kind)) {
                continue;
            }
            const std::vector<ValueColumn>& columns = ValuesOf(pair.kind);
            const ValueColumn& x = columns[IndexOf(pair.kind, pair.x)];
            const ValueColumn& y = columns[IndexOf(pair.kind, pair.y)];
            const std::string xColumn = fromKind ? Sheet::ColumnLetters(KindColumn(pair.kind, pair.x)) : "B";
            const std::string yColumn = fromKind ? Sheet::ColumnLetters(KindColumn(pair.kind, pair.y)) : "C";
            if (!points) {
                text(row++, 0,
                     std::string(KindDescription(pair.kind)) + " (" + KindName(pair.kind) + "): no chart, no file read " +
                         x.label + " and " + y.label + " whole",
                     nullptr);
                continue;
            }
            lxw_chart* chart = workbook_add_chart(book_->Handle(), LXW_CHART_SCATTER);
            if (chart == nullptr) {
                trouble.Check(LXW_ERROR_MEMORY_MALLOC_FAILED);
                return;
            }
            for (const auto& [name, last] : points->Pieces()) {
                const std::string range = "=" + Quoted(name) + "!$";
                const std::string rows = "$2:$";
                lxw_chart_series* series = chart_add_series(
                    chart, (range + xColumn + rows + xColumn + "$" + std::to_string(last + 1)).c_str(),
                    (range + yColumn + rows + yColumn + "$" + std::to_string(last + 1)).c_str());
                if (series == nullptr) {
                    trouble.Check(LXW_ERROR_MEMORY_MALLOC_FAILED);
                    return;
                }
                chart_series_set_marker_type(series, LXW_CHART_MARKER_CIRCLE);
                chart_series_set_marker_size(series, 4);
            }
            const std::string title = std::string(KindDescription(pair.kind)) + " (" + KindName(pair.kind) + ")";
            chart_title_set_name(chart, title.c_str());
            chart_axis_set_name(chart->x_axis, Header(x).c_str());
            chart_axis_set_name(chart->y_axis, Header(y).c_str());
            chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
            lxw_chart_options options{};
            options.x_offset = static_cast<int32_t>(offset);
            options.y_offset = 4;
            trouble.Check(worksheet_insert_chart_opt(summary_, 1, 0, chart, &options));
            offset += 500;
            charted = true;
        }
        row = charted ? 17 : row + 1;
        const char* const headers[] = {"Value", "Name", "Unit", "Files", "Min", "Max", "Mean",
                                       "Median", "Min in", "Max in", "Letters", "Left out"};
        for (int kind : kKinds) {
            if (!study_.Has(kind)) {
                continue;
            }
            const KindSummary& summary = study_.Of(kind);
            const std::size_t kindFiles = summary.files[0] + summary.files[1] + summary.files[2];
            text(row++, 0,
                 std::string(KindDescription(kind)) + " (" + KindName(kind) + "): " + std::to_string(kindFiles) +
                     (kindFiles == 1 ? " file, " : " files, ") + StatusCounts(summary.files),
                 formats.bold);
            for (lxw_col_t c = 0; c < std::size(headers); ++c) {
                text(row, c, headers[c], formats.bold);
            }
            ++row;
            for (const Figures& f : study_.FiguresOf(kind)) {
                const Statistic& s = *f.statistic;
                text(row, 0, f.column->label, nullptr);
                text(row, 1, f.column->name, nullptr);
                if (!f.column->unit.empty()) {
                    text(row, 2, f.column->unit, nullptr);
                }
                number(row, 3, static_cast<double>(s.count));
                if (f.numeric) {
                    number(row, 4, s.min);
                    number(row, 5, s.max);
                    number(row, 6, f.mean);
                    number(row, 7, f.median);
                    text(row, 8, NameText(s.minPath), nullptr);
                    text(row, 9, NameText(s.maxPath), nullptr);
                }
                if (f.column->type == READQUIB_TYPE_LETTERS && !s.letters.empty()) {
                    text(row, 10, LettersText(s), nullptr);
                }
                const std::string leftOut = LeftOutText(s);
                if (!leftOut.empty()) {
                    text(row, 11, leftOut, nullptr);
                }
                ++row;
            }
            ++row;
        }
        if (study_.UntoldErrors() > 0) {
            const std::size_t untold = study_.UntoldErrors();
            text(row++, 0, "no kind told: " + std::to_string(untold) + (untold == 1 ? " file" : " files") +
                               ", status error", nullptr);
            ++row;
        }
        // The text summary's last block; the full workbook has the rows themselves.
        if (content_ == WorkbookContent::Summary && !study_.TroubledFiles().empty()) {
            text(row++, 0, "Files with warnings or errors", formats.bold);
            for (const Study::Troubled& t : study_.TroubledFiles()) {
                std::string problems;
                for (const std::string& p : t.problems) {
                    problems += (problems.empty() ? "" : "; ") + p;
                }
                text(row, 0, NameText(t.path), nullptr);
                text(row, 1, readquib_file_status_name(t.status), nullptr);
                text(row, 2, problems, nullptr);
                ++row;
            }
        }
        const double widths[] = {32, 30, 6, 7, 12, 12, 12, 12, 30, 30, 14, 24};
        for (lxw_col_t c = 0; c < std::size(widths); ++c) {
            trouble.Check(worksheet_set_column(summary_, c, c, widths[c], nullptr));
        }
        Sheet::PrintSetup(summary_, false);
        worksheet_activate(summary_);
    }

    std::unique_ptr<Book> book_;
    WorkbookContent content_;
    Study study_;
    lxw_worksheet* summary_ = nullptr;
    std::unique_ptr<Sheet> kinds_[2];
    std::unique_ptr<Sheet> points_[2];
    std::unique_ptr<Sheet> unreadable_;
    std::unique_ptr<Sheet> columns_;
};

}  // namespace

bool WorkbookSupported()
{
    return true;
}

std::unique_ptr<Writer> MakeWorkbookWriter(const std::string& path, WorkbookContent content, std::size_t files,
                                           std::string& error)
{
    std::unique_ptr<Book> book = OpenBook(path, files <= kTableFiles, error);
    if (!book) {
        return nullptr;
    }
    return std::make_unique<WorkbookWriter>(std::move(book), content);
}

bool WriteSheets(const std::string& path, const std::vector<SheetRows>& given, std::string& error)
{
    std::unique_ptr<Book> book = OpenBook(path, true, error);
    if (!book) {
        return false;
    }
    std::vector<std::unique_ptr<Sheet>> sheets;
    std::vector<const Sheet*> written;
    for (const SheetRows& rows : given) {
        sheets.push_back(book->AddSheet(rows.name, rows.headers));
        Sheet& sheet = *sheets.back();
        for (const std::vector<Cell>& cells : rows.rows) {
            const lxw_row_t row = sheet.NextRow();
            for (std::size_t c = 0; c < cells.size(); ++c) {
                sheet.Put(row, c, cells[c]);
            }
        }
        sheet.Finish();
        written.push_back(&sheet);
    }
    if (!book->Close(written, error)) {
        return false;
    }
    for (const std::string& note : book->Notes()) {
        error = note;
        return false;
    }
    return true;
}

}  // namespace readquib_tool

#else

namespace readquib_tool {

bool WorkbookSupported()
{
    return false;
}

std::unique_ptr<Writer> MakeWorkbookWriter(const std::string&, WorkbookContent, std::size_t, std::string& error)
{
    error = "this readquib was built without libxlsxwriter";
    return nullptr;
}

bool WriteSheets(const std::string&, const std::vector<SheetRows>&, std::string& error)
{
    error = "this readquib was built without libxlsxwriter";
    return false;
}

}  // namespace readquib_tool

#endif
