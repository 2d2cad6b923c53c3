/*
 * Gathers the figures of a whole study and writes them once, at the end, as a table, CSV or JSON.
 * Records go one by one into a Study, which counts files by status, keeps those with warnings or
 * errors, and collects the values of each kind column by column. When the writer is ended, the
 * mean and median of each column are worked out from the collected numbers and the chosen format
 * is built as one text, then put out in one piece. All numbers are held until then, since the
 * median needs them together, so memory grows with the number of files.
 */
#include "Summary.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <ReadQUIBUtilC.h>

#include "Catalogue.h"
#include "Text.h"

namespace readquib_tool {

namespace {

// The midpoint of two numbers, correctly rounded, without overflow: halves
// are exact but below the smallest normal numbers, where the sum is exact.
double Midpoint(double a, double b)
{
    // From kLow up, a half is still a normal number and so exact. Up to kHigh, two numbers cannot
    // add up to more than DBL_MAX. For 1e308 and 1.5e308 the sum would overflow, while the halves
    // 5e307 and 7.5e307 give 1.25e308.
    constexpr double kLow = 2.0 * DBL_MIN;
    constexpr double kHigh = DBL_MAX / 2.0;
    const double absA = std::fabs(a), absB = std::fabs(b);
    if (absA <= kHigh && absB <= kHigh) {
        return (a + b) / 2.0;
    }
    // The other number is above kHigh here, so this tiny one cannot change the result beyond its
    // rounding; it is added whole because halving it could be inexact.
    if (absA < kLow) {
        return a + b / 2.0;
    }
    if (absB < kLow) {
        return a / 2.0 + b;
    }
    return a / 2.0 + b / 2.0;
}

}  // namespace

// `count` takes in NaNs, while `numbers`, min and max do not. A NaN compares false with everything
// and would break both the extremes and the ordering in Median.
void Statistic::Add(double number, const std::string& path)
{
    ++count;
    if (std::isnan(number)) {
        ++nans;
        return;
    }
    // The first number is taken whatever min held before. The strict comparison keeps the earliest
    // file on a tie: 3 from a and then 3 from b leaves minPath at a.
    if (numbers.empty() || number < min) {
        min = number;
        minPath = path;
    }
    if (numbers.empty() || number > max) {
        max = number;
        maxPath = path;
    }
    // Stored last, because the tests above use empty() to recognise the first number.
    numbers.push_back(number);
}

// Neumaier's compensated sum in the order of the files, scaled by a power
// of two where the sum could leave the range of doubles; numbers all
// alike are their own mean.
double Statistic::Mean() const
{
    // Needs at least one number, which FiguresOf checks before calling. This also settles a single
    // number, and infinities all of one sign, which the sum below would turn into NaN.
    if (min == max) {
        return min;
    }
    if (std::isinf(min) || std::isinf(max)) {
        // inf and -inf have no mean; one of them is the mean.
        return std::isinf(min) && std::isinf(max) ? std::numeric_limits<double>::quiet_NaN()
                                                  : std::isinf(min) ? min : max;
    }
    const double n = static_cast<double>(numbers.size());
    // The power of two is larger than n, so the scaled sum stays in range. With three numbers of
    // up to 1e308, DBL_MAX / 3 is about 6e307, so scale is 1 + 1 = 2: each number is divided by 4
    // and the sum is at most 3/4 of the largest.
    const int scale = std::max(std::fabs(min), std::fabs(max)) > DBL_MAX / n ? std::ilogb(n) + 1 : 0;
    double sum = 0.0, compensation = 0.0;
    for (double number : numbers) {
        const double x = std::ldexp(number, -scale);
        const double total = sum + x;
        // Collects what rounding cut from the smaller of the two addends. For 1, 1e100, 1, -1e100
        // the plain sum ends at 0, but the compensation holds 2, so the mean is 0.5. The order of
        // these operations matters: a compiler allowed to regroup floating-point arithmetic would
        // cancel the correction to nothing.
        compensation += std::fabs(sum) >= std::fabs(x) ? (sum - total) + x : (x - total) + sum;
        sum = total;
    }
    // The sum as a pair hi + lo, divided with the exact remainder of hi
    // (a fused multiply-add), so that the quotient rounds once.
    const double hi = sum + compensation;
    // hi - sum is the part of the compensation that found its way into hi; lo is the rest.
    const double lo = compensation - (hi - sum);
    const double quotient = hi / n;
    const double remainder = std::fma(-quotient, n, hi);
    // Undoes the scaling of the numbers.
    return std::ldexp(quotient + (remainder + lo) / n, scale);
}

// The middle number, or the midpoint of the two middle ones.
double Statistic::Median()
{
    // Reorders `numbers`, so Mean, which sums in the order of the files, has to be called first.
    // There must be at least one number, or `middle` would point at nothing.
    const std::size_t n = numbers.size();
    const auto middle = numbers.begin() + static_cast<std::ptrdiff_t>(n / 2);
    // A total order, -0 before 0, so that which zero stands in the middle
    // is the numbers' own choice, not the selection algorithm's.
    const auto before = [](double a, double b) { return a < b || (a == b && std::signbit(a) && !std::signbit(b)); };
    // Puts the number of rank n / 2 in its place with none greater before it, without sorting the
    // rest. For 4, 1, 3, 2 that is 3, the upper middle; the greatest of the two before it is 2,
    // and the median is 2.5.
    std::nth_element(numbers.begin(), middle, numbers.end(), before);
    const double upper = *middle;
    if (n % 2 == 1) {
        return upper;
    }
    const double lower = *std::max_element(numbers.begin(), middle, before);
    if (lower == upper) {
        return upper;  // two infinities of one sign too
    }
    if (std::isinf(lower) && std::isinf(upper)) {
        // -inf and inf have no midpoint: the NaN of every platform, not
        // the processor's own sum of the two.
        return std::numeric_limits<double>::quiet_NaN();
    }
    return Midpoint(lower, upper);
}

// Takes each record as it comes, without looking at `skipped`: a skipped record handed in here is
// counted like the others.
void Study::Add(const Record& record)
{
    // A status outside the known range counts as an error, which also keeps it from indexing past
    // the arrays.
    const int status = record.status >= 0 && record.status < kStatuses ? record.status : READQUIB_FILE_ERROR;
    ++files_[status];
    if (status != READQUIB_FILE_OK) {
        troubled_.push_back({record.path, record.kind, status, record.problems});
    }
    // Without a kind there are no columns to fill. The file has already been counted and listed
    // above, and UntoldErrors finds it again by subtraction.
    if (record.kind == 0) {
        return;
    }
    KindSummary& kind = kinds_[record.kind];
    ++kind.files[status];
    const std::vector<ValueColumn>& columns = ValuesOf(record.kind);
    kind.values.resize(columns.size());
    const Value none;  // READQUIB_VALUE_NO_ROW: a file of the kind whose values were not had
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // A record with fewer values than its kind has columns still counts in each column, as a
        // value left out.
        const Value& value = i < record.values.size() ? record.values[i] : none;
        Statistic& statistic = kind.values[i];
        // Only a value read as the file wrote it counts: a token not read
        // whole (a blank read as 0) is no figure of the study.
        if (value.state != READQUIB_VALUE_READ) {
            ++statistic.leftOut[value.state];
            continue;
        }
        switch (columns[i].type) {
        // The int becomes a double so that one Statistic serves both types; a 32-bit int fits
        // exactly.
        case READQUIB_TYPE_INTEGER: statistic.Add(value.integer, record.path); break;
        case READQUIB_TYPE_REAL: statistic.Add(value.real, record.path); break;
        default:
            ++statistic.count;
            ++statistic.letters[value.letters];
            break;
        }
    }
}

// The figures point into the study's own statistics, so they are to be used before the study is
// changed or destroyed. Asking for a kind that has no files would create an entry for it, which is
// why the writers ask Has first.
std::vector<Figures> Study::FiguresOf(int kind)
{
    std::vector<Figures> figures;
    KindSummary& summary = kinds_[kind];
    const std::vector<ValueColumn>& columns = ValuesOf(kind);
    summary.values.resize(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Statistic& statistic = summary.values[i];
        // Not numeric for letters, and also for a number column whose values were all NaN or left
        // out. Mean and median are then not computed, and the writers leave those cells empty or
        // null.
        Figures f{&columns[i], &statistic, columns[i].type != READQUIB_TYPE_LETTERS && !statistic.numbers.empty()};
        if (f.numeric) {
            f.mean = statistic.Mean();
            f.median = statistic.Median();
        }
        figures.push_back(f);
    }
    return figures;
}

// An error of a told kind is counted both in files_ and under its kind, so the difference cannot
// go below zero. With 5 errors in all, 2 under one kind and 1 under the other, 2 files told no
// kind.
std::size_t Study::UntoldErrors() const
{
    std::size_t errors = 0;
    for (const auto& entry : kinds_) {
        errors += entry.second.files[READQUIB_FILE_ERROR];
    }
    return files_[READQUIB_FILE_ERROR] - errors;
}

// Each text with the number of files that had it, such as "A 3, B 1".
std::string LettersText(const Statistic& statistic)
{
    std::string text;
    for (const auto& entry : statistic.letters) {
        text += (text.empty() ? "" : ", ") + entry.first + " " + std::to_string(entry.second);
    }
    return text;
}

// Empty when nothing was left out, which WriteTable uses to drop the remark. NaNs come first and
// are also part of `count`; the values counted by state are not.
std::string LeftOutText(const Statistic& statistic)
{
    std::string text = statistic.nans > 0 ? std::to_string(statistic.nans) + (statistic.nans == 1 ? " NaN" : " NaNs")
                                          : "";
    for (const auto& [state, files] : statistic.leftOut) {
        text += (text.empty() ? "" : ", ") + std::to_string(files) + " " + readquib_value_state_name(state);
    }
    return text;
}

// Zero takes the plural: "3 ok, 1 warning, 0 errors".
std::string StatusCounts(const std::size_t (&files)[kStatuses])
{
    return std::to_string(files[READQUIB_FILE_OK]) + " ok, " + std::to_string(files[READQUIB_FILE_WARNING]) +
           (files[READQUIB_FILE_WARNING] == 1 ? " warning, " : " warnings, ") +
           std::to_string(files[READQUIB_FILE_ERROR]) + (files[READQUIB_FILE_ERROR] == 1 ? " error" : " errors");
}

namespace {

// Holds `out` by reference, so the output has to outlive the writer. Write puts nothing out; all
// text comes from End.
class SummaryWriter : public Writer {
public:
    SummaryWriter(Format format, Output& out) : format_(format), out_(out) {}

    void Write(const Record& record) override { study_.Add(record); }

    bool End(std::string&) override
    {
        switch (format_) {
        case Format::Csv: WriteCsv(); break;
        case Format::Json: WriteJson(); break;
        default: WriteTable(); break;
        }
        return true;
    }

private:
    // min and max: integers as integers.
    static std::string Number(const Figures& f, double value)
    {
        // The value was an int before Statistic made it a double, so the cast back loses nothing
        // and the text has no decimal point.
        if (f.column->type == READQUIB_TYPE_INTEGER) {
            return std::to_string(static_cast<long long>(value));
        }
        return FormatReal(value);
    }

    // As Number, but reals go through JsonReal, since JSON has no way to write NaN or infinity as
    // a number.
    static std::string JsonNumber(const Figures& f, double value)
    {
        if (f.column->type == READQUIB_TYPE_INTEGER) {
            return std::to_string(static_cast<long long>(value));
        }
        return JsonReal(value);
    }

    // The states a value is left out for, in the order of their numbers.
    static std::vector<int> LeftOutStates()
    {
        std::vector<int> states;
        // Counts up until the library has no name for a number, so it relies on the states being
        // numbered without a gap.
        for (int state = READQUIB_VALUE_READ + 1; readquib_value_state_name(state) != nullptr; ++state) {
            states.push_back(state);
        }
        return states;
    }

    static std::string Plural(std::size_t count, const char* one, const char* many)
    {
        return std::to_string(count) + " " + (count == 1 ? one : many);
    }

    void WriteTable()
    {
        std::string text;
        for (int kind : kKinds) {
            if (!study_.Has(kind)) {
                continue;
            }
            const KindSummary& summary = study_.Of(kind);
            std::size_t total = 0;
            for (std::size_t n : summary.files) {
                total += n;
            }
            text += std::string(KindDescription(kind)) + " (" + KindName(kind) + "): " +
                    Plural(total, "file", "files") + ", " + StatusCounts(summary.files) + "\n";
            std::vector<std::vector<std::string>> rows = {
                {"Value", "Files", "Min", "Max", "Mean", "Median", "Unit", "Min in", "Max in"}};
            for (const Figures& f : study_.FiguresOf(kind)) {
                const Statistic& s = *f.statistic;
                // Letters put their counts under "Min" and end there. A numeric row adds seven
                // cells and so fills the nine headed columns.
                std::vector<std::string> row = {f.column->label, std::to_string(s.count)};
                if (f.column->type == READQUIB_TYPE_LETTERS) {
                    row.push_back(LettersText(s));
                } else if (f.numeric) {
                    row.insert(row.end(), {Number(f, s.min), Number(f, s.max), Short(f.mean), Short(f.median),
                                           f.column->unit, TerminalText(s.minPath), TerminalText(s.maxPath)});
                }
                const std::string leftOut = LeftOutText(s);
                if (!leftOut.empty()) {
                    // Pads a shorter row to nine cells, so that the remark stands in the tenth
                    // column, which has no heading, for each type of value.
                    row.resize(9);
                    row.push_back("(left out: " + leftOut + ")");
                }
                rows.push_back(row);
            }
            text += Aligned(rows);
            text += "\n";
        }
        const std::size_t untold = study_.UntoldErrors();
        if (untold > 0) {
            text += "no kind told: " + Plural(untold, "file", "files") + ", status error\n\n";
        }
        if (!study_.TroubledFiles().empty()) {
            text += "Files with warnings or errors:\n";
            for (const Study::Troubled& t : study_.TroubledFiles()) {
                std::string problems;
                for (const std::string& p : t.problems) {
                    problems += (problems.empty() ? "" : "; ") + p;
                }
                text += "  " + TerminalText(t.path) + ": " + readquib_file_status_name(t.status) + ": " +
                        TerminalText(problems) + "\n";
            }
        }
        out_.Put(text);
    }

    // For people: six significant digits.
    static std::string Short(double value)
    {
        // printf's own text for NaN and infinity differs between platforms, so these go through
        // FormatReal. A finite 1234567 comes out as 1.23457e+06.
        if (!std::isfinite(value)) {
            return FormatReal(value);
        }
        char text[64];
        std::snprintf(text, sizeof text, "%.6g", value);
        return text;
    }

    // Rows may differ in length. The first pass finds the widest cell of each column, so the
    // padding in the second cannot go below zero: "12" in a column 5 wide gets 5 - 2 + 1 = 4
    // blanks, and one more comes before the next cell.
    static std::string Aligned(const std::vector<std::vector<std::string>>& rows)
    {
        std::vector<std::size_t> widths;
        for (const auto& row : rows) {
            widths.resize(std::max(widths.size(), row.size()), 0);
            for (std::size_t c = 0; c < row.size(); ++c) {
                widths[c] = std::max(widths[c], row[c].size());
            }
        }
        std::string text;
        for (const auto& row : rows) {
            std::string line = " ";
            for (std::size_t c = 0; c < row.size(); ++c) {
                line += " " + row[c];
                if (c + 1 < row.size()) {
                    line += std::string(widths[c] - row[c].size() + 1, ' ');
                }
            }
            // Removes the blanks left where the last cells of a row are empty.
            while (!line.empty() && line.back() == ' ') {
                line.pop_back();
            }
            text += line + "\n";
        }
        return text;
    }

    void WriteCsv()
    {
        // Then the files left out: NaNs, and per state a value was not read in.
        std::string text = "kind,name,label,unit,count,min,max,mean,median,min_path,max_path,nan_count";
        // Every state gets a column, whether or not it occurs, so the header does not depend on
        // the data. The rows below go through the same list and stay in step with it.
        const std::vector<int> states = LeftOutStates();
        for (int state : states) {
            std::string name = readquib_value_state_name(state);
            std::replace(name.begin(), name.end(), ' ', '_');
            text += ",left_out_" + name;
        }
        text += '\n';
        for (int kind : kKinds) {
            if (!study_.Has(kind)) {
                continue;
            }
            for (const Figures& f : study_.FiguresOf(kind)) {
                const Statistic& s = *f.statistic;
                std::vector<std::string> fields = {KindName(kind), f.column->name, f.column->label, f.column->unit,
                                                   std::to_string(s.count)};
                if (f.numeric) {
                    fields.insert(fields.end(), {Number(f, s.min), Number(f, s.max), FormatReal(f.mean),
                                                 FormatReal(f.median), CsvName(s.minPath),
                                                 CsvName(s.maxPath)});
                } else {
                    // Eleven fields come before nan_count; the six from min to max_path stay
                    // empty.
                    fields.resize(11);
                }
                fields.push_back(std::to_string(s.nans));
                for (int state : states) {
                    // A state that did not occur has no entry and is written as 0.
                    const auto it = s.leftOut.find(state);
                    fields.push_back(std::to_string(it != s.leftOut.end() ? it->second : 0));
                }
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    if (i > 0) {
                        text += ',';
                    }
                    AppendCsvField(text, fields[i]);
                }
                text += '\n';
            }
        }
        out_.Put(text);
    }

    static std::string JsonCounts(const std::size_t (&files)[kStatuses])
    {
        return "{\"ok\": " + std::to_string(files[READQUIB_FILE_OK]) +
               ", \"warning\": " + std::to_string(files[READQUIB_FILE_WARNING]) +
               ", \"error\": " + std::to_string(files[READQUIB_FILE_ERROR]) + "}";
    }

    // The files left out per state a value was not read in, when any.
    static std::string JsonLeftOut(const Statistic& statistic)
    {
        // The text starts with its own comma, as it follows other members of an object; with
        // nothing left out, the member is missing altogether.
        if (statistic.leftOut.empty()) {
            return "";
        }
        std::string text = ", \"left_out\": {";
        for (const auto& [state, files] : statistic.leftOut) {
            // Only before the first entry does the text end in a brace; after that it ends in a
            // digit.
            text += (text.back() == '{' ? "" : ", ") + JsonString(readquib_value_state_name(state)) + ": " +
                    std::to_string(files);
        }
        return text + "}";
    }

    void WriteJson()
    {
        // The commas and line ends are laid by hand: each loop writes its separator before an
        // element, and the first-flags also tell afterwards whether the object stayed empty. Kind
        // names go between quotes as they are, so they must need no escaping.
        std::string text = "{\n  \"files\": " + JsonCounts(study_.Files()) + ",\n  \"kinds\": {";
        bool firstKind = true;
        for (int kind : kKinds) {
            if (!study_.Has(kind)) {
                continue;
            }
            text += firstKind ? "\n" : ",\n";
            firstKind = false;
            text += "    \"" + KindName(kind) + "\": {\n      \"files\": " + JsonCounts(study_.Of(kind).files) +
                    ",\n      \"values\": {";
            bool firstValue = true;
            for (const Figures& f : study_.FiguresOf(kind)) {
                const Statistic& s = *f.statistic;
                text += firstValue ? "\n        " : ",\n        ";
                firstValue = false;
                text += JsonString(f.column->name) + ": {";
                if (!f.column->unit.empty()) {
                    text += "\"unit\": " + JsonString(f.column->unit) + ", ";
                }
                text += "\"count\": " + std::to_string(s.count);
                if (f.column->type == READQUIB_TYPE_LETTERS) {
                    text += ", \"letters\": {";
                    bool first = true;
                    for (const auto& entry : s.letters) {
                        text += (first ? "" : ", ") + JsonString(entry.first) + ": " + std::to_string(entry.second);
                        first = false;
                    }
                    text += "}" + JsonLeftOut(s) + "}";
                    // Letters have no extremes and no NaN count, so their object is already closed
                    // here.
                    continue;
                }
                if (f.numeric) {
                    text += ", \"min\": " + JsonNumber(f, s.min) + ", \"max\": " + JsonNumber(f, s.max) +
                            ", \"mean\": " + JsonReal(f.mean) + ", \"median\": " + JsonReal(f.median) +
                            ", \"min_path\": " + JsonName(s.minPath) + ", \"max_path\": " + JsonName(s.maxPath);
                } else {
                    // The keys stay, with null, so that number columns have the same members with
                    // or without numbers.
                    text += ", \"min\": null, \"max\": null, \"mean\": null, \"median\": null, \"min_path\": null, "
                            "\"max_path\": null";
                }
                // Written only when there are NaNs, unlike the CSV column, which is there with 0.
                if (s.nans > 0) {
                    text += ", \"nan_count\": " + std::to_string(s.nans);
                }
                text += JsonLeftOut(s) + "}";
            }
            // Without any values the braces close on the same line, as "{}".
            text += firstValue ? "}\n    }" : "\n      }\n    }";
        }
        text += firstKind ? "},\n  \"problems\": [" : "\n  },\n  \"problems\": [";
        for (std::size_t i = 0; i < study_.TroubledFiles().size(); ++i) {
            const Study::Troubled& t = study_.TroubledFiles()[i];
            text += i > 0 ? ",\n    " : "\n    ";
            // A file whose kind was not told is listed with null for its kind.
            text += "{\"path\": " + JsonName(t.path) + ", \"kind\": " +
                    (t.kind != 0 ? "\"" + KindName(t.kind) + "\"" : std::string("null")) + ", \"status\": \"" +
                    readquib_file_status_name(t.status) + "\", \"problems\": [";
            for (std::size_t k = 0; k < t.problems.size(); ++k) {
                text += (k > 0 ? ", " : "") + JsonString(t.problems[k]);
            }
            text += "]}";
        }
        text += study_.TroubledFiles().empty() ? "]\n}\n" : "\n  ]\n}\n";
        out_.Put(text);
    }

    Format format_;
    Output& out_;
    Study study_;
};

}  // namespace

// The writer keeps a reference to `out`, which must stay alive until End has run.
std::unique_ptr<Writer> MakeSummaryWriter(Format format, Output& out)
{
    return std::make_unique<SummaryWriter>(format, out);
}

}  // namespace readquib_tool
