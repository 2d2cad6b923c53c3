#include "Workbook.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "Platform.h"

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

}  // namespace readquib_tool

#if defined(READQUIB_HAVE_XLSXWRITER)

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <ReadQUIBUtilC.h>
#include <xlsxwriter.h>

#include "Catalogue.h"
#include "Platform.h"
#include "Text.h"

namespace readquib_tool {

namespace {

// Rows 0 and 1 hold the labels and the names; the path column stays in view.
constexpr lxw_row_t kHeaderRows = 2;
constexpr double kNarrowest = 6.0;
constexpr double kWidest = 60.0;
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

// The sheet of one kind: when its rows run out (a sheet holds 1,048,576),
// it goes on in a next sheet "nold (2)" with the same two header rows.
class Sheet {
public:
    Sheet(lxw_workbook* book, std::string name, lxw_format* bold, std::vector<std::string> labels,
          std::vector<std::string> names, Trouble& trouble)
        : book_(book), name_(std::move(name)), bold_(bold), labels_(std::move(labels)), names_(std::move(names)),
          trouble_(trouble), widths_(labels_.size(), kNarrowest)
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

    void SetWidths()
    {
        for (lxw_worksheet* sheet : worksheets_) {
            for (std::size_t c = 0; c < widths_.size(); ++c) {
                trouble_.Check(worksheet_set_column(sheet, Column(c), Column(c), std::min(widths_[c] + 2, kWidest),
                                                    nullptr));
            }
        }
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

private:
    static lxw_col_t Column(std::size_t column) { return static_cast<lxw_col_t>(column); }
    void Fit(std::size_t column, double width) { widths_[column] = std::max(widths_[column], width); }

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
        const lxw_row_t labels = next_++;
        for (std::size_t c = 0; c < labels_.size(); ++c) {
            Text(labels, c, labels_[c], bold_);
        }
        const lxw_row_t names = next_++;
        for (std::size_t c = 0; c < names_.size(); ++c) {
            Text(names, c, names_[c], nullptr);
        }
        worksheet_freeze_panes(current_, kHeaderRows, 1);
    }

    lxw_workbook* book_;
    std::string name_;
    lxw_format* bold_;
    std::vector<std::string> labels_, names_;
    Trouble& trouble_;
    std::vector<double> widths_;
    std::vector<lxw_worksheet*> worksheets_;
    lxw_worksheet* current_ = nullptr;
    lxw_row_t next_ = 0;
};

const char* const kFileLabels[] = {"Path", "Status", "Problems", "Sections found"};
const char* const kFileNames[] = {"path", "status", "problems", "sections"};

class WorkbookWriter : public Writer {
public:
    // The workbook is written to `temporary`, beside `path`, and takes
    // `path`'s place only when it is whole.
    WorkbookWriter(lxw_workbook* book, std::string temporary, std::string path)
        : book_(book), temporary_(std::move(temporary)), path_(std::move(path))
    {
        bold_ = workbook_add_format(book_);
        if (bold_ == nullptr) {
            trouble_.Check(LXW_ERROR_MEMORY_MALLOC_FAILED);
        } else {
            format_set_bold(bold_);
        }
    }

    ~WorkbookWriter() override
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

    void Write(const Record& record) override
    {
        if (record.status == READQUIB_FILE_ERROR || record.kind == 0) {
            WriteUnreadable(record);
            return;
        }
        Sheet& sheet = KindSheet(record.kind);
        const lxw_row_t row = sheet.NextRow();
        sheet.Text(row, 0, NameText(record.path), nullptr);
        sheet.Text(row, 1, readquib_file_status_name(record.status), nullptr);
        sheet.Text(row, 2, JoinedProblems(record), nullptr);
        sheet.Text(row, 3, SectionsFound(record), nullptr);
        std::size_t column = 4;
        const std::vector<ValueColumn>& columns = ValuesOf(record.kind);
        for (std::size_t i = 0; i < columns.size() && i < record.values.size(); ++i) {
            const Value& value = record.values[i];
            const bool read = IsRead(value);
            if (read) {
                switch (columns[i].type) {
                case READQUIB_TYPE_INTEGER: sheet.Number(row, column, value.integer); break;
                case READQUIB_TYPE_REAL:
                    // A cell holds no infinity or NaN: those keep their names as text.
                    if (value.real - value.real == 0.0) {
                        sheet.Number(row, column, value.real);
                    } else {
                        sheet.Text(row, column, FormatReal(value.real), nullptr);
                    }
                    break;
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
        for (auto& sheet : sheets_) {
            if (sheet) {
                sheet->SetWidths();
            }
        }
        if (unreadable_) {
            unreadable_->SetWidths();
        }
        int rowsError = 0;
        for (Sheet* sheet : {sheets_[0].get(), sheets_[1].get(), unreadable_.get()}) {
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
            errno = 0;
            result = workbook_close(book_);
            closeError = errno;
            return true;
        }, error);
        if (!entered) {
            return false;
        }
        book_ = nullptr;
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

    std::vector<std::string> Notes() const override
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

    Sheet& KindSheet(int kind)
    {
        std::unique_ptr<Sheet>& sheet = sheets_[kind == kKinds[0] ? 0 : 1];
        if (!sheet) {
            std::vector<std::string> labels(std::begin(kFileLabels), std::end(kFileLabels));
            std::vector<std::string> names(std::begin(kFileNames), std::end(kFileNames));
            for (const ValueColumn& column : ValuesOf(kind)) {
                labels.push_back(column.label + (column.unit.empty() ? "" : " [" + column.unit + "]"));
                names.push_back(column.name);
                if (column.type == READQUIB_TYPE_LETTERS) {
                    labels.push_back(column.label + " known");
                    names.push_back(KnownName(column.name));
                }
            }
            sheet = std::make_unique<Sheet>(book_, KindName(kind), bold_, labels, names, trouble_);
        }
        return *sheet;
    }

    void WriteUnreadable(const Record& record)
    {
        if (!unreadable_) {
            unreadable_ = std::make_unique<Sheet>(book_, "unreadable", bold_,
                                                  std::vector<std::string>{"Path", "Kind", "Reason"},
                                                  std::vector<std::string>{"path", "kind", "problems"}, trouble_);
        }
        const lxw_row_t row = unreadable_->NextRow();
        unreadable_->Text(row, 0, NameText(record.path), nullptr);
        if (record.kind != 0) {
            unreadable_->Text(row, 1, KindName(record.kind), nullptr);
        }
        unreadable_->Text(row, 2, JoinedProblems(record), nullptr);
    }

    lxw_workbook* book_;
    const std::string temporary_;
    const std::string path_;
    bool done_ = false;
    Trouble trouble_;
    lxw_format* bold_ = nullptr;
    std::unique_ptr<Sheet> sheets_[2];
    std::unique_ptr<Sheet> unreadable_;
};

}  // namespace

bool WorkbookSupported()
{
    return true;
}

std::unique_ptr<Writer> MakeWorkbookWriter(const std::string& path, std::string& error)
{
    // Made at once, so that a folder that cannot be written is told before
    // any file is read; FILE itself is left as it is until the end.
    // Standard output: the workbook is made in the temporary folder first.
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
    // Rows go to temporary files as they come: memory stays flat however
    // many files there are.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(NarrowName(temporary).c_str(), &options);
    if (book == nullptr) {
        RemoveFile(temporary);
        error = "cannot start the workbook";
        return nullptr;
    }
    return std::make_unique<WorkbookWriter>(book, temporary, path);
}

}  // namespace readquib_tool

#else

namespace readquib_tool {

bool WorkbookSupported()
{
    return false;
}

std::unique_ptr<Writer> MakeWorkbookWriter(const std::string&, std::string& error)
{
    error = "this readquib was built without libxlsxwriter";
    return nullptr;
}

}  // namespace readquib_tool

#endif
