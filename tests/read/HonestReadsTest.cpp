// What a read hands out where the file does not hold the number it seems to:
// a run that stopped mid-write, counts beyond the 32-bit range, a failing
// read. Through the C interface, which says what became of every value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ReadQUIBUtilC.h"
#include "support/TestSupport.h"

using readquib_test::TempFile;

namespace {

std::string Example(const char* name)
{
    std::ifstream in(std::string(READQUIB_EXAMPLES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The bytes up to and including `through`, which the text holds once.
std::string CutAfter(const std::string& text, const std::string& through)
{
    const size_t at = text.find(through);
    EXPECT_NE(std::string::npos, at) << through;
    return text.substr(0, at + through.size());
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    return text.replace(at, from.size(), to);
}

class Read {
public:
    explicit Read(const std::string& bytes) : file_(bytes)
    {
        EXPECT_EQ(READQUIB_OK, readquib_open(file_.Path().c_str(), READQUIB_KIND_AUTO, READQUIB_MESSAGES_SILENT,
                                             &result_));
    }
    ~Read() { readquib_close(result_); }
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;

    int State(const char* name) const
    {
        int state = -1;
        EXPECT_EQ(READQUIB_OK, readquib_value_state(result_, name, &state)) << name;
        return state;
    }
    double Real(const char* name) const
    {
        double value = -1.0;
        readquib_get_double(result_, name, &value, nullptr, 0);
        return value;
    }
    int Integer(const char* name) const
    {
        int value = -1;
        readquib_get_int(result_, name, &value);
        return value;
    }
    int Status() const
    {
        int status = -1;
        readquib_file_status(result_, &status);
        return status;
    }
    std::string Problems() const
    {
        char text[2048] = {};
        readquib_problems(result_, text, sizeof text, nullptr);
        return text;
    }
    // Whether one of the problems is `line`, whole.
    bool HasProblem(const std::string& line) const
    {
        return ("\n" + Problems() + "\n").find("\n" + line + "\n") != std::string::npos;
    }

private:
    TempFile file_;
    readquib_result* result_ = nullptr;
};

const int kRead = READQUIB_VALUE_READ;
const int kNotWhole = READQUIB_VALUE_NOT_WHOLE;
const int kNotHeld = READQUIB_VALUE_NOT_HELD;

// The shell-and-tube example cut off in the GEOM line of the tube lengths
// (position 48, then 49), CR LF as the file has them.
TEST(HonestReads, AFileThatEndsInsideAToken)
{
    const std::string example = Example("shell-and-tube.intout");
    const std::string lengths = "  0.60960E+01  0.59436E+01";
    struct Case {
        std::string through;       // the file ends after this
        bool endOfText;            // a 0x1A and more bytes follow instead
        int lengthState;           // geox_Tube_length, position 48
        double length;             // as the library reads it
        int effectiveState;        // geox_Tube_lengtheffect, position 49
        const char* problem;       // a line of the problems, or ""
    } cases[] = {
        {"  0.6", false, kNotWhole, 0.6, kNotHeld,
         "GEOM position 48: \"0.6\" is cut off by the end of the file, read as 0.6"},
        {"  0.609", false, kNotWhole, 0.609, kNotHeld,
         "GEOM position 48: \"0.609\" is cut off by the end of the file, read as 0.609"},
        {"  0.60960E+", false, kNotWhole, 0.6096, kNotHeld,
         "GEOM position 48: \"0.60960E+\" is cut off by the end of the file, read as 0.6096"},
        {"  ", false, kNotWhole, 0.0, kNotHeld, "GEOM position 48: \"\" is cut off by the end of the file, read as 0"},
        {"  0.609", true, kNotWhole, 0.609, kNotHeld,
         "GEOM position 48: \"0.609\" is cut off by the end of the file, read as 0.609"},
        // The input ends with a column: the column is whole, the next not held.
        {"  0.60960E+01", false, kRead, 6.096, kNotHeld, ""},
        {"  0.60960E+01", true, kRead, 6.096, kNotHeld, ""},
        {lengths + "  0.0", false, kRead, 6.096, kRead, ""},
        {lengths + "  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00\r\n", false, kRead, 6.096, kRead, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cut after \"" + c.through + "\"" + (c.endOfText ? " and a 0x1A" : ""));
        const std::string line = CutAfter(example, "\n" + lengths);
        std::string bytes = line.substr(0, line.size() - lengths.size()) + c.through;
        if (c.endOfText) {
            bytes += "\x1a" + example.substr(bytes.size());
        }
        const Read read(bytes);
        EXPECT_EQ(c.lengthState, read.State("geox_Tube_length"));
        EXPECT_EQ(c.length, read.Real("geox_Tube_length"));
        EXPECT_EQ(c.effectiveState, read.State("geox_Tube_lengtheffect"));
        EXPECT_EQ(kNotHeld, read.State("geox_Bundle_numtubes"));
        EXPECT_EQ(READQUIB_FILE_WARNING, read.Status());
        EXPECT_TRUE(read.HasProblem("GEOM section ends without its end marker")) << read.Problems();
        if (c.problem[0] != '\0') {
            EXPECT_TRUE(read.HasProblem(c.problem)) << read.Problems();
        } else {
            EXPECT_EQ(std::string::npos, read.Problems().find("cut off")) << read.Problems();
        }
    }
}

// A count whose token is outside the 32-bit range, or no number, keeps the
// library's value and is flagged with its token and that value.
TEST(HonestReads, CountsBeyondTheIntegerRange)
{
    const std::string example = Example("shell-and-tube.intout");
    const std::string tubes = "  0.47800E+03";
    const std::string warnings = " %%DIAGNOSTICS\r\n            3            2";
    struct Case {
        std::string from, to;
        const char* name;
        int state;
        int value;
        const char* problem;
    } cases[] = {
        {tubes, "  0.10000E+11", "geox_Bundle_numtubes", kNotWhole, -2147483647 - 1,
         "GEOM position 55: \"0.10000E+11\" is outside the 32-bit integer range, read as -2147483648"},
        {tubes, "          INF", "geox_Bundle_numtubes", kNotWhole, -2147483647 - 1,
         "GEOM position 55: \"INF\" is outside the 32-bit integer range, read as -2147483648"},
        {tubes, "         -NAN", "geox_Bundle_numtubes", kNotWhole, -2147483647 - 1,
         "GEOM position 55: \"-NAN\" is not a number, read as -2147483648"},
        {tubes, "-0.2147483E10", "geox_Bundle_numtubes", kRead, -2147483000, ""},
        {tubes, " 2147483647.9", "geox_Bundle_numtubes", kRead, 2147483647, ""},
        {warnings, " %%DIAGNOSTICS\r\n            3  99999999999", "diag_numofwarnings", kNotWhole, 2147483647,
         "DIAGNOSTICS position 1: \"99999999999\" is outside the 32-bit integer range, read as 2147483647"},
        {warnings, " %%DIAGNOSTICS\r\n            3  -2147483649", "diag_numofwarnings", kNotWhole,
         -2147483647 - 1,
         "DIAGNOSTICS position 1: \"-2147483649\" is outside the 32-bit integer range, read as -2147483648"},
        {warnings, " %%DIAGNOSTICS\r\n            3  -2147483648", "diag_numofwarnings", kRead, -2147483647 - 1, ""},
        {warnings, " %%DIAGNOSTICS\r\n            3 000000000002", "diag_numofwarnings", kRead, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const Read read(Replaced(example, c.from, c.to));
        EXPECT_EQ(c.state, read.State(c.name));
        EXPECT_EQ(c.value, read.Integer(c.name));
        if (c.problem[0] != '\0') {
            EXPECT_EQ(READQUIB_FILE_WARNING, read.Status());
            EXPECT_TRUE(read.HasProblem(c.problem)) << read.Problems();
        } else {
            EXPECT_EQ(READQUIB_FILE_OK, read.Status()) << read.Problems();
        }
    }
}

// Tokens that look unusual but hold their number whole: read, no warning.
TEST(HonestReads, TokensReadWholeInEveryFormTheConversionsTake)
{
    const std::string example = Example("shell-and-tube.intout");
    const std::string length = "  0.60960E+01";
    struct Case {
        const char* token;
        double value;
    } cases[] = {
        {"      0x1.8p3", 12.0},       {"   -0X1P-1074", -4.9406564584124654e-324},
        {" 0000006.0960", 6.096},      {"       +6.096", 6.096},
        {"6.096        ", 6.096},      {"\t  6.096E+00 ", 6.096},
        {"     1.0E+400", HUGE_VAL},   {"         -INF", -HUGE_VAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        const Read read(Replaced(example, length, c.token));
        EXPECT_EQ(kRead, read.State("geox_Tube_length"));
        EXPECT_EQ(c.value, read.Real("geox_Tube_length"));
        EXPECT_EQ(READQUIB_FILE_OK, read.Status()) << read.Problems();
    }
}

// The exchanger length and volume are computed from the last length of the
// last exchanger in series: a token of it not read whole flags both, and a
// length of an exchanger beyond the series count flags neither.
TEST(HonestReads, ComputedValuesTakeTheStateOfTheirTokens)
{
    const std::string example = Example("plate-fin.intout");
    const std::string lengths = "  0.32000E+01  0.15000E+00  0.15000E+00  0.00000E+00";
    struct Case {
        std::string line;
        int state;
        const char* problem;
    } cases[] = {
        // Exchanger 2's second extra length, position 26: the last of two in series.
        {"  0.32000E+01  0.15000E+00  0.15000D+00  0.00000E+00", kNotWhole,
         "GEOX position 26: \"0.15000D+00\" read as 0.15"},
        // Exchanger 3's first length, position 27: not used with two in
        // series, though the token is flagged as read by the load.
        {"  0.32000E+01  0.15000E+00  0.15000E+00  0.00000D+00", kRead,
         "GEOX position 27: \"0.00000D+00\" read as 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Read read(Replaced(example, lengths, c.line));
        EXPECT_EQ(c.state, read.State("geox_ExchLength"));
        EXPECT_EQ(c.state, read.State("geox_ExchVolume"));
        EXPECT_EQ(kRead, read.State("geox_Exch1EffectLength"));
        EXPECT_TRUE(read.HasProblem(c.problem)) << read.Problems();
    }
}

// The kind comes from the first marker; a second DIAGNOSTICS section is
// passed over as the lines before GEOM are.
TEST(HonestReads, AFileWithTwoDiagnosticsSections)
{
    const std::string example = Example("shell-and-tube.intout");
    const std::string first = " %%DIAGNOSTICS\r\n            3            2";
    const size_t end = example.find(" %%END DIAGNOSTICS\r\n");
    ASSERT_NE(std::string::npos, end);
    const std::string second = " %%DIAGNOSTICS\r\n            9            9\r\n %%END DIAGNOSTICS\r\n";
    const std::string endLine = " %%END DIAGNOSTICS\r\n";
    const std::string bytes = example.substr(0, end + endLine.size()) + second + example.substr(end + endLine.size());
    ASSERT_NE(std::string::npos, bytes.find(first));
    TempFile file(bytes);
    int kind = 0;
    EXPECT_EQ(READQUIB_OK, readquib_tell_kind(file.Path().c_str(), &kind));
    EXPECT_EQ(READQUIB_KIND_NOLD, kind);
    const Read read(bytes);
    EXPECT_EQ(2, read.Integer("diag_numofwarnings"));
    EXPECT_EQ(kRead, read.State("geox_Tube_length"));
    EXPECT_EQ(6.096, read.Real("geox_Tube_length"));
    EXPECT_EQ(READQUIB_FILE_OK, read.Status()) << read.Problems();
}

}  // namespace
