#include "Workbook.h"

#if defined(READQUIB_HAVE_XLSXWRITER)

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

// Text as a cell holds it: valid UTF-8 without the control characters
// that XML forbids.
std::string CellText(const std::string& text)
{
    std::string out = ValidUtf8(text);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            c = '?';
        }
    }
    return out;
}

// Characters shown, for the column widths: UTF-8 lead bytes.
double Shown(const std::string& text)
{
    std::size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return static_cast<double>(count);
}

class Sheet {
public:
    Sheet(lxw_workbook* book, const char* name, lxw_format* bold,
          const std::vector<std::string>& labels, const std::vector<std::string>& names)
        : sheet_(workbook_add_worksheet(book, name)), widths_(labels.size(), kNarrowest)
    {
        // Row by row: the workbook keeps no row once the next has begun.
        for (std::size_t c = 0; c < labels.size(); ++c) {
            Text(0, c, labels[c], bold);
        }
        for (std::size_t c = 0; c < names.size(); ++c) {
            Text(1, c, names[c], nullptr);
        }
        worksheet_freeze_panes(sheet_, kHeaderRows, 1);
    }

    lxw_row_t NextRow() { return next_++; }

    void Text(lxw_row_t row, std::size_t column, const std::string& text, lxw_format* format)
    {
        const std::string cell = CellText(text);
        worksheet_write_string(sheet_, row, Column(column), cell.c_str(), format);
        Fit(column, Shown(cell));
    }

    void Number(lxw_row_t row, std::size_t column, double value)
    {
        worksheet_write_number(sheet_, row, Column(column), value, nullptr);
        Fit(column, Shown(FormatReal(value)));
    }

    void Boolean(lxw_row_t row, std::size_t column, bool value)
    {
        worksheet_write_boolean(sheet_, row, Column(column), value ? 1 : 0, nullptr);
        Fit(column, 5);
    }

    void SetWidths()
    {
        for (std::size_t c = 0; c < widths_.size(); ++c) {
            worksheet_set_column(sheet_, Column(c), Column(c), std::min(widths_[c] + 2, kWidest), nullptr);
        }
    }

private:
    static lxw_col_t Column(std::size_t column) { return static_cast<lxw_col_t>(column); }
    void Fit(std::size_t column, double width) { widths_[column] = std::max(widths_[column], width); }

    lxw_worksheet* sheet_;
    std::vector<double> widths_;
    lxw_row_t next_ = kHeaderRows;
};

const char* const kFileLabels[] = {"Path", "Status", "Problems", "Sections found"};
const char* const kFileNames[] = {"path", "status", "problems", "sections"};

class WorkbookWriter : public Writer {
public:
    explicit WorkbookWriter(lxw_workbook* book) : book_(book)
    {
        bold_ = workbook_add_format(book_);
        format_set_bold(bold_);
    }

    ~WorkbookWriter() override
    {
        if (book_ != nullptr) {
            workbook_close(book_);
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
        sheet.Text(row, 0, record.path, nullptr);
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
        const lxw_error result = workbook_close(book_);
        book_ = nullptr;
        if (result != LXW_NO_ERROR) {
            error = lxw_strerror(result);
            return false;
        }
        return true;
    }

private:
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
            sheet = std::make_unique<Sheet>(book_, KindName(kind).c_str(), bold_, labels, names);
        }
        return *sheet;
    }

    void WriteUnreadable(const Record& record)
    {
        if (!unreadable_) {
            unreadable_ = std::make_unique<Sheet>(book_, "unreadable", bold_,
                                                  std::vector<std::string>{"Path", "Kind", "Reason"},
                                                  std::vector<std::string>{"path", "kind", "problems"});
        }
        const lxw_row_t row = unreadable_->NextRow();
        unreadable_->Text(row, 0, record.path, nullptr);
        if (record.kind != 0) {
            unreadable_->Text(row, 1, KindName(record.kind), nullptr);
        }
        unreadable_->Text(row, 2, JoinedProblems(record), nullptr);
    }

    lxw_workbook* book_;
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
    // Tried at once, so that a name that cannot be written is told before
    // any file is read.
    std::FILE* probe = OpenFile(path, true);
    if (probe == nullptr) {
        error = ErrorText(errno);
        return nullptr;
    }
    std::fclose(probe);
    // Rows go to temporary files as they come: memory stays flat however
    // many files there are.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
    if (book == nullptr) {
        error = "cannot start the workbook";
        return nullptr;
    }
    return std::make_unique<WorkbookWriter>(book);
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
