// The C interface's own objects, built with an allocation hook: the UTF-8
// decoding of its paths and the UTF-8 form of UTF-16 ones, out of memory at every allocation of a read and of
// a table, messages captured on several threads at once, and (POSIX) how
// printed messages reach standard output. Argument: the folder of the
// fixtures.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Platform.h"
#include "ReadQUIBUtilC.h"
#include "Text.h"
#include "read/InputFile.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

int failures = 0;
const char* fixtureDir = ".";

#define CHECK(condition)                                                                 \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);         \
            ++failures;                                                                  \
        }                                                                                \
    } while (0)

struct Path {
    char text[1024];
};

Path Fixture(const char* name)
{
    Path path;
    snprintf(path.text, sizeof path.text, "%s/%s", fixtureDir, name);
    return path;
}

const char* const kFiles[] = {"nold_known.intout", "pirk_known.intout", "nold_cut_off.intout",
                              "pirk_other_design.intout"};
constexpr int kFileCount = sizeof kFiles / sizeof kFiles[0];

// Opens a file with `open(&result)` while 0, 1, 2, ... allocations are
// allowed, until the open succeeds: each failed one must give
// READQUIB_ERROR_MEMORY, "out of memory" and no handle. Returns how many
// failed.
template <typename Open>
int OpenFailures(Open open)
{
    int failed = 0;
    for (long allowed = 0;; ++allowed) {
        readquib_result* result = reinterpret_cast<readquib_result*>(&failures);
        readquib_c_test_limit_allocations(allowed);
        const int status = open(&result);
        readquib_c_test_limit_allocations(-1);
        if (status == READQUIB_OK) {
            readquib_close(result);
            return failed;
        }
        CHECK(status == READQUIB_ERROR_MEMORY && result == nullptr);
        CHECK(strcmp(readquib_error_text(), "out of memory") == 0);
        ++failed;
        if (allowed > 1000) {
            CHECK(!"a read that never succeeds");
            return failed;
        }
    }
}

// Every allocation of a read fails in turn: each gives READQUIB_ERROR_MEMORY
// and no handle, until enough are allowed.
void TestOutOfMemory()
{
    for (const char* name : kFiles) {
        const Path path = Fixture(name);
        const int failed = OpenFailures([&](readquib_result** result) {
            return readquib_open(path.text, READQUIB_KIND_AUTO, READQUIB_MESSAGES_CAPTURE, result);
        });
        CHECK(failed >= 2);
    }

    // A UTF-16 path: its UTF-8 form is one allocation more.
    {
        const Path path = Fixture(kFiles[0]);
        uint16_t wide[1024];
        size_t units = 0;
        for (; path.text[units] != '\0'; ++units) {
            wide[units] = static_cast<unsigned char>(path.text[units]);
        }
        wide[units] = 0;
        const int failed = OpenFailures([&](readquib_result** result) {
            return readquib_open_utf16(wide, READQUIB_KIND_AUTO, READQUIB_MESSAGES_CAPTURE, result);
        });
        CHECK(failed >= 3);
    }

    Path paths[kFileCount];
    const char* list[kFileCount];
    for (int i = 0; i < kFileCount; ++i) {
        paths[i] = Fixture(kFiles[i]);
        list[i] = paths[i].text;
    }
    int failed = 0;
    for (long allowed = 0;; ++allowed) {
        readquib_table* table = reinterpret_cast<readquib_table*>(&failures);
        readquib_c_test_limit_allocations(allowed);
        const int status = readquib_read_table(list, kFileCount, READQUIB_KIND_AUTO, 2, nullptr, nullptr, &table);
        readquib_c_test_limit_allocations(-1);
        if (status == READQUIB_OK) {
            CHECK(readquib_table_rows(table) == static_cast<size_t>(kFileCount));
            readquib_table_free(table);
            break;
        }
        CHECK(status == READQUIB_ERROR_MEMORY && table == nullptr);
        ++failed;
        if (allowed > 10000) {
            CHECK(!"a table that never succeeds");
            break;
        }
    }
    CHECK(failed > 100);
}

// The messages a single read captures of each file.
char g_expected[kFileCount][1024];

struct CaptureThread {
    int first;
    size_t mismatches;
};

void CaptureMany(void* argument)
{
    CaptureThread& self = *static_cast<CaptureThread*>(argument);
    for (int repeat = 0; repeat < 60; ++repeat) {
        const int file = (self.first + repeat) % kFileCount;
        const bool silent = repeat % 3 == 2;
        const Path path = Fixture(kFiles[file]);
        readquib_result* result = nullptr;
        char text[1024];
        if (readquib_open(path.text, READQUIB_KIND_AUTO,
                          silent ? READQUIB_MESSAGES_SILENT : READQUIB_MESSAGES_CAPTURE, &result) != READQUIB_OK ||
            readquib_messages(result, text, sizeof text, nullptr) != READQUIB_OK ||
            strcmp(text, silent ? "" : g_expected[file]) != 0) {
            readquib_c::FetchIncrement(&self.mismatches);
        }
        readquib_close(result);
    }
}

// Reads on eight threads at once each capture their own messages, whole,
// and nothing of the others'.
void TestCaptureOnManyThreads()
{
    for (int file = 0; file < kFileCount; ++file) {
        const Path path = Fixture(kFiles[file]);
        readquib_result* result = nullptr;
        CHECK(readquib_open(path.text, READQUIB_KIND_AUTO, READQUIB_MESSAGES_CAPTURE, &result) == READQUIB_OK);
        CHECK(readquib_messages(result, g_expected[file], sizeof g_expected[file], nullptr) == READQUIB_OK);
        CHECK(strstr(g_expected[file], " section found") != nullptr);
        readquib_close(result);
    }
    constexpr int kThreads = 8;
    CaptureThread threads[kThreads];
    readquib_c::Thread* running[kThreads];
    for (int i = 0; i < kThreads; ++i) {
        threads[i] = CaptureThread{i, 0};
        running[i] = readquib_c::StartThread(&CaptureMany, &threads[i]);
        CHECK(running[i] != nullptr);
    }
    for (int i = 0; i < kThreads; ++i) {
        if (running[i] != nullptr) {
            readquib_c::JoinThread(running[i]);
        }
        CHECK(threads[i].mismatches == 0);
    }
}

#if !defined(_WIN32)
// In a child whose standard output is `output`: a PRINT read, then a byte on
// `ready`, then it waits for a byte on `go` and exits (which flushes).
pid_t PrintingChild(int output, int ready, int go)
{
    const pid_t child = fork();
    if (child == 0) {
        dup2(output, 1);
        readquib_result* result = nullptr;
        const Path path = Fixture("nold_known.intout");
        readquib_open(path.text, READQUIB_KIND_NOLD, READQUIB_MESSAGES_PRINT, &result);
        readquib_close(result);
        const Path missing = Fixture("no_such_file.intout");
        readquib_open(missing.text, READQUIB_KIND_NOLD, READQUIB_MESSAGES_PRINT, &result);
        char byte = 'r';
        if (write(ready, &byte, 1) != 1 || read(go, &byte, 1) != 1) {
            _exit(2);
        }
        exit(0);
    }
    return child;
}

// What arrives on `fd` within `milliseconds`.
size_t Arrived(int fd, int milliseconds, char* text, size_t size)
{
    size_t used = 0;
    struct pollfd poller = {fd, POLLIN, 0};
    while (used + 1 < size && poll(&poller, 1, milliseconds) > 0 && (poller.revents & POLLIN) != 0) {
        const ssize_t got = read(fd, text + used, size - 1 - used);
        if (got <= 0) {
            break;
        }
        used += static_cast<size_t>(got);
        milliseconds = 100;
    }
    text[used] = '\0';
    return used;
}

// As the Windows runtime does: into the stream's buffer on a pipe (until
// exit), at once on a terminal.
void TestPrintReachesStandardOutput()
{
    static const char kFirst[] = " %%DIAGNOSTICS section found";
    for (int terminal = 0; terminal <= 1; ++terminal) {
        int output[2];
        int ready[2];
        int go[2];
        CHECK(pipe(ready) == 0 && pipe(go) == 0);
        if (terminal) {
            const int master = posix_openpt(O_RDWR | O_NOCTTY);
            CHECK(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
            output[0] = master;
            output[1] = open(ptsname(master), O_RDWR | O_NOCTTY);
            CHECK(output[1] >= 0);
        } else {
            CHECK(pipe(output) == 0);
        }
        fflush(stdout);
        const pid_t child = PrintingChild(output[1], ready[1], go[0]);
        char byte = 0;
        CHECK(read(ready[0], &byte, 1) == 1);
        char text[4096];
        const size_t before = Arrived(output[0], terminal ? 2000 : 200, text, sizeof text);
        if (terminal) {
            CHECK(before > 0 && strncmp(text, kFirst, sizeof kFirst - 1) == 0);
            // A file that cannot be opened is told as the C++ classes tell it.
            CHECK(strstr(text, "arrayUnable to open input file : ") != nullptr);
        } else {
            CHECK(before == 0);
        }
        CHECK(write(go[1], &byte, 1) == 1);
        int status = -1;
        waitpid(child, &status, 0);
        CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (!terminal) {
            close(output[1]);
            CHECK(Arrived(output[0], 2000, text, sizeof text) > 0 && strncmp(text, kFirst, sizeof kFirst - 1) == 0);
        } else {
            close(output[1]);
        }
        close(output[0]);
        close(ready[0]);
        close(ready[1]);
        close(go[0]);
        close(go[1]);
    }
}
#endif

// The UTF-8 decoding by which Windows opens a C interface path.
void TestUtf8ToUtf16()
{
    struct Case {
        const char* text;
        bool valid;
        unsigned units[4];
    };
    static const Case kCases[] = {
        {"a/", true, {'a', '/', 0}},
        {"\xc3\xa9", true, {0xE9, 0}},
        {"\xe6\xb8\xa9", true, {0x6E29, 0}},
        {"\xf0\x9f\x98\x80", true, {0xD83D, 0xDE00, 0}},
        {"\xc0\x80", false, {0}},          // overlong
        {"\xed\xa0\x80", false, {0}},     // a surrogate
        {"\xf4\x90\x80\x80", false, {0}}, // beyond U+10FFFF
        {"\xc3", false, {0}},              // cut off
        {"\x80", false, {0}},
    };
    for (const Case& c : kCases) {
        wchar_t out[8] = {};
        const bool valid = readquib::Utf8ToUtf16(c.text, out, 8);
        CHECK(valid == c.valid);
        for (int i = 0; valid && i < 4; ++i) {
            CHECK(static_cast<unsigned>(out[i]) == c.units[i]);
            if (c.units[i] == 0) {
                break;
            }
        }
    }
    wchar_t small[2];
    CHECK(readquib::Utf8ToUtf16("a", small, 2));
    CHECK(!readquib::Utf8ToUtf16("ab", small, 2));
    CHECK(!readquib::Utf8ToUtf16("\xf0\x9f\x98\x80", small, 2));
}

// The UTF-8 form of a UTF-16 path; a well-formed one decodes back to its
// own units, the wide name Windows opens.
void TestUtf16ToUtf8()
{
    struct Case {
        uint16_t units[4];
        const char* text;
        bool wellFormed;
    };
    static const Case kCases[] = {
        {{'a', '/', 0}, "a/", true},
        {{0xE4, 0}, "\xc3\xa4", true},
        {{0x394, 0x3C4, 0}, "\xce\x94\xcf\x84", true},
        {{0x6362, 0}, "\xe6\x8d\xa2", true},
        {{0x7F, 0}, "\x7f", true},
        {{0x80, 0}, "\xc2\x80", true},
        {{0x7FF, 0}, "\xdf\xbf", true},
        {{0x800, 0}, "\xe0\xa0\x80", true},                  // the first of three bytes
        {{0xFFFF, 0}, "\xef\xbf\xbf", true},
        {{0xD800, 0xDC00, 0}, "\xf0\x90\x80\x80", true},     // the first of four
        {{0xD83D, 0xDE00, 0}, "\xf0\x9f\x98\x80", true},
        {{0xDBFF, 0xDFFF, 0}, "\xf4\x8f\xbf\xbf", true},
        {{0}, "", true},
        {{0xD83D, 0}, "\xef\xbf\xbd", false},                // a high surrogate at the end
        {{0xD83D, 'a', 0}, "\xef\xbf\xbd" "a", false},       // a high one before another unit
        {{0xDE00, 0xD83D, 0}, "\xef\xbf\xbd\xef\xbf\xbd", false}, // the pair reversed
        {{'x', 0xDC00, 0}, "x\xef\xbf\xbd", false},          // a low one alone
    };
    for (const Case& c : kCases) {
        bool wellFormed = !c.wellFormed;
        char* text = readquib_c::Utf16ToUtf8(c.units, &wellFormed);
        CHECK(text != nullptr);
        if (text == nullptr) {
            continue;
        }
        CHECK(strcmp(text, c.text) == 0);
        CHECK(wellFormed == c.wellFormed);
        if (c.wellFormed) {
            wchar_t back[8] = {};
            CHECK(readquib::Utf8ToUtf16(text, back, 8));
            for (int i = 0; i < 4; ++i) {
                CHECK(static_cast<unsigned>(back[i]) == c.units[i]);
                if (c.units[i] == 0) {
                    break;
                }
            }
        }
        readquib_c::Release(text);
    }
}

// Numbers in the interface's texts (problems, reasons): integers with their
// sign, reals in the shortest form that reads back, as every output writes
// them, with six digits after the point before an exponent is used.
void TestTextNumbers()
{
    struct IntegerCase {
        long number;
        const char* text;
    };
    static const IntegerCase kIntegers[] = {
        {0, "0"}, {7, "7"}, {-1, "-1"}, {-12, "-12"}, {2147483647L, "2147483647"}, {-2147483647L - 1, "-2147483648"},
    };
    for (const IntegerCase& c : kIntegers) {
        readquib_c::TextBuilder text;
        text.AppendNumber(c.number);
        if (strcmp(text.Text(), c.text) != 0) {
            printf("  %ld written as \"%s\", expected \"%s\"\n", c.number, text.Text(), c.text);
            ++failures;
        }
    }
    {
        readquib_c::TextBuilder text;
        text.AppendNumber(LONG_MIN);
        CHECK(strcmp(text.Text(), sizeof(long) == 8 ? "-9223372036854775808" : "-2147483648") == 0);
    }
    struct RealCase {
        double number;
        const char* text;
    };
    static const RealCase kReals[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {0.6096, "0.6096"},
        {-0.5, "-0.5"},
        {-3.0, "-3"},
        {100000.0, "100000"},
        {478.0, "478"},
        {0.00001, "0.00001"},
        {0.000012, "0.000012"},
        {0.000001, "1e-06"},
        {-0.000001, "-1e-06"},
        {1e16, "10000000000000000"},
        {1e17, "1e+17"},
        {1.5e300, "1.5e+300"},
        {5e-324, "5e-324"},
        {0.1 + 0.2, "0.30000000000000004"},
        {20.916000000000004, "20.916000000000004"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const RealCase& c : kReals) {
        readquib_c::TextBuilder text;
        text.AppendReal(c.number);
        if (strcmp(text.Text(), c.text) != 0) {
            printf("  %.17g written as \"%s\", expected \"%s\"\n", c.number, text.Text(), c.text);
            ++failures;
        }
    }
    double infinity = 1e308;
    infinity *= 10;
    const double nan = infinity - infinity;
    const char* const kNonFinite[][2] = {{"inf", "-inf"}, {"nan", "-nan"}};
    const double kValues[][2] = {{infinity, -infinity}, {-nan, nan}};
    for (int i = 0; i < 2; ++i) {
        for (int sign = 0; sign < 2; ++sign) {
            readquib_c::TextBuilder text;
            double value = kValues[i][sign];
            unsigned char bits[sizeof value];
            memcpy(bits, &value, sizeof value);
            // The sign bit decides, whichever NaN the arithmetic gave.
            const bool negative = (bits[sizeof value - 1] & 0x80) != 0;
            text.AppendReal(value);
            CHECK(strcmp(text.Text(), kNonFinite[i][negative ? 1 : 0]) == 0);
        }
    }
}

// A text grown by pieces of every length across the first sizes it takes
// holds every piece and its zero (the ASan build sees any byte past the
// block).
void TestTextGrowth()
{
    char piece[300];
    memset(piece, 'x', sizeof piece);
    for (size_t first = 0; first <= 260; ++first) {
        for (size_t second = 0; second <= 260; second += first % 7 == 0 ? 1 : 13) {
            readquib_c::TextBuilder text;
            text.Append(piece, first);
            text.Append("y", 1);
            text.Append(piece, second);
            const size_t length = first + 1 + second;
            if (text.Failed() || text.Length() != length || strlen(text.Text()) != length ||
                text.Text()[first] != 'y') {
                printf("  %lu, 1 and %lu characters give %lu\n", static_cast<unsigned long>(first),
                       static_cast<unsigned long>(second), static_cast<unsigned long>(strlen(text.Text())));
                ++failures;
                return;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        fixtureDir = argv[1];
    }
    TestUtf8ToUtf16();
    TestUtf16ToUtf8();
    TestTextNumbers();
    TestTextGrowth();
    TestOutOfMemory();
    TestCaptureOnManyThreads();
#if !defined(_WIN32)
    TestPrintReachesStandardOutput();
#endif
    printf("%s\n", failures == 0 ? "all checks passed" : "some checks failed");
    return failures == 0 ? 0 : 1;
}
