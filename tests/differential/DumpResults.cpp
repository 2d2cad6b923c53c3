// Dumps everything the library hands out for each INTOUT file of a list: the
// value and flag of every getter, the unit and letter bytes it wrote, and the
// exact messages it printed on standard output. Built for Linux and for
// Windows from the public header alone, so that the two dumps of the same
// files can be compared byte for byte.
//
// Usage: readquib_dump [--locale NAME] LIST OUTPUT
//   --locale  every load runs with the process switched to this locale (a
//           comma-decimal one, say), the dump itself is written in "C"; the
//           dump must not change. Exit code 3 when the locale is unknown.
//   LIST    a file with one path per line (LF or CR LF)
//   OUTPUT  the dump, written in binary mode: "\n" ends its lines on both
//           platforms
//
// Doubles are written as the hexadecimal of their bits and as %.17g text.
#include <cinttypes>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define close _close
#define open _open
#else
#include <unistd.h>
#define O_BINARY 0
#endif

#include "ReadQUIBUtil.h"

namespace {

// Unit and letter buffers start with this byte in every place, so the dump
// shows exactly which bytes a getter wrote.
constexpr unsigned char kUntouched = 0xA5;
constexpr std::size_t kBufferBytes = 6;

std::FILE* out = nullptr;

// Standard output goes to a file of its own for the whole run; after each load
// the bytes it gained are the messages of that load.
class MessageCapture {
public:
    explicit MessageCapture(const std::string& path) : path_(path)
    {
        std::fflush(stdout);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0600);
        if (file < 0 || dup2(file, 1) < 0) {
            std::fprintf(stderr, "cannot capture standard output in %s\n", path.c_str());
            std::exit(2);
        }
        close(file);
        reader_ = std::fopen(path.c_str(), "rb");
        if (reader_ == nullptr) {
            std::fprintf(stderr, "cannot read back %s\n", path.c_str());
            std::exit(2);
        }
    }

    // Everything printed since the previous call.
    std::string Take()
    {
        std::fflush(stdout);
        std::string text;
        // A seek to where the reader stands clears its end-of-file state, on
        // the stream and, in the Windows runtime, on the descriptor below it.
        std::fseek(reader_, std::ftell(reader_), SEEK_SET);
        char chunk[4096];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, reader_)) > 0) {
            text.append(chunk, got);
        }
        return text;
    }

private:
    std::string path_;
    std::FILE* reader_ = nullptr;
};

MessageCapture* capture = nullptr;

// The locale the loads run under; null for "C" throughout.
const char* loadLocale = nullptr;

// Runs one load, or a constructor that loads, under the load locale.
template <typename Load>
auto UnderLoadLocale(Load load)
{
    if (loadLocale != nullptr) {
        std::setlocale(LC_ALL, loadLocale);
    }
    auto result = load();
    if (loadLocale != nullptr) {
        std::setlocale(LC_ALL, "C");
    }
    return result;
}

// Printable ASCII as it is, every other byte (and the backslash) as \xNN.
std::string Escaped(const std::string& bytes)
{
    std::string text;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        }
    }
    return text;
}

void Messages(const char* what)
{
    std::fprintf(out, "%s messages \"%s\"\n", what, Escaped(capture->Take()).c_str());
}

void Flag(const char* name, bool flag)
{
    std::fprintf(out, "%s -> %d\n", name, flag ? 1 : 0);
}

void Integer(const char* name, bool flag, int value)
{
    std::fprintf(out, "%s -> %d %d\n", name, flag ? 1 : 0, value);
}

std::string Bytes(const unsigned char* buffer)
{
    std::string text;
    for (std::size_t i = 0; i < kBufferBytes; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%s%02X", i == 0 ? "" : " ", buffer[i]);
        text += hex;
    }
    return text;
}

// The %.17g text of the runtimes differs only for infinities and NaNs, which
// the bits tell apart anyway.
std::string DoubleText(double value)
{
    if (value != value) {
        return "nan";
    }
    if (value > 1.7976931348623157e308) {
        return "inf";
    }
    if (value < -1.7976931348623157e308) {
        return "-inf";
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

void Double(const char* name, bool flag, double value, const unsigned char* unit)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::fprintf(out, "%s -> %d %016" PRIX64 " %s unit [%s]\n", name, flag ? 1 : 0, bits,
                 DoubleText(value).c_str(), Bytes(unit).c_str());
}

struct Buffer {
    unsigned char bytes[kBufferBytes];
    Buffer() { std::memset(bytes, kUntouched, sizeof bytes); }
    char* Text() { return reinterpret_cast<char*>(bytes); }
};

#define DUMP_INT(object, getter)               \
    do {                                       \
        int value = -7;                        \
        bool flag = (object).getter(value);    \
        Integer(#getter, flag, value);         \
    } while (0)

#define DUMP_DOUBLE(object, getter)                      \
    do {                                                 \
        double value = -7.0;                             \
        Buffer unit;                                     \
        bool flag = (object).getter(value, unit.Text()); \
        Double(#getter, flag, value, unit.bytes);        \
    } while (0)

#define DUMP_LETTER(object, getter)                                        \
    do {                                                                   \
        Buffer letter;                                                     \
        bool flag = (object).getter(letter.Text());                        \
        std::fprintf(out, "%s(char*) -> %d [%s]\n", #getter, flag ? 1 : 0, \
                     Bytes(letter.bytes).c_str());                         \
    } while (0)

void Dump(CQUIBNOLDINTOUTObj_DIAG& diag)
{
    DUMP_INT(diag, Get_diag_numofwarnings);
    DUMP_INT(diag, Get_diag_numoffatalerrors);
}

void Dump(CQUIBNOLDINTOUTObj_GEOX& geox)
{
    DUMP_INT(geox, Get_geox_numdatapts);
    DUMP_INT(geox, Get_geox_Shell_type_frontendhead);
    DUMP_INT(geox, Get_geox_Shell_type_shell);
    DUMP_INT(geox, Get_geox_Shell_type_rearendhead);
    DUMP_INT(geox, Get_geox_Shell_numExch_series);
    DUMP_INT(geox, Get_geox_Shell_numExch_parallel);
    DUMP_DOUBLE(geox, Get_geox_Shell_dia);
    DUMP_DOUBLE(geox, Get_geox_Shell_LargeKShelldia);
    DUMP_DOUBLE(geox, Get_geox_Tube_outsidedia_lowfinrootdia);
    DUMP_DOUBLE(geox, Get_geox_Tube_wallthick);
    DUMP_DOUBLE(geox, Get_geox_Tube_pitch);
    DUMP_DOUBLE(geox, Get_geox_Tube_outsidedia);
    DUMP_DOUBLE(geox, Get_geox_Tube_length);
    DUMP_DOUBLE(geox, Get_geox_Tube_lengtheffect);
    DUMP_INT(geox, Get_geox_Bundle_numtubepasses);
    DUMP_INT(geox, Get_geox_Bundle_numtubes);
    DUMP_LETTER(geox, Get_geox_Shell_type_frontendhead);
    DUMP_LETTER(geox, Get_geox_Shell_type_shell);
    DUMP_LETTER(geox, Get_geox_Shell_type_rearendhead);
    DUMP_LETTER(geox, Get_geox_Shell_type_TEMA);
}

void Dump(CQUIBPIRKINTOUTObj_CONT& cont)
{
    DUMP_INT(cont, Get_cont_numoferrors);
    DUMP_INT(cont, Get_cont_numofwarnings);
    DUMP_INT(cont, Get_cont_convdesignflags);
    DUMP_INT(cont, Get_cont_bestdesignnumber);
}

void Dump(CQUIBPIRKINTOUTObj_GEOX& geox)
{
    DUMP_INT(geox, Get_geox_numdatapts);
    DUMP_DOUBLE(geox, Get_geox_tot_ht_trs_SA);
    DUMP_INT(geox, Get_geox_numExchinParallel);
    DUMP_DOUBLE(geox, Get_geox_ExchWidth);
    DUMP_DOUBLE(geox, Get_geox_EffectWidth);
    DUMP_DOUBLE(geox, Get_geox_ExchDepth);
    DUMP_DOUBLE(geox, Get_geox_Exch1EffectLength);
    DUMP_DOUBLE(geox, Get_geox_maxLen);
    DUMP_DOUBLE(geox, Get_geox_maxWidth);
    DUMP_DOUBLE(geox, Get_geox_maxDepth);
    DUMP_DOUBLE(geox, Get_geox_ExchLength);
    DUMP_DOUBLE(geox, Get_geox_ExchVolume);
}

void Dump(CQUIBPIRKINTOUTObj_ALTD& altd)
{
    DUMP_INT(altd, Get_altd_designnum);
    DUMP_DOUBLE(altd, Get_altd_ExchWt_empty);
    DUMP_DOUBLE(altd, Get_altd_ExchWt_fullwater);
    DUMP_DOUBLE(altd, Get_altd_ExchWt_oper);
}

// The longest walk of one section code over a stream of the host's own.
constexpr int kMostSectionsWalked = 64;

// Loads one section after another with a single section object on one stream
// that the host opened, until a load finds nothing: each load must start
// exactly after the end-marker line of the one before.
template <typename Section, typename Load>
void Walk(const char* name, const std::string& path, Load load)
{
    // A folder opens on Linux only; the host's walk treats it as unopened on
    // both, as the library's own loads do.
    std::error_code error;
    std::FILE* stream = std::filesystem::is_directory(path, error) ? nullptr : std::fopen(path.c_str(), "r");
    if (stream == nullptr) {
        std::fprintf(out, "walk %s: not opened\n", name);
        return;
    }
    Section section;
    for (int i = 0; i < kMostSectionsWalked; ++i) {
        const bool found = UnderLoadLocale([&] { return load(section, stream, i); });
        std::fprintf(out, "walk %s %d -> %d\n", name, i, found ? 1 : 0);
        Messages("  load");
        Dump(section);
        if (!found) {
            break;
        }
    }
    std::fclose(stream);
}

void DumpFile(std::string path)
{
    std::fprintf(out, "== %s\n", Escaped(path).c_str());

    CQUIBNOLDINTOUTObj nold = UnderLoadLocale([&] { return CQUIBNOLDINTOUTObj(&path[0]); });
    Messages("NOLD");
    Dump(nold.diag);
    Dump(nold.geox);
    CQUIBNOLDINTOUTObj noldCopy(nold);
    Dump(noldCopy.geox);

    CQUIBPIRKINTOUTObj pirk = UnderLoadLocale([&] { return CQUIBPIRKINTOUTObj(&path[0]); });
    Messages("PIRK");
    Dump(pirk.cont);
    Dump(pirk.geox);
    Dump(pirk.altd);
    Flag("PIRK reload", UnderLoadLocale([&] { return pirk.LoadQUIBPIRKData(&path[0]); }));
    Messages("PIRK reload");
    Dump(pirk.altd);

    Walk<CQUIBNOLDINTOUTObj_DIAG>("DIAGNOSTICS", path,
        [](CQUIBNOLDINTOUTObj_DIAG& s, std::FILE* f, int) { return s.LoadQUIBNOLDData(f); });
    Walk<CQUIBNOLDINTOUTObj_GEOX>("GEOM", path,
        [](CQUIBNOLDINTOUTObj_GEOX& s, std::FILE* f, int) { return s.LoadQUIBNOLDData(f); });
    Walk<CQUIBPIRKINTOUTObj_CONT>("CONT", path,
        [](CQUIBPIRKINTOUTObj_CONT& s, std::FILE* f, int) { return s.LoadQUIBPIRKData(f); });
    Walk<CQUIBPIRKINTOUTObj_GEOX>("GEOX", path,
        [](CQUIBPIRKINTOUTObj_GEOX& s, std::FILE* f, int) { return s.LoadQUIBPIRKData(f); });
    // Design numbers 1, 2, 3, ... in turn: each search goes on from where the
    // one before stopped.
    Walk<CQUIBPIRKINTOUTObj_ALTD>("ALTD", path,
        [](CQUIBPIRKINTOUTObj_ALTD& s, std::FILE* f, int i) { return s.LoadQUIBPIRKData(f, i + 1); });
}

std::vector<std::string> ReadList(const char* listPath)
{
    std::vector<std::string> paths;
    std::FILE* list = std::fopen(listPath, "rb");
    if (list == nullptr) {
        std::fprintf(stderr, "cannot open the list %s\n", listPath);
        std::exit(2);
    }
    std::string line;
    int c = 0;
    while ((c = std::fgetc(list)) != EOF) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!line.empty()) {
                paths.push_back(line);
            }
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty()) {
        paths.push_back(line);
    }
    std::fclose(list);
    return paths;
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    if (argc == 5 && std::strcmp(argv[1], "--locale") == 0) {
        loadLocale = argv[2];
        if (std::setlocale(LC_ALL, loadLocale) == nullptr) {
            std::fprintf(stderr, "no locale %s here\n", loadLocale);
            return 3;
        }
        std::setlocale(LC_ALL, "C");
        first = 3;
    } else if (argc != 3) {
        std::fprintf(stderr, "usage: %s [--locale NAME] LIST OUTPUT\n", argv[0]);
        return 2;
    }
    const char* listPath = argv[first];
    const char* outputPath = argv[first + 1];
    const std::vector<std::string> paths = ReadList(listPath);
    out = std::fopen(outputPath, "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", outputPath);
        return 2;
    }
    MessageCapture messages(std::string(outputPath) + ".stdout");
    capture = &messages;

    Integer("fnReadQUIBUtil", true, fnReadQUIBUtil(nullptr));
    Integer("nReadQUIBUtil", true, nReadQUIBUtil);
    for (const std::string& path : paths) {
        DumpFile(path);
    }
    std::fclose(out);
    std::fprintf(stderr, "%zu files dumped\n", paths.size());
    return 0;
}
