/*
 * Reads the command line from left to right into an Options and tells the caller whether to go on.
 * Parse takes a leading subcommand word, sends the later arguments to the operands, to Long or to
 * Short, and ends in Check for the rules that concern the whole line. Within the parser a status
 * of -1 means go on, while 0 or more is an exit status that stops the parse at once. Options are
 * written as they are met, so after a stop they may be half filled. An option that the current
 * form refuses ends in Misplaced, which looks up the reason in kPlaced.
 */
#include "Options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <ReadQUIBUtilC.h>

#include "Inputs.h"
#include "Platform.h"
#include "Text.h"
#include "Workbook.h"

#ifndef READQUIB_VERSION
// Must be a string literal, because --version joins it to "readquib " at compile time.
#define READQUIB_VERSION "unknown"
#endif

namespace readquib_tool {

namespace {

// This is a printf format with one %s, filled by PrintUsage; a percent sign added to the text must
// be written as %%.
const char kUsage[] =
    "Usage: readquib [OPTION]... FILE|FOLDER|-...\n"
    "       readquib summary [--csv|--json|--xlsx FILE] [OPTION]... FILE|FOLDER|-...\n"
    "       readquib compare [OPTION]... FILE_A FILE_B | FOLDER_A FOLDER_B\n"
    "Reads shell-and-tube (NOLD) and plate-fin (PIRK) INTOUT result files with the\n"
    "ReadQUIBUtil library and prints every value, with its unit, status and problems.\n"
    "\n"
    "Output (one of; by default an aligned table per file):\n"
    "      --csv              CSV: a header row with the units, then one row per file\n"
    "      --labels           with --csv: the values' labels in the header, not names\n"
    "      --json             a JSON array, one object per file\n"
    "      --jsonl            JSON Lines: one object per line, written as it goes\n"
    "      --xlsx FILE        an Excel workbook%s: a Summary sheet with a chart per\n"
    "                         kind, a sheet per kind, one for unreadable files and\n"
    "                         one naming the columns; a sheet holds 1,048,576 rows;\n"
    "                         the rest go on in a next sheet, nold (2); FILE is\n"
    "                         replaced only when the workbook is whole, and only\n"
    "                         when it is a workbook; - writes it to standard\n"
    "                         output, which must not be a terminal\n"
    "Input:\n"
    "      --kind KIND        read every file as KIND: nold or pirk; in folders, read\n"
    "                         only the files of that kind\n"
    "      --glob PATTERN     in folders, read only the files that match PATTERN (*, ?,\n"
    "                         [a-z], ** across folders; !PATTERN leaves files out);\n"
    "                         may be given more than once\n"
    "      --files-from LIST  read the files named in LIST, one per line (- for\n"
    "                         standard input): UTF-8, or UTF-16 with its byte-order\n"
    "                         mark\n"
    "  -0, --null             names in LIST end with NUL bytes (find -print0)\n"
    "  -j, --jobs N           read N files at a time (default: one per usable processor)\n"
    "Other:\n"
    "  -v, --verbose          show the library's messages and skipped files on standard\n"
    "                         error, in the order of the files\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "      --                 every later argument is a file\n"
    "Summary (readquib summary): per kind, the files by status; per value, the\n"
    "files that read it, its minimum, maximum, mean and median and a file holding\n"
    "the minimum and the maximum; then the files with warnings or errors. A table,\n"
    "or --csv (one row per value), --json, or --xlsx FILE (the Summary sheet and\n"
    "its charts); the input options as above.\n"
    "Compare (readquib compare): the values of two files of one kind side by side,\n"
    "with their difference and relative difference; --csv, --json, --kind,\n"
    "--xlsx FILE (a Changes sheet and a By value sheet), and\n"
    "      --all              every value, not only those that differ\n"
    "      --rtol R, --atol A two numbers a and b differ when |a - b| > A + R * |b|\n"
    "                         (both 0 by default: only equal numbers are the same)\n"
    "Two folders compare file by file, matched by their path below each folder;\n"
    "files on one side only are listed, and count as a difference; the table, --csv\n"
    "and --json end with a roll-up per value: pairs compared, differing, and the\n"
    "largest relative difference with its file.\n"
    "\n"
    "A FOLDER is walked recursively, in name order; its files that tell no kind by\n"
    "a DIAGNOSTICS, GEOM, CONT or GEOX marker are skipped, unless their name ends\n"
    "in .intout (in any case) or a --glob took them: those are errors. A FILE of -\n"
    "is one file's data on standard input (as any stream that cannot be read twice,\n"
    "read up to 256 MiB). Output comes in the order of the files, as UTF-8; a file\n"
    "that cannot be read gets a row with status error and its reason.\n"
    "\n"
    "Exit status: 0 if every file was read, 1 if any was not or none was selected,\n"
    "2 for a wrong command line. compare: 0 if no value differs, 1 if some do, 2\n"
    "for trouble.\n";

void PrintUsage()
{
    std::printf(kUsage, WorkbookSupported() ? "" : " (not in this build: no libxlsxwriter)");
}

// The exit status of --help and --version: 0 only when the text went out.
int Written()
{
    // Cleared so that an old errno is not given as the reason. If an earlier write set the
    // stream's error flag and this flush succeeds, errno can still be 0, and the message falls
    // back to EIO.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "readquib: write error: %s\n", ErrorText(errno != 0 ? errno : EIO).c_str());
        return kExitFailed;
    }
    return 0;
}

// Accepts a whole decimal number from 1 to 1024 and leaves `jobs` alone otherwise. "4x" fails
// because strtol stops at the x, a number too long for a long fails through errno, and "" needs
// its own test because strtol then ends on the terminator, as it does after a good number.
bool ParseJobs(const std::string& text, unsigned& jobs)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < 1 || value > 1024) {
        return false;
    }
    jobs = static_cast<unsigned>(value);
    return true;
}

// The forms of the command line, and the options each takes beyond those
// all take (--csv, --json, --kind, --jobs, --verbose).
enum Form : unsigned { kRows = 1, kSummary = 2, kCompare = 4 };

// `forms` is a set of Form bits, so kRows | kSummary (3) stands for an option that both of those
// forms take.
struct Placed {
    const char* option;
    unsigned forms;
    const char* why;  // what the other forms do instead
};

// Only Misplaced reads this table, after Long or Short has turned an option down; it does not
// decide what is accepted. An option limited to some forms therefore needs both a condition in the
// parser and a row here, or the user is told that it is unknown. Spellings are compared exactly,
// hence separate rows for --null and -0.
const Placed kPlaced[] = {
    {"--jsonl", kRows, "its outputs are a table, --csv, --json and --xlsx"},
    {"--labels", kRows, "it names the columns of each file's --csv"},
    {"--glob", kRows | kSummary, "compare takes every file of its two folders, matched by their paths"},
    {"--files-from", kRows | kSummary, "compare takes two files or two folders"},
    {"--null", kRows | kSummary, "it tells how a --files-from list ends its names"},
    {"-0", kRows | kSummary, "it tells how a --files-from list ends its names"},
    {"--all", kCompare, "the other forms show every value"},
    {"--rtol", kCompare, "it tells compare which numbers differ"},
    {"--atol", kCompare, "it tells compare which numbers differ"},
};

// Joins the names of the forms whose bits are set: 3 gives "readquib FILE|FOLDER and readquib
// summary".
std::string FormsText(unsigned forms)
{
    std::string text;
    for (const auto& [form, name] : {std::pair<Form, const char*>{kRows, "readquib FILE|FOLDER"},
                                     {kSummary, "readquib summary"}, {kCompare, "readquib compare"}}) {
        if (forms & form) {
            text += (text.empty() ? "" : " and ") + std::string(name);
        }
    }
    return text;
}

// Meant for one parse: formatGiven_ and the Options it fills are not reset between calls. It keeps
// references, so the arguments and the Options must outlive it.
class Parser {
public:
    Parser(const std::vector<std::string>& arguments, Options& options)
        : arguments_(arguments), options_(options) {}

    int Parse()
    {
        std::size_t i = 0;
        // A subcommand counts only as the very first argument. A file that is itself named compare
        // can be given as "./compare" or after "--", since arguments_[0] is then another word.
        if (!arguments_.empty() && arguments_[0] == "compare") {
            options_.compare = true;
            i = 1;
        } else if (!arguments_.empty() && arguments_[0] == "summary") {
            options_.summary = true;
            i = 1;
        }
        bool namesOnly = false;
        for (; i < arguments_.size(); ++i) {
            const std::string& arg = arguments_[i];
            int status = -1;
            // A lone "-" is an operand, not an option, and so is an empty argument, which has to
            // be caught before arg[0] is looked at. After "--" every argument lands here, even one
            // that starts with a dash.
            if (namesOnly || arg == "-" || arg.empty() || arg[0] != '-') {
                options_.operands.push_back({false, Mended(arg)});
            } else if (arg == "--") {
                namesOnly = true;
            } else if (arg.compare(0, 2, "--") == 0) {
                // `i` goes by reference because an option may take the next argument as its value,
                // which this loop must then skip.
                status = Long(arg, i);
            } else {
                status = Short(arg, i);
            }
            if (status >= 0) {
                return status;
            }
        }
        return Check();
    }

private:
    // The value of an option: after '=' or as the next argument.
    bool Value(const std::string& arg, const std::string& option, std::size_t& i, std::string& value, int& status)
    {
        // The '=' is part of the comparison, so "--jobs=4" gives "4" while a longer name such as
        // "--jobsx=4" does not match. "--jobs=" matches with an empty value, which is left to the
        // caller to judge.
        if (arg.compare(0, option.size() + 1, option + "=") == 0) {
            value = arg.substr(option.size() + 1);
            return true;
        }
        if (arg != option) {
            return false;
        }
        if (i + 1 >= arguments_.size()) {
            // Returns true although there is no value: the option was recognised, and `status` now
            // holds the exit status. Callers must test `status` before they use `value`.
            status = UsageError("option " + option + " needs a value");
            return true;
        }
        // The next argument is taken whatever it looks like: in "--kind --csv" the kind is
        // "--csv".
        value = arguments_[++i];
        return true;
    }

    // Repeating the same format is accepted, while a second, different one is an error.
    // formatGiven_ is needed because options_.format starts as Table, and the first format given
    // would otherwise seem to clash with it.
    int SetFormat(Format format)
    {
        if (formatGiven_ && options_.format != format) {
            return UsageError("choose one output: --csv, --json, --jsonl or --xlsx");
        }
        formatGiven_ = true;
        options_.format = format;
        return -1;
    }

    int Jobs(const std::string& text)
    {
        return ParseJobs(text, options_.jobs) ? -1
                                              : UsageError("--jobs needs a number from 1 to 1024, not '" + text + "'");
    }

    // Changes `target` only when the whole text is a finite number of 0 or more. The test is
    // written as !(value >= 0.0) so that "nan", for which every comparison is false, is refused
    // too. HUGE_VAL catches "inf", which strtod reads without setting errno.
    int ParseTolerance(const std::string& option, const std::string& text, double& target)
    {
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || errno != 0 || !(value >= 0.0) || value == HUGE_VAL) {
            return UsageError(option + " needs a number of 0 or more, not '" + text + "'");
        }
        target = value;
        return -1;
    }

    int Long(const std::string& arg, std::size_t& i)
    {
        int status = -1;
        std::string value;
        // --help and --version act as soon as they are reached: a wrong option before them is
        // still reported, and nothing after them is looked at.
        if (arg == "--help") {
            PrintUsage();
            return Written();
        }
        if (arg == "--version") {
            std::puts("readquib " READQUIB_VERSION);
            return Written();
        }
        if (arg == "--csv") return SetFormat(Format::Csv);
        if (arg == "--json") return SetFormat(Format::Json);
        // In the other forms the condition fails and the option falls through to Misplaced, which
        // names the form it belongs to. The same holds for the other options tied to a form.
        if (arg == "--jsonl" && !options_.compare && !options_.summary) return SetFormat(Format::JsonLines);
        if (arg == "--labels" && !options_.compare && !options_.summary) {
            options_.labels = true;
            return -1;
        }
        if (arg == "--verbose") {
            options_.verbose = true;
            return -1;
        }
        if (arg == "--null" && !options_.compare) {
            options_.nulSeparated = true;
            return -1;
        }
        if (arg == "--all" && options_.compare) {
            options_.all = true;
            return -1;
        }
        if (Value(arg, "--kind", i, value, status)) {
            // The library writes the kind straight into the options. It is asked only if a value
            // was found, so that the error about a missing value is not replaced by one about an
            // unknown kind.
            if (status < 0 && readquib_kind_from_name(value.c_str(), &options_.kind) != READQUIB_OK) {
                status = UsageError("unknown kind '" + value + "': use nold or pirk");
            }
            return status;
        }
        if (Value(arg, "--jobs", i, value, status)) {
            return status >= 0 ? status : Jobs(value);
        }
        if (options_.compare) {
            for (const char* name : {"--rtol", "--atol"}) {
                if (Value(arg, name, i, value, status)) {
                    // name[2] is the first letter after the two dashes: 'r' for --rtol, 'a' for
                    // --atol.
                    double& target = name[2] == 'r' ? options_.tolerance.rtol : options_.tolerance.atol;
                    return status >= 0 ? status : ParseTolerance(name, value, target);
                }
            }
        }
        if (Value(arg, "--xlsx", i, value, status)) {
            if (status < 0) {
                status = SetFormat(Format::Workbook);
                // The name is stored even if SetFormat has just refused the format, which does no
                // harm as that status ends the parse. If --xlsx is given twice, the later name
                // holds.
                options_.workbook = value;
            }
            return status;
        }
        if (!options_.compare) {
            if (Value(arg, "--glob", i, value, status)) {
                if (status < 0) {
                    // Checked before the separators are changed, so the message quotes the pattern
                    // as it was typed.
                    const std::string error = GlobError(value);
                    if (!error.empty()) {
                        return UsageError("invalid --glob '" + value + "': " + error);
                    }
                    // A pattern's folders are parted by '/', and on Windows by '\\' too.
                    if (kSeparator == '\\') {
                        std::replace(value.begin(), value.end(), '\\', '/');
                    }
                    options_.globs.push_back(value);
                }
                return status;
            }
            if (Value(arg, "--files-from", i, value, status)) {
                if (status < 0) {
                    // The list keeps its place among the file arguments, so the inputs can follow
                    // the order of the command line. Its name does not go through Mended.
                    options_.operands.push_back({true, value});
                }
                return status;
            }
        }
        // Cuts off a value given with '=', so that "--glob=*.x" under compare is looked up as
        // "--glob".
        return Misplaced(arg.substr(0, arg.find('=')));
    }

    // cmd hands over "D:\My Study\" as D:\My Study" (\" is a quote to it);
    // no Windows name holds '"', so the quote is dropped, with a note.
    std::string Mended(const std::string& arg)
    {
        // An argument that is nothing but a quote is kept, as dropping the quote would leave an
        // empty name.
        if (!kWindowsCommandLine || arg.size() < 2 || arg.back() != '"') {
            return arg;
        }
        const std::string name = arg.substr(0, arg.size() - 1);
        options_.notes.push_back("note: " + arg + " read as " + name + " (a \\ before a closing quote makes the "
                                 "quote part of the argument: end a quoted folder without its \\, or with \\\\)");
        return name;
    }

    Form CurrentForm() const { return options_.compare ? kCompare : options_.summary ? kSummary : kRows; }

    // An option of another form says which form it goes with.
    int Misplaced(const std::string& option)
    {
        // The form is tested as well as the name: an option that belongs to the current form but
        // was not accepted as written goes on to the general message below.
        for (const Placed& placed : kPlaced) {
            if (option == placed.option && !(placed.forms & CurrentForm())) {
                return UsageError(option + " goes with " + FormsText(placed.forms) + ", not with " +
                                  FormsText(CurrentForm()) + ": " + placed.why);
            }
        }
        return UsageError("unknown option " + option);
    }

    // A group of short options: -vj2, -0v, -j 4.
    int Short(const std::string& arg, std::size_t& i)
    {
        // Starts after the dash and handles one letter at a time. In "-vj2" the v sets verbose,
        // then j takes the rest, "2", as its number and ends the group; a j in last place takes
        // the next argument.
        for (std::size_t k = 1; k < arg.size(); ++k) {
            const char c = arg[k];
            if (c == 'h') {
                PrintUsage();
                return Written();
            }
            if (c == 'V') {
                std::puts("readquib " READQUIB_VERSION);
                return Written();
            }
            if (c == 'v') {
                options_.verbose = true;
            } else if (c == '0' && !options_.compare) {
                options_.nulSeparated = true;
            } else if (c == 'j') {
                if (k + 1 < arg.size()) {
                    return Jobs(arg.substr(k + 1));
                }
                if (i + 1 >= arguments_.size()) {
                    return UsageError("option -j needs a value");
                }
                return Jobs(arguments_[++i]);
            } else {
                // Only the letter at fault is named, not the whole group: "-vx" reports "-x".
                return Misplaced(std::string("-") + c);
            }
        }
        return -1;
    }

    // Runs after the last argument, so these rules do not depend on the order of the options:
    // --labels may stand before --csv. The first rule broken is the one reported.
    int Check()
    {
        std::size_t stdinUses = 0;
        for (const Options::Operand& operand : options_.operands) {
            // Counts "-" both as a file and as a --files-from list, since either would use up the
            // same stream: "--files-from - -" counts 2 and is refused.
            stdinUses += operand.text == "-";
        }
        if (stdinUses > 1) {
            return UsageError("standard input can be read only once");
        }
        // Under compare, --files-from is refused earlier, so both operands here are plain names
        // and not lists.
        if (options_.compare && options_.operands.size() != 2) {
            return UsageError("compare needs two files or two folders");
        }
        if (options_.labels && options_.format != Format::Csv) {
            return UsageError("--labels goes with --csv");
        }
        if (options_.format == Format::Workbook && !WorkbookSupported()) {
            return UsageError("--xlsx: this readquib was built without libxlsxwriter");
        }
        if (options_.format == Format::Workbook && options_.workbook == "-" && IsTerminal(stdout)) {
            // As tools that write binary data do.
            return UsageError("--xlsx -: standard output is a terminal; redirect it to a file or a pipe");
        }
        // The count of two was checked above, so the test for no input does not concern compare.
        if (options_.compare) {
            return -1;
        }
        if (options_.operands.empty()) {
            return UsageError("no input files");
        }
        return -1;
    }

    const std::vector<std::string>& arguments_;
    Options& options_;
    bool formatGiven_ = false;
};

}  // namespace

// Returns the exit status so that a caller can report and leave in one statement. The text goes to
// standard error and leaves standard output to the results.
int UsageError(const std::string& message)
{
    std::fprintf(stderr, "readquib: %s\nTry 'readquib --help' for more information.\n", TerminalText(message).c_str());
    return kExitUsage;
}

int ParseArguments(const std::vector<std::string>& arguments, Options& options)
{
    return Parser(arguments, options).Parse();
}

}  // namespace readquib_tool
