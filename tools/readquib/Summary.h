// readquib summary: a study as a whole. Per kind, the files by status; per
// value, how many files read it, its minimum, maximum, mean and median, and
// a file holding the minimum and one holding the maximum; then the files
// with warnings or errors and their problems. The figures are made here
// only: the text forms and the workbook's Summary sheet take them from Study.
#ifndef READQUIB_TOOL_SUMMARY_H
#define READQUIB_TOOL_SUMMARY_H

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "Formats.h"
#include "Output.h"
#include "Record.h"

namespace readquib_tool {

constexpr int kStatuses = 3;  // READQUIB_FILE_OK, _WARNING, _ERROR

// One value over the files of its kind.
struct Statistic {
    std::size_t count = 0;  // files that read it: state read
    std::vector<double> numbers;  // the numbers read, NaN left out
    std::size_t nans = 0;
    std::map<int, std::size_t> leftOut;  // files not counted, per READQUIB_VALUE_ state
    double min = 0.0, max = 0.0;
    std::string minPath, maxPath;  // the first file holding each
    std::map<std::string, std::size_t> letters;  // letters values: files per text

    void Add(double number, const std::string& path);
    // The exact mean, correctly rounded, with no overflow.
    double Mean() const;
    // The middle number, or the midpoint of the two middle ones (reorders
    // `numbers`).
    double Median();
};

struct KindSummary {
    std::size_t files[kStatuses] = {};
    std::vector<Statistic> values;
};

// The figures of one value, as every form writes them.
struct Figures {
    const ValueColumn* column;
    const Statistic* statistic;
    bool numeric;  // min, max, mean and median exist
    double mean = 0.0, median = 0.0;
};

// The records of a study, added in the order of the files.
class Study {
public:
    struct Troubled {
        std::string path;
        int kind;
        int status;
        std::vector<std::string> problems;
    };

    void Add(const Record& record);
    bool Has(int kind) const { return kinds_.count(kind) != 0; }
    const KindSummary& Of(int kind) { return kinds_[kind]; }
    // Each value of the kind, in catalogue order.
    std::vector<Figures> FiguresOf(int kind);
    const std::size_t (&Files() const)[kStatuses] { return files_; }
    // Files that could not be read and told no kind.
    std::size_t UntoldErrors() const;
    // The files with warnings or errors, in order.
    const std::vector<Troubled>& TroubledFiles() const { return troubled_; }

private:
    std::size_t files_[kStatuses] = {};
    std::map<int, KindSummary> kinds_;
    std::vector<Troubled> troubled_;
};

// Files per letters: "AES 3, AKX 1".
std::string LettersText(const Statistic& statistic);

// The files a value's figures leave out, and why: "1 NaN, 2 token not read
// whole"; "" for none.
std::string LeftOutText(const Statistic& statistic);

// "3 ok, 1 warning, 0 errors".
std::string StatusCounts(const std::size_t (&files)[kStatuses]);

// Takes the records in the order of the files and writes the summary at
// End: a table, CSV (one row per value) or JSON.
std::unique_ptr<Writer> MakeSummaryWriter(Format format, Output& out);

}  // namespace readquib_tool

#endif
