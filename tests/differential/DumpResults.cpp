// Dumps everything the library hands out for each INTOUT file of a list: the
// value and flag of every getter, the unit and letter bytes it wrote, and the
// exact messages it printed on standard output. Built for Linux, for the
// MinGW DLL and for the MSVC-mode DLL from the public header and the
// catalogue of values alone, with the C runtime only, so that the dumps of
// the same files can be compared byte for byte.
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
#include <fcntl.h>
#include <inttypes.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#define dup2 _dup2
#define close _close
#define open _open
#else
#include <unistd.h>
#define O_BINARY 0
#endif

#include "ReadQUIBUtil.h"
#include "support/SectionValues.h"

namespace {

// Unit and letter buffers start with this byte in every place, so the dump
// shows exactly which bytes a getter wrote.
constexpr unsigned char kUntouched = 0xA5;
constexpr size_t kBufferBytes = 6;
// Longer paths are no input of this test.
constexpr size_t kPathBytes = 4096;

FILE* out = nullptr;

[[noreturn]] void Fail(const char* what, const char* detail)
{
    fprintf(stderr, "%s %s\n", what, detail);
    exit(2);
}

// Printable ASCII as it is, every other byte (and the backslash) as \xNN.
void WriteEscaped(const char* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            fputc(c, out);
        } else {
            fprintf(out, "\\x%02X", c);
        }
    }
}

// Standard output goes to a file of its own for the whole run; after each load
// the bytes it gained are the messages of that load.
FILE* messagesReader = nullptr;

void CaptureStandardOutput(const char* path)
{
    fflush(stdout);
    const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_BINARY, 0600);
    if (file < 0 || dup2(file, 1) < 0) {
        Fail("cannot capture standard output in", path);
    }
    close(file);
    messagesReader = fopen(path, "rb");
    if (messagesReader == nullptr) {
        Fail("cannot read back", path);
    }
}

// Writes everything printed since the previous call, escaped.
void Messages(const char* what)
{
    fflush(stdout);
    fprintf(out, "%s messages \"", what);
    // A seek to where the reader stands clears its end-of-file state, on
    // the stream and, in the Windows runtime, on the descriptor below it.
    fseek(messagesReader, ftell(messagesReader), SEEK_SET);
    char chunk[4096];
    size_t got = 0;
    while ((got = fread(chunk, 1, sizeof chunk, messagesReader)) > 0) {
        WriteEscaped(chunk, got);
    }
    fprintf(out, "\"\n");
}

// The locale the loads run under; null for "C" throughout.
const char* loadLocale = nullptr;

// Runs one load, or a constructor that loads, under the load locale.
template <typename Load>
auto UnderLoadLocale(Load load)
{
    if (loadLocale != nullptr) {
        setlocale(LC_ALL, loadLocale);
    }
    auto result = load();
    if (loadLocale != nullptr) {
        setlocale(LC_ALL, "C");
    }
    return result;
}

void WriteBytes(const unsigned char* buffer)
{
    for (size_t i = 0; i < kBufferBytes; ++i) {
        fprintf(out, "%s%02X", i == 0 ? "" : " ", buffer[i]);
    }
}

// Whether the value lies exactly halfway between two 17-digit texts: the
// runtimes round such a tie apart (glibc to the even digit, the UCRT away
// from zero). A tie shows as an 18th significant digit 5 with only zeros
// after it in the value's exact digits.
bool IsTieAtSeventeenDigits(double value)
{
    char digits[64];
    // "d.ddd...e+XX": significant digit k (from 1) at index k, from 2 on.
    snprintf(digits, sizeof digits, "%.30e", value < 0 ? -value : value);
    if (digits[18] != '5') {
        return false;
    }
    for (int i = 19; i <= 31; ++i) {
        if (digits[i] != '0') {
            return false;
        }
    }
    return true;
}

// The %.17g text of the runtimes differs only for infinities and NaNs, which
// the bits tell apart anyway, and for ties, written with all their digits.
void WriteDoubleText(double value)
{
    if (value != value) {
        fputs("nan", out);
    } else if (value > 1.7976931348623157e308) {
        fputs("inf", out);
    } else if (value < -1.7976931348623157e308) {
        fputs("-inf", out);
    } else if (IsTieAtSeventeenDigits(value)) {
        // The exact value has 18 digits, all of which %.40g prints.
        fprintf(out, "%.40g", value);
    } else {
        fprintf(out, "%.17g", value);
    }
}

struct Buffer {
    unsigned char bytes[kBufferBytes];
    Buffer() { memset(bytes, kUntouched, sizeof bytes); }
    char* Text() { return reinterpret_cast<char*>(bytes); }
};

// Writes each value with its getter's flag and the bytes it wrote.
struct DumpValue {
    template <typename Section>
    void Integer(Section& object, bool (Section::*getter)(int&), const char* name)
    {
        int value = -7;
        const bool flag = (object.*getter)(value);
        fprintf(out, "%s -> %d %d\n", name, flag ? 1 : 0, value);
    }

    template <typename Section>
    void Real(Section& object, bool (Section::*getter)(double&, char*), const char* name, const char*)
    {
        double value = -7.0;
        Buffer unit;
        const bool flag = (object.*getter)(value, unit.Text());
        uint64_t bits = 0;
        memcpy(&bits, &value, sizeof bits);
        fprintf(out, "%s -> %d %016" PRIX64 " ", name, flag ? 1 : 0, bits);
        WriteDoubleText(value);
        fputs(" unit [", out);
        WriteBytes(unit.bytes);
        fputs("]\n", out);
    }

    template <typename Section>
    void Letters(Section& object, bool (Section::*getter)(char*), const char* name)
    {
        Buffer letter;
        const bool flag = (object.*getter)(letter.Text());
        fprintf(out, "%s(char*) -> %d [", name, flag ? 1 : 0);
        WriteBytes(letter.bytes);
        fputs("]\n", out);
    }
};

// Every getter of the section object, in the catalogue's order.
template <typename Section>
void Dump(Section& object)
{
    DumpValue dump;
    readquib_test::ForEachValueOf(object, dump);
}

// The longest walk of one section code over a stream of the host's own.
constexpr int kMostSectionsWalked = 64;

bool IsDirectory(const char* path)
{
    struct stat status;
    return stat(path, &status) == 0 && (status.st_mode & S_IFMT) == S_IFDIR;
}

// Loads one section after another with a single section object on one stream
// that the host opened, until a load finds nothing: each load must start
// exactly after the end-marker line of the one before.
template <typename Section, typename Load>
void Walk(const char* name, const char* path, Load load)
{
    // A folder opens on Linux only; the host's walk treats it as unopened on
    // both, as the library's own loads do.
    FILE* stream = IsDirectory(path) ? nullptr : fopen(path, "r");
    if (stream == nullptr) {
        fprintf(out, "walk %s: not opened\n", name);
        return;
    }
    Section section;
    for (int i = 0; i < kMostSectionsWalked; ++i) {
        const bool found = UnderLoadLocale([&] { return load(section, stream, i); });
        fprintf(out, "walk %s %d -> %d\n", name, i, found ? 1 : 0);
        Messages("  load");
        Dump(section);
        if (!found) {
            break;
        }
    }
    fclose(stream);
}

void DumpFile(char* path)
{
    fputs("== ", out);
    WriteEscaped(path, strlen(path));
    fputs("\n", out);

    CQUIBNOLDINTOUTObj nold = UnderLoadLocale([&] { return CQUIBNOLDINTOUTObj(path); });
    Messages("NOLD");
    Dump(nold.diag);
    Dump(nold.geox);
    CQUIBNOLDINTOUTObj noldCopy(nold);
    Dump(noldCopy.geox);

    CQUIBPIRKINTOUTObj pirk = UnderLoadLocale([&] { return CQUIBPIRKINTOUTObj(path); });
    Messages("PIRK");
    Dump(pirk.cont);
    Dump(pirk.geox);
    Dump(pirk.altd);
    const bool reloaded = UnderLoadLocale([&] { return pirk.LoadQUIBPIRKData(path); });
    fprintf(out, "PIRK reload -> %d\n", reloaded ? 1 : 0);
    Messages("PIRK reload");
    Dump(pirk.altd);

    Walk<CQUIBNOLDINTOUTObj_DIAG>("DIAGNOSTICS", path,
        [](CQUIBNOLDINTOUTObj_DIAG& s, FILE* f, int) { return s.LoadQUIBNOLDData(f); });
    Walk<CQUIBNOLDINTOUTObj_GEOX>("GEOM", path,
        [](CQUIBNOLDINTOUTObj_GEOX& s, FILE* f, int) { return s.LoadQUIBNOLDData(f); });
    Walk<CQUIBPIRKINTOUTObj_CONT>("CONT", path,
        [](CQUIBPIRKINTOUTObj_CONT& s, FILE* f, int) { return s.LoadQUIBPIRKData(f); });
    Walk<CQUIBPIRKINTOUTObj_GEOX>("GEOX", path,
        [](CQUIBPIRKINTOUTObj_GEOX& s, FILE* f, int) { return s.LoadQUIBPIRKData(f); });
    // Design numbers 1, 2, 3, ... in turn: each search goes on from where the
    // one before stopped.
    Walk<CQUIBPIRKINTOUTObj_ALTD>("ALTD", path,
        [](CQUIBPIRKINTOUTObj_ALTD& s, FILE* f, int i) { return s.LoadQUIBPIRKData(f, i + 1); });
}

// Dumps the file of every line of the list (LF or CR LF; empty lines skipped).
size_t DumpListed(const char* listPath)
{
    FILE* list = fopen(listPath, "rb");
    if (list == nullptr) {
        Fail("cannot open the list", listPath);
    }
    size_t files = 0;
    char path[kPathBytes];
    size_t length = 0;
    for (int c = fgetc(list);; c = fgetc(list)) {
        if (c == EOF || c == '\n') {
            if (length > 0 && path[length - 1] == '\r') {
                --length;
            }
            if (length > 0) {
                path[length] = '\0';
                DumpFile(path);
                ++files;
            }
            length = 0;
            if (c == EOF) {
                break;
            }
        } else if (length + 1 < sizeof path) {
            path[length++] = static_cast<char>(c);
        } else {
            Fail("a path too long in", listPath);
        }
    }
    fclose(list);
    return files;
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    if (argc == 5 && strcmp(argv[1], "--locale") == 0) {
        loadLocale = argv[2];
        if (setlocale(LC_ALL, loadLocale) == nullptr) {
            fprintf(stderr, "no locale %s here\n", loadLocale);
            return 3;
        }
        setlocale(LC_ALL, "C");
        first = 3;
    } else if (argc != 3) {
        fprintf(stderr, "usage: %s [--locale NAME] LIST OUTPUT\n", argv[0]);
        return 2;
    }
    const char* listPath = argv[first];
    const char* outputPath = argv[first + 1];
    out = fopen(outputPath, "wb");
    if (out == nullptr) {
        Fail("cannot write", outputPath);
    }
    char messagesPath[kPathBytes];
    snprintf(messagesPath, sizeof messagesPath, "%s.stdout", outputPath);
    CaptureStandardOutput(messagesPath);

    fprintf(out, "fnReadQUIBUtil -> 1 %d\n", fnReadQUIBUtil(nullptr));
    fprintf(out, "nReadQUIBUtil -> 1 %d\n", nReadQUIBUtil);
    const size_t files = DumpListed(listPath);
    fclose(out);
    fprintf(stderr, "%u files dumped\n", static_cast<unsigned>(files));
    return 0;
}
