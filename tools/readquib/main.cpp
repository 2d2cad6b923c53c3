// readquib: prints the results of shell-and-tube (NOLD) and plate-fin (PIRK)
// INTOUT files as the ReadQUIBUtil library reads them, through its C
// interface; `readquib compare` sets two of them side by side.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <ReadQUIBUtilC.h>

#include "Compare.h"
#include "Diagnostics.h"
#include "Formats.h"
#include "Inputs.h"
#include "Options.h"
#include "Output.h"
#include "Platform.h"
#include "Reader.h"
#include "Text.h"
#include "Summary.h"
#include "Workbook.h"

namespace readquib_tool {

namespace {

// Only a count of exactly 1 takes `one`, so zero reads as a plural: 0 gives "0 files", 1 gives "1
// file".
std::string Plural(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Gathers the inputs, picks one writer, then passes it the records one at a time in input order.
// Usage problems return early, before Begin; from there on a problem only sets `failed`, so the
// remaining files are still handled and the exit status is settled at the end.
int Run(const Options& options)
{
    InputList list(options.globs);
    for (const Options::Operand& operand : options.operands) {
        std::string error;
        if (!operand.list) {
            list.AddArgument(operand.text);
        } else if (!list.AddList(operand.text, options.nulSeparated, error)) {
            std::fprintf(stderr, "readquib: %s: cannot read the list of files: %s\n", TerminalText(operand.text).c_str(),
                         error.c_str());
            return kExitUsage;
        }
    }
    const std::vector<Input>& inputs = list.Inputs();

    Output out(stdout);
    std::unique_ptr<Writer> writer;
    if (options.format == Format::Workbook) {
        // Checked before the writer is made, so a refused target never reaches MakeWorkbookWriter.
        // The check prints its own reason, which is why nothing is printed here.
        if (!WorkbookTargetAllowed(options.workbook, inputs)) {
            return kExitUsage;
        }
        std::string error;
        writer = MakeWorkbookWriter(options.workbook,
                                    options.summary ? WorkbookContent::Summary : WorkbookContent::Study,
                                    inputs.size(), error);
        if (!writer) {
            std::fprintf(stderr, "readquib: %s: %s\n", TerminalText(options.workbook).c_str(), error.c_str());
            return kExitFailed;
        }
    } else if (options.summary) {
        writer = MakeSummaryWriter(options.format, out);
    } else {
        writer = MakeTextWriter(options.format, options.kind, options.labels, out);
    }

    // Progress is asked for only when standard error is a terminal and --verbose is off, so it
    // does not mix with the verbose messages or end up in a redirected log.
    Diagnostics diagnostics(!options.verbose && IsTerminal(stderr));
    bool failed = false;
    std::size_t read = 0, skipped = 0;
    writer->Begin();
    {
        // The callback holds `diagnostics` by reference, so that object has to outlive the reader.
        // The enclosing block destroys the reader before the writer is ended.
        Reader reader(inputs, options.kind, options.verbose, options.jobs,
                      [&](std::size_t done, std::size_t count) { diagnostics.Progress(done, count); });
        for (std::size_t i = 0; i < inputs.size() && !out.Failed(); ++i) {
            const Record record = reader.Take(i);
            // A skipped record never reaches the writer and does not make the run fail by itself;
            // it counts only in `skipped`.
            if (record.skipped) {
                ++skipped;
                if (options.verbose) {
                    diagnostics.About(record.path, "skipped: " + JoinedProblems(record));
                }
                continue;
            }
            ++read;
            if (options.verbose && !record.messages.empty()) {
                diagnostics.About(record.path, record.messages);
            }
            // An unreadable file fails the run but still goes on to Write and has already counted
            // as read. Warnings, in the branch below, leave the exit status alone.
            if (record.status == READQUIB_FILE_ERROR) {
                diagnostics.About(record.path, JoinedProblems(record));
                failed = true;
            } else if (options.format != Format::Table && !(options.summary && options.format == Format::Json)) {
                // The table and the summary's JSON show the warnings themselves.
                for (const std::string& problem : record.problems) {
                    diagnostics.About(record.path, "warning: " + problem);
                }
            }
            writer->Write(record);
        }
        // After an output failure the loop may leave inputs untaken, so the reader is told to stop
        // before the block ends.
        if (out.Failed()) {
            reader.Stop();
        }
        diagnostics.EndProgress();
    }
    std::string error;
    // End runs even after an output failure, and ahead of Flush, so that anything it still puts
    // into `out` is covered by the final error check.
    if (!writer->End(error)) {
        diagnostics.About(options.workbook, error);
        failed = true;
    }
    // A note fails the run even when End succeeded.
    for (const std::string& note : writer->Notes()) {
        diagnostics.About(options.workbook, note);
        failed = true;
    }
    if (!out.Flush()) {
        diagnostics.Line("write error: " + ErrorText(out.Error()));
        failed = true;
    }
    if (read == 0) {
        // As grep-like tools do: a run that selects nothing says so.
        std::string why;
        // With 3 skipped and 1 left out, the line ends "(3 files in folders skipped, 1 file left
        // out by --glob)"; with neither, the parentheses are dropped.
        if (skipped > 0) {
            why += Plural(skipped, "file", "files") + " in folders skipped";
        }
        if (list.LeftOutByGlob() > 0) {
            why += (why.empty() ? "" : ", ") + Plural(list.LeftOutByGlob(), "file", "files") + " left out by --glob";
        }
        diagnostics.Line("no file selected" + (why.empty() ? std::string() : " (" + why + ")"));
        failed = true;
    }
    if (options.verbose) {
        std::string summary = Plural(read, "file", "files") + " read";
        if (skipped > 0) {
            summary += ", " + Plural(skipped, "file", "files") + " in folders skipped (no kind told, or another kind)";
        }
        if (list.LeftOutByGlob() > 0) {
            summary += ", " + Plural(list.LeftOutByGlob(), "file", "files") + " left out by --glob";
        }
        if (list.OtherEntries() > 0) {
            summary += ", " + Plural(list.OtherEntries(), "entry", "entries") + " neither a file nor a folder";
        }
        diagnostics.Line(summary);
    }
    return failed ? kExitFailed : 0;
}

}  // namespace

}  // namespace readquib_tool

int main(int argc, char** argv)
{
    using namespace readquib_tool;
    PrepareStandardStreams();
    Options options;
    const int status = ParseArguments(Arguments(argc, argv), options);
    // A negative status means carry on; zero or above is the exit code, returned at once.
    if (status >= 0) {
        return status;
    }
    for (const std::string& note : options.notes) {
        std::fprintf(stderr, "readquib: %s\n", TerminalText(note).c_str());
    }
    return options.compare ? RunCompare(options) : Run(options);
}
