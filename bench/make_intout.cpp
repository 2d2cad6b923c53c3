// Writes INTOUT files for the benchmarks: a run header, many sections of other
// kinds (tables of numbers in 13-character columns, notes, some long lines),
// and the sections the library reads at the very end, so that a load passes
// over the whole file. Optionally the first wanted section never ends.
//
//   make_intout [options] OUT
//     --size BYTES     size to reach (default 20000); the wanted sections come after
//     --program KIND   nold (DIAGNOSTICS, GEOM) or pirk (CONT, GEOX, ALTD); default nold
//     --lf             LF line ends instead of CR LF
//     --endless        the first wanted section starts early and never ends
//     --files N        writes N files OUT-00000.txt ... instead of one (each --size)
//     --seed S         seed of the random choices (default 1)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    std::uint64_t size = 20000;
    bool pirk = false;
    bool lf = false;
    bool endless = false;
    long files = 0;
    std::uint64_t seed = 1;
    std::string out;
};

// xorshift64*: fast and good enough to vary the text.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    std::uint64_t Next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 2685821657736338717ULL;
    }
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

private:
    std::uint64_t state_;
};

// Codes of the sections a design run writes besides the wanted ones; none
// shares its first four letters with DIAG, GEOM, CONT, GEOX or ALTD.
const char* const kOtherCodes[] = {"TEMPPROF", "HTCOEF", "PDROP", "STREAMS", "VIBRATION", "NOZZLES",
                                   "BAFFLES", "SETTINGS", "FOULING", "PROPS", "RATING", "CONVERG"};

// Lines to pick from, made once per run: number rows, notes, long lines.
struct Pools {
    Pools();
    std::vector<std::string> numberRows;
    std::vector<std::string> notes;
    std::vector<std::string> longLines;
};

class Writer {
public:
    Writer(std::FILE* file, bool lf, Random& random, const Pools& pools)
        : file_(file), end_(lf ? "\n" : "\r\n"), random_(random), numberRows_(pools.numberRows),
          notes_(pools.notes), longLines_(pools.longLines)
    {
    }

    void Line(const std::string& text)
    {
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fputs(end_, file_);
        written_ += text.size() + std::strlen(end_);
    }

    // One data line of six columns of 13 characters, from the pool.
    void NumberRow() { Line(numberRows_[random_.Below(numberRows_.size())]); }

    static std::string Row(const std::vector<std::string>& values)
    {
        std::string row;
        char column[32];
        for (const std::string& value : values) {
            std::snprintf(column, sizeof column, "%13s", value.c_str());
            row += column;
        }
        return row;
    }

    // A section of another kind: numbers, a note now and then, at times a
    // line longer than a read.
    void OtherSection()
    {
        const char* code = kOtherCodes[random_.Below(std::size(kOtherCodes))];
        Line(std::string(" %%") + code);
        const std::size_t rows = 5 + random_.Below(60);
        for (std::size_t r = 0; r < rows; ++r) {
            const std::size_t kind = random_.Below(100);
            if (kind < 4) {
                Line(notes_[random_.Below(notes_.size())]);
            } else if (kind < 5) {
                Line(longLines_[random_.Below(longLines_.size())]);
            } else if (kind < 6) {
                Line("");
            } else {
                NumberRow();
            }
        }
        Line(std::string(" %%END ") + code);
        // Free text between sections.
        for (std::size_t n = random_.Below(3); n > 0; --n) {
            Line(notes_[random_.Below(notes_.size())]);
        }
    }

    void Header(const char* program)
    {
        Line(std::string("  ") + program + " thermal design, benchmark case");
        Line("  Input file: case.inp");
        Line("");
    }

    std::uint64_t Written() const { return written_; }

private:
    std::FILE* file_;
    const char* end_;
    Random& random_;
    std::uint64_t written_ = 0;
    const std::vector<std::string>& numberRows_;
    const std::vector<std::string>& notes_;
    const std::vector<std::string>& longLines_;
};

Pools::Pools()
{
    Random random(12345);
    char column[32];
    for (int i = 0; i < 4096; ++i) {
        std::string row;
        for (int c = 0; c < 6; ++c) {
            const int kind = static_cast<int>(random.Below(10));
            if (kind < 7) {
                const double value = (random.Unit() - 0.3) * 1e4 * random.Unit();
                std::snprintf(column, sizeof column, "%13.5E", value);
            } else {
                std::snprintf(column, sizeof column, "%13d", static_cast<int>(random.Below(2000)));
            }
            row += column;
        }
        numberRows.push_back(row);
    }
    static const char* const kWords[] = {"shell", "tube", "side", "inlet", "outlet", "velocity",
                                         "pressure", "drop", "film", "coefficient", "layer",
                                         "stream", "passage", "fin", "warning:", "check"};
    for (int i = 0; i < 256; ++i) {
        std::string note = " ";
        const std::size_t words = 2 + random.Below(14);
        for (std::size_t w = 0; w < words; ++w) {
            note += kWords[random.Below(std::size(kWords))];
            note += ' ';
        }
        notes.push_back(note);
    }
    for (int i = 0; i < 32; ++i) {
        std::string line;
        const std::size_t length = 260 + random.Below(400);
        while (line.size() < length) {
            line += numberRows[random.Below(numberRows.size())].substr(0, 13);
        }
        longLines.push_back(line);
    }
}

void WantedNold(Writer& w, Random& random)
{
    w.Line(" %%DIAGNOSTICS");
    w.Line(Writer::Row({"1", std::to_string(random.Below(9)), "0"}));
    w.Line(" %%END DIAGNOSTICS");
    w.Line(" %%GEOM");
    w.Line(Writer::Row({"10", "0", "0", "0", "0", "0"}));
    w.Line(Writer::Row({"1", "0", "5", "1", "1", "0"}));
    w.Line(Writer::Row({"1", "1", "0.85000E+00", "0.86000E+00", "0", "0"}));
    for (int i = 0; i < 4; ++i) {
        w.NumberRow();
    }
    w.Line(Writer::Row({"0", "0", "0.12446E-02", "0.23813E-01", "0", "0.19050E-01"}));
    w.Line(Writer::Row({"0.60960E+01", "0.59000E+01", "0", "0", "0", "0"}));
    w.Line(Writer::Row({"2", "642", "0", "0", "0", "0"}));
    w.Line(" %%END GEOM");
}

void WantedPirk(Writer& w, Random& random)
{
    w.Line(" %%CONT");
    w.Line(Writer::Row({"1", "0", "0", "0", "0", "0"}));
    w.Line(Writer::Row({"0", "0", "0", "0", "0", "0"}));
    w.Line(Writer::Row({"0", "0", "0", "0", "0", "0"}));
    w.Line(Writer::Row({std::to_string(random.Below(3)), "2", "1", "3", "0", "0"}));
    w.Line(" %%END CONT");
    w.Line(" %%GEOX");
    w.Line(Writer::Row({"6", "0", "0", "0", "0.52300E+03", "0"}));
    w.Line(Writer::Row({"0", "0", "0", "0", "0", "0"}));
    w.Line(Writer::Row({"2", "0.12000E+01", "0.11500E+01", "0.90000E+00", "0", "0"}));
    w.Line(Writer::Row({"0", "0", "1", "0.60000E+01", "0.20000E+00", "0.20000E+00"}));
    w.Line(Writer::Row({"0", "0", "0", "0", "0", "0"}));
    w.Line(Writer::Row({"0", "0", "0", "0", "0", "0"}));
    w.Line(" %%END GEOX");
    for (int design = 1; design <= 3; ++design) {
        w.Line(" %%ALTD");
        w.Line(Writer::Row({"0", std::to_string(design), "0", "0", "0", "0"}));
        w.NumberRow();
        w.Line(Writer::Row({"0", "0", "0", "0", "0", "0"}));
        // The weights, positions 18 to 20: the fourth data line's first three columns.
        w.Line(Writer::Row({"0.41000E+04", "0.52000E+04", "0.45000E+04", "0", "0", "0"}));
        w.Line(" %%END ALTD");
    }
}

bool WriteFile(const std::string& path, const Options& options, std::uint64_t seed)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    static std::vector<char> buffer(1 << 20);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
    Random random(seed);
    static const Pools pools;
    Writer w(file, options.lf, random, pools);
    w.Header(options.pirk ? "PIRK" : "NOLD");
    // Room for the wanted sections at the end.
    const std::uint64_t tail = 2000;
    if (options.endless) {
        for (int i = 0; i < 3; ++i) {
            w.OtherSection();
        }
        w.Line(options.pirk ? " %%CONT" : " %%DIAGNOSTICS");
        while (w.Written() < options.size) {
            w.NumberRow();
        }
    } else {
        while (w.Written() + tail < options.size) {
            w.OtherSection();
        }
        if (options.pirk) {
            WantedPirk(w, random);
        } else {
            WantedNold(w, random);
        }
    }
    const bool ok = std::fclose(file) == 0;
    if (!ok) {
        std::perror(path.c_str());
    }
    return ok;
}

[[noreturn]] void Usage()
{
    std::fprintf(stderr,
                 "usage: make_intout [--size BYTES] [--program nold|pirk] [--lf] [--endless]"
                 " [--files N] [--seed S] OUT\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                Usage();
            }
            return argv[++i];
        };
        if (arg == "--size") {
            options.size = std::strtoull(value(), nullptr, 10);
        } else if (arg == "--program") {
            const std::string kind = value();
            if (kind != "nold" && kind != "pirk") {
                Usage();
            }
            options.pirk = kind == "pirk";
        } else if (arg == "--lf") {
            options.lf = true;
        } else if (arg == "--endless") {
            options.endless = true;
        } else if (arg == "--files") {
            options.files = std::strtol(value(), nullptr, 10);
        } else if (arg == "--seed") {
            options.seed = std::strtoull(value(), nullptr, 10);
        } else if (!arg.empty() && arg[0] != '-' && options.out.empty()) {
            options.out = arg;
        } else {
            Usage();
        }
    }
    if (options.out.empty()) {
        Usage();
    }
    if (options.files <= 0) {
        return WriteFile(options.out, options, options.seed) ? 0 : 1;
    }
    for (long n = 0; n < options.files; ++n) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "-%05ld.txt", n);
        if (!WriteFile(options.out + suffix, options, options.seed + static_cast<std::uint64_t>(n))) {
            return 1;
        }
    }
    return 0;
}
