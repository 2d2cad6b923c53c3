// readquib: prints the results of shell-and-tube (NOLD) and plate-fin (PIRK)
// INTOUT files as the ReadQUIBUtil library reads them.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Formats.h"
#include "Record.h"
#include "Streams.h"

#ifndef READQUIB_VERSION
#define READQUIB_VERSION "unknown"
#endif

namespace readquib_tool {

namespace {

// Results read ahead of the output at most; bounds the memory when the
// output is taken more slowly than the files are read.
constexpr std::size_t kReadAhead = 4096;
// Files a worker reads in one run at most.
constexpr std::size_t kLongestRun = 64;
// A progress line appears only when the work takes longer than this...
constexpr auto kProgressAfter = std::chrono::seconds(1);
// ...and is redrawn at most this often.
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "Usage: readquib [OPTION]... FILE...\n"
    "Reads shell-and-tube (NOLD) and plate-fin (PIRK) INTOUT result files with the\n"
    "ReadQUIBUtil library and prints every value its getters give, with its unit.\n"
    "\n"
    "  --json         a JSON array, one object per file\n"
    "  --csv          CSV: a header row with the units, then one row per file\n"
    "  --kind KIND    read every file as KIND: nold (shell-and-tube) or pirk\n"
    "                 (plate-fin); by default each file's kind is told by its\n"
    "                 first DIAGNOSTICS, GEOM, CONT or GEOX section marker\n"
    "  -j, --jobs N   read N files at a time (default: one per usable processor)\n"
    "  -v, --verbose  show the library's progress messages on standard error\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "A FILE of - reads file names from standard input, one per line.\n"
    "Without an option of format, each file gets an aligned table.\n"
    "CSV has the columns of the kind given by --kind; without it, the columns of\n"
    "both kinds, and each row leaves the other kind's columns empty.\n"
    "Output comes in the order of the files. A file that cannot be read is\n"
    "reported on standard error and left out of the output.\n"
    "\n"
    "Exit status: 0 if every file was read, 1 if any was not, 2 for a wrong\n"
    "command line.\n";

struct Options {
    Format format = Format::Table;
    Kind kind = Kind::Unknown;
    bool verbose = false;
    unsigned jobs = 0;
    std::vector<std::string> paths;
};

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "readquib: %s\nTry 'readquib --help' for more information.\n", message.c_str());
    return kExitUsage;
}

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

void ReadNamesFromStdin(std::vector<std::string>& paths)
{
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            paths.push_back(line);
        }
    }
}

// Returns -1 when the command line is good, otherwise the exit status.
int ParseArguments(int argc, char** argv, Options& options)
{
    bool namesOnly = false;
    bool stdinRead = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const std::string& option, std::string& into) {
            const std::string prefix = option + "=";
            if (arg.compare(0, prefix.size(), prefix) == 0) {
                into = arg.substr(prefix.size());
                return true;
            }
            if (arg == option && i + 1 < argc) {
                into = argv[++i];
                return true;
            }
            return false;
        };
        std::string text;
        if (namesOnly || arg.empty() || arg[0] != '-') {
            options.paths.push_back(arg);
        } else if (arg == "-") {
            if (!stdinRead) {
                ReadNamesFromStdin(options.paths);
                stdinRead = true;
            }
        } else if (arg == "--") {
            namesOnly = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "-V" || arg == "--version") {
            std::puts("readquib " READQUIB_VERSION);
            return 0;
        } else if (arg == "--json") {
            options.format = Format::Json;
        } else if (arg == "--csv") {
            options.format = Format::Csv;
        } else if (arg == "-v" || arg == "--verbose") {
            options.verbose = true;
        } else if (value("--kind", text)) {
            if (text == "nold") {
                options.kind = Kind::Nold;
            } else if (text == "pirk") {
                options.kind = Kind::Pirk;
            } else {
                return UsageError("unknown kind '" + text + "': use nold or pirk");
            }
        } else if (value("--jobs", text) || value("-j", text)) {
            if (!ParseJobs(text, options.jobs)) {
                return UsageError("--jobs needs a number from 1 to 1024, not '" + text + "'");
            }
        } else if (arg.size() > 2 && arg.compare(0, 2, "-j") == 0 && arg[2] != '-') {
            if (!ParseJobs(arg.substr(2), options.jobs)) {
                return UsageError("--jobs needs a number from 1 to 1024, not '" + arg.substr(2) + "'");
            }
        } else if (arg == "--kind" || arg == "--jobs" || arg == "-j") {
            return UsageError("option " + arg + " needs a value");
        } else {
            return UsageError("unknown option " + arg);
        }
    }
    if (options.paths.empty()) {
        return UsageError("no input files");
    }
    return -1;
}

// Everything written to standard error goes through here, so that a
// progress line is cleared first and verbose loads are not interrupted.
class Diagnostics {
public:
    explicit Diagnostics(bool progressAllowed) : progressAllowed_(progressAllowed) {}

    std::mutex& Lock() { return mutex_; }

    void Message(const std::string& path, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ClearProgress();
        std::fprintf(stderr, "readquib: %s: %s\n", path.c_str(), text.c_str());
        std::fflush(stderr);
    }

    void Progress(std::size_t done, std::size_t total)
    {
        if (!progressAllowed_) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string line = "readquib: " + std::to_string(done) + " of " + std::to_string(total) + " files read";
        std::fprintf(stderr, "\r%s", line.c_str());
        std::fflush(stderr);
        progressWidth_ = line.size();
    }

    void EndProgress()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ClearProgress();
    }

private:
    void ClearProgress()
    {
        if (progressWidth_ > 0) {
            std::fprintf(stderr, "\r%s\r", std::string(progressWidth_, ' ').c_str());
            progressWidth_ = 0;
        }
    }

    bool progressAllowed_;
    std::mutex mutex_;
    std::size_t progressWidth_ = 0;
};

// Reads the files on worker threads and hands the records to the caller in
// the order of the paths. Workers take runs of consecutive files, so that
// the threads meet once per run rather than once per file.
class Reader {
public:
    Reader(const Options& options, Diagnostics& diagnostics)
        : options_(options), diagnostics_(diagnostics),
          records_(options.paths.size()), ready_(options.paths.size(), 0)
    {
        const std::size_t files = records_.size();
        std::size_t jobs = options.jobs != 0 ? options.jobs : UsableProcessors();
        jobs = std::max<std::size_t>(1, std::min<std::size_t>(jobs, files));
        // Enough runs for every worker to stay busy to the end.
        run_ = std::max<std::size_t>(1, std::min<std::size_t>(kLongestRun, files / (jobs * 16)));
        for (std::size_t i = 0; i < jobs; ++i) {
            workers_.emplace_back([this] { Work(); });
        }
    }

    ~Reader()
    {
        for (std::thread& worker : workers_) {
            worker.join();
        }
    }

    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The record of path `index`, waiting for it; indices in order from 0.
    Record Take(std::size_t index)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!ready_[index]) {
            readyChanged_.wait_for(lock, kProgressEvery);
            if (!options_.verbose && std::chrono::steady_clock::now() - start_ > kProgressAfter) {
                const std::size_t done = done_;
                lock.unlock();
                diagnostics_.Progress(done, records_.size());
                lock.lock();
            }
        }
        Record record = std::move(records_[index]);
        records_[index] = Record();
        taken_ = index + 1;
        const bool wake = taken_ % run_ == 0 || taken_ == records_.size();
        lock.unlock();
        if (wake) {
            slotFreed_.notify_all();
        }
        return record;
    }

private:
    void Work()
    {
        for (;;) {
            const std::size_t first = next_.fetch_add(run_);
            if (first >= records_.size()) {
                return;
            }
            const std::size_t end = std::min(records_.size(), first + run_);
            {
                std::unique_lock<std::mutex> lock(mutex_);
                slotFreed_.wait(lock, [&] { return first < taken_ + kReadAhead; });
            }
            // Each record is written by its worker alone, and read by the
            // caller only after its ready flag has been set under the lock.
            for (std::size_t i = first; i < end; ++i) {
                records_[i] = Read(options_.paths[i]);
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                std::fill(ready_.begin() + static_cast<std::ptrdiff_t>(first),
                          ready_.begin() + static_cast<std::ptrdiff_t>(end), 1);
                done_ += end - first;
            }
            readyChanged_.notify_one();
        }
    }

    Record Read(const std::string& path)
    {
        if (!options_.verbose) {
            return ReadFile(path, options_.kind);
        }
        // One file at a time, so that each file's messages stand on a line
        // of their own.
        std::lock_guard<std::mutex> lock(diagnostics_.Lock());
        std::fprintf(stderr, "readquib: %s: ", path.c_str());
        std::fflush(stderr);
        Record record = ReadFile(path, options_.kind);
        std::fprintf(stderr, "\n");
        std::fflush(stderr);
        return record;
    }

    const Options& options_;
    Diagnostics& diagnostics_;
    std::vector<Record> records_;
    std::vector<char> ready_;
    std::size_t run_ = 1;
    std::atomic<std::size_t> next_{0};
    std::size_t done_ = 0;
    std::size_t taken_ = 0;
    std::mutex mutex_;
    std::condition_variable readyChanged_;
    std::condition_variable slotFreed_;
    std::vector<std::thread> workers_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

int Run(const Options& options)
{
    std::FILE* out = DivertLibraryOutput(options.verbose);
    if (out == nullptr) {
        std::fprintf(stderr, "readquib: cannot set up standard output\n");
        return kExitFailed;
    }
    Diagnostics diagnostics(!options.verbose && StderrIsTerminal());
    std::unique_ptr<Writer> writer = MakeWriter(options.format, options.kind, out);
    bool failed = false;
    writer->Begin();
    {
        Reader reader(options, diagnostics);
        for (std::size_t i = 0; i < options.paths.size(); ++i) {
            Record record = reader.Take(i);
            if (!record.error.empty()) {
                diagnostics.Message(record.path, record.error);
                failed = true;
                continue;
            }
            for (const std::string& warning : record.warnings) {
                diagnostics.Message(record.path, "warning: " + warning);
            }
            writer->Write(record);
        }
        diagnostics.EndProgress();
    }
    writer->End();
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(stderr, "readquib: error writing the output\n");
        failed = true;
    }
    std::fclose(out);
    return failed ? kExitFailed : 0;
}

}  // namespace

}  // namespace readquib_tool

int main(int argc, char** argv)
{
    readquib_tool::Options options;
    const int status = readquib_tool::ParseArguments(argc, argv, options);
    if (status >= 0) {
        return status;
    }
    return readquib_tool::Run(options);
}
