// Micro-benchmarks of the line layer, the section reader, the token list and
// the conversions, on text made in memory and written to a temporary file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "intout/Conversions.h"
#include "intout/LoadBlockArray.h"
#include "intout/TextLine.h"
#include "intout/TokenArray.h"

using namespace readquib;

namespace {

// About 8 MB of INTOUT-like lines: number rows of 78 characters, notes and a
// long line now and then, no wanted section.
std::string MakeText(bool crlf, bool sectionOpen)
{
    const char* end = crlf ? "\r\n" : "\n";
    std::string text = sectionOpen ? std::string(" %%GEOM") + end : std::string();
    char row[128];
    unsigned seed = 1;
    while (text.size() < 8u << 20) {
        seed = seed * 1103515245u + 12345u;
        const unsigned kind = (seed >> 16) % 100;
        if (kind < 4) {
            text += " shell side film coefficient warning: check inlet";
        } else if (kind < 5) {
            text += std::string(300, '7');
        } else {
            std::snprintf(row, sizeof row, "%13.5E%13.5E%13d%13.5E%13.5E%13d", seed * 1e-3, -1.0 * kind, kind,
                          seed * 1e-9, 0.5 * kind, static_cast<int>(seed % 1000));
            text += row;
        }
        text += end;
    }
    return text;
}

class TextFile {
public:
    explicit TextFile(const std::string& text)
    {
        char name[] = "/tmp/readquib-bench-XXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        std::FILE* file = fdopen(fd, "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    ~TextFile() { std::remove(path_.c_str()); }
    const char* Path() const { return path_.c_str(); }

private:
    std::string path_;
};

const TextFile& File(bool crlf, bool sectionOpen)
{
    static const TextFile files[2][2] = {{TextFile(MakeText(false, false)), TextFile(MakeText(false, true))},
                                         {TextFile(MakeText(true, false)), TextFile(MakeText(true, true))}};
    return files[crlf][sectionOpen];
}

// Runs `read` over the test file once per iteration, as a host's stream
// (range(1) 0: text mode, the runtime's buffer, read through the runtime's
// calls) or as a file the library opens itself (1: binary mode, its own
// buffer), and counts the bytes it got through.
template <typename Read>
void OverFile(benchmark::State& state, bool sectionOpen, Read read)
{
    const bool crlf = state.range(0) != 0;
    const bool owned = state.range(1) != 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        std::FILE* stream = std::fopen(File(crlf, sectionOpen).Path(), owned ? "rb" : "r");
        readquib::OwnedInput input;
        if (owned) {
            input.Attach(stream);
        }
        read(stream);
        bytes += std::ftell(stream);
        input.Detach();
        std::fclose(stream);
    }
    state.SetBytesProcessed(bytes);
}

// Every line of the file through the line layer.
void BM_ReadTextLine(benchmark::State& state)
{
    OverFile(state, false, [](std::FILE* stream) {
        LineBuffer line;
        while (ReadTextLine(stream, line)) {
            benchmark::DoNotOptimize(line[0]);
        }
    });
}
BENCHMARK(BM_ReadTextLine)->ArgNames({"crlf", "owned"})->ArgsProduct({{0, 1}, {0, 1}});

// The section reader passing over lines before a section that never comes.
void BM_LoadBlockArraySkip(benchmark::State& state)
{
    OverFile(state, false, [](std::FILE* stream) {
        TokenArray tokens(60);
        benchmark::DoNotOptimize(LoadBlockArray(stream, "DIAGNOSTICS", tokens));
    });
}
BENCHMARK(BM_LoadBlockArraySkip)->ArgNames({"crlf", "owned"})->ArgsProduct({{0, 1}, {0, 1}});

// The section reader inside a section that never ends: every line is cut,
// the first 60 tokens are kept.
void BM_LoadBlockArraySection(benchmark::State& state)
{
    OverFile(state, true, [](std::FILE* stream) {
        TokenArray tokens(60);
        benchmark::DoNotOptimize(LoadBlockArray(stream, "GEOM", tokens));
    });
}
BENCHMARK(BM_LoadBlockArraySection)->ArgNames({"crlf", "owned"})->ArgsProduct({{0, 1}, {0, 1}});

// Cutting one full data line into six kept tokens, or counting it only.
void BM_TokenArrayAppendLine(benchmark::State& state)
{
    const bool keep = state.range(0) != 0;
    LineBuffer line = {};
    std::snprintf(line, sizeof line, "%13.5E%13.5E%13d%13.5E%13.5E%13d\n", 1.5, -2.25, 7, 3e-9, 4e10, 12);
    TokenArray tokens(keep ? TokenArray::kKeepAll : 0);
    std::int64_t lines = 0;
    for (auto _ : state) {
        tokens.AppendLine(line);
        if (++lines % 4096 == 0) {
            tokens.Clear();
        }
    }
    benchmark::DoNotOptimize(tokens.Count());
    state.SetItemsProcessed(lines);
}
BENCHMARK(BM_TokenArrayAppendLine)->ArgName("keep")->Arg(0)->Arg(1);

const std::vector<std::string>& Tokens()
{
    static const std::vector<std::string> tokens = {
        "  0.12345E+01", "           12", "  -0.98765E-03", " 1.0E+400", "", "  0x1.8p3", "        -3",
        "  0.12000E+02", "2147483648", " 1,5", "inf", "  0.00000E+00", "  0.642E+03\n"};
    return tokens;
}

void BM_ToInteger(benchmark::State& state)
{
    for (auto _ : state) {
        for (const std::string& token : Tokens()) {
            benchmark::DoNotOptimize(ToInteger(token));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Tokens().size()));
}
BENCHMARK(BM_ToInteger);

void BM_ToFloating(benchmark::State& state)
{
    for (auto _ : state) {
        for (const std::string& token : Tokens()) {
            benchmark::DoNotOptimize(ToFloating(token));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Tokens().size()));
}
BENCHMARK(BM_ToFloating);

void BM_ToTruncatedInteger(benchmark::State& state)
{
    for (auto _ : state) {
        for (const std::string& token : Tokens()) {
            benchmark::DoNotOptimize(ToTruncatedInteger(token));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Tokens().size()));
}
BENCHMARK(BM_ToTruncatedInteger);

}  // namespace

// The reader's messages go to standard output, which is sent to /dev/null;
// the table goes to the standard output the program was started with.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // The text files are written before any timing starts.
    for (const bool crlf : {false, true}) {
        for (const bool sectionOpen : {false, true}) {
            File(crlf, sectionOpen);
        }
    }
    std::fflush(stdout);
    const int table = dup(STDOUT_FILENO);
    std::ofstream out("/proc/self/fd/" + std::to_string(table));
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        return 1;
    }
    benchmark::ConsoleReporter reporter(isatty(table) ? benchmark::ConsoleReporter::OO_Defaults
                                                     : benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
