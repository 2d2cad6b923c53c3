/*
 * Tests how LoadBlockArray finds a section in a text stream, splits its lines into tokens and
 * reports on standard output. ReadSection puts a case's bytes into a temporary file, makes one
 * call and gathers the result, the tokens, the captured output and the unread remainder, which the
 * framing test compares with a table of expected values. A data line is cut into six columns of 13
 * characters, so the expected token lists are built in sixes. Two further tests call
 * LoadBlockArray directly, for repeated calls on one stream and for an array that keeps fewer
 * tokens than it counts.
 */
#include "intout/LoadBlockArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intout/TextLine.h"
#include "support/TestSupport.h"

using readquib::LoadBlockArray;
using readquib::TokenArray;
using readquib_test::Row;
using readquib_test::StdoutCapture;
using readquib_test::TempFile;

namespace {

struct SectionRead {
    bool found = false;
    std::vector<std::string> tokens;
    std::string output;
    // What the stream still delivers after the call.
    std::string rest;
};

// Adds no separators, so each entry has to bring its own line end.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
    }
    return text;
}

// Reads with ReadTextLine until it fails, so the remainder appears as text mode gives it: CR LF
// comes back as LF, and nothing behind a 0x1A is seen.
std::string RestOf(std::FILE* stream)
{
    std::string rest;
    readquib::LineBuffer line;
    while (readquib::ReadTextLine(stream, line)) {
        rest += line;
    }
    return rest;
}

// Walks up to Count(), so empty tokens are copied too and a short line still shows all its six
// entries.
std::vector<std::string> TokensOf(const TokenArray& tokens)
{
    std::vector<std::string> texts;
    for (std::uint64_t i = 0; i < tokens.Count(); ++i) {
        texts.emplace_back(tokens.At(i));
    }
    return texts;
}

// The code may be null, as in the last framing cases. The remainder has to be read after the call,
// because it shows where LoadBlockArray left the stream.
SectionRead ReadSection(const std::string& bytes, const char* code)
{
    TempFile file(bytes);
    std::FILE* stream = file.OpenText();
    SectionRead read;
    TokenArray tokens;
    {
        // The capture spans the call alone, and its text is taken before the scope ends.
        StdoutCapture capture;
        read.found = LoadBlockArray(stream, code, tokens);
        read.output = capture.Stop();
    }
    read.tokens = TokensOf(tokens);
    read.rest = RestOf(stream);
    std::fclose(stream);
    return read;
}

// The message has no line end, so a section read up to its end marker gives this text and that of
// Stopped() run together.
std::string Found(const std::string& code)
{
    return " %%" + code + " section found";
}

std::string Stopped(const std::string& code)
{
    return "  %%END " + code + " section found.  Stop loading of data into array";
}

// Pads with empty strings to the six tokens of one data line, so {"q\n"} becomes "q\n" and five
// empty texts. A longer list would be cut to six.
std::vector<std::string> SixTokens(std::vector<std::string> tokens)
{
    tokens.resize(6);
    return tokens;
}

// Takes the first list by value, so a shared list such as oneTokens stays unchanged for later
// cases.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Six runs of 13 equal letters fill the six columns exactly, so a token cut at a wrong place would
// mix two letters or come out short.
const std::string k78 = "aaaaaaaaaaaaabbbbbbbbbbbbbcccccccccccccdddddddddddddeeeeeeeeeeeeefffffffffffff";

// The input is a std::string because some cases hold zero bytes, and the code is a plain pointer
// so that a case can pass null.
struct FramingCase {
    const char* name;
    std::string bytes;
    const char* code;
    bool found;
    std::vector<std::string> tokens;
    std::string output;
    std::string rest;
};

// Start markers are compared over seven characters, " %%" and four of the code, so " %%DIAGXYZ"
// opens DIAGNOSTICS. End markers are compared over eleven, so " %%END DIAGNOSIS" closes it while "
// %%END DIAX" is data. With the code AB the comparison runs on into the line end: " %%AB\n"
// differs from " %%AB", and only a last line without LF matches.
std::vector<FramingCase> FramingCases()
{
    const std::string diagFound = Found("DIAGNOSTICS");
    const std::string diagBoth = diagFound + Stopped("DIAGNOSTICS");
    const std::string one = Row({"1"});
    // The value takes the first column, the LF falls into the second, and the other four stay
    // empty.
    const std::vector<std::string> oneTokens = SixTokens({"            1", "\n"});
    const std::string end = " %%END DIAGNOSTICS\n";
    // One read delivers at most 255 characters, so whatever follows this text begins the next read
    // and can match as a marker.
    const std::string longLine = std::string(255, 'x');
    // A line of 300 characters counts as two data lines: the first 255 give six tokens from their
    // first 78 characters, and the remaining 45 give three tokens of 13 and one of six letters
    // plus the LF. Zero bytes are added as a char or with an explicit length, since a string built
    // from a plain literal would stop at them. The literal after \x1A is split because the hex
    // escape would otherwise take in the digits 34.
    return {
        {"start marker compares the code's first four letters", " %%DIAGXYZ\n" + one + end,
         "DIAGNOSTICS", true, oneTokens, diagBoth, ""},
        {"start marker with text after the code", "junk\n %%DIAGNOSTICS SUMMARY\n" + one + end,
         "DIAGNOSTICS", true, oneTokens, diagBoth, ""},
        {"three letters of the code do not open", " %%DIA\n" + one + end, "DIAGNOSTICS", false, {}, "", ""},
        {"no leading space does not open", "%%DIAGNOSTICS\n" + one + end, "DIAGNOSTICS", false, {}, "", ""},
        {"end marker compares the code's first four letters",
         " %%DIAGNOSTICS\n" + one + " %%END DIAGNOSIS\nafter\n", "DIAGNOSTICS", true, oneTokens, diagBoth,
         "after\n"},
        {"end marker compares the code's fourth letter",
         " %%DIAGNOSTICS\n %%END DIAX\n" + end, "DIAGNOSTICS", true, SixTokens({" %%END DIAX\n"}), diagBoth,
         ""},
        {"other sections' markers are data lines",
         " %%DIAGNOSTICS\n %%GEOM\n %%END GEOM\n" + end, "DIAGNOSTICS", true,
         Join(SixTokens({" %%GEOM\n"}), SixTokens({" %%END GEOM\n"})), diagBoth, ""},
        {"end marker right after start marker", " %%GEOM\n %%END GEOM\nnext\n", "GEOM", true, {},
         Found("GEOM") + Stopped("GEOM"), "next\n"},
        {"an LF-only line gives six tokens", " %%GEOM\n\n" + one + " %%END GEOM\n", "GEOM", true,
         Join(SixTokens({"\n"}), oneTokens), Found("GEOM") + Stopped("GEOM"), ""},
        {"a line with a zero first byte is empty and not counted",
         std::string(" %%GEOM\n") + '\0' + "ignored\n" + one + " %%END GEOM\n", "GEOM", true, oneTokens,
         Found("GEOM") + Stopped("GEOM"), ""},
        {"a line of 78 characters and LF: the LF is in no token",
         " %%GEOM\n" + k78 + "\n %%END GEOM\n", "GEOM", true,
         {"aaaaaaaaaaaaa", "bbbbbbbbbbbbb", "ccccccccccccc", "ddddddddddddd", "eeeeeeeeeeeee", "fffffffffffff"},
         Found("GEOM") + Stopped("GEOM"), ""},
        {"a short line after a long one shows nothing of it",
         " %%GEOM\n" + k78 + "\n" + std::string(30, 's') + "\n %%END GEOM\n", "GEOM", true,
         Join({"aaaaaaaaaaaaa", "bbbbbbbbbbbbb", "ccccccccccccc", "ddddddddddddd", "eeeeeeeeeeeee",
               "fffffffffffff"},
              SixTokens({std::string(13, 's'), std::string(13, 's'), "ssss\n"})),
         Found("GEOM") + Stopped("GEOM"), ""},
        {"a line of 300 characters arrives as 255 and 45",
         " %%GEOM\n" + std::string(255, 'y') + std::string(45, 'z') + "\n %%END GEOM\n", "GEOM", true,
         Join(SixTokens({std::string(13, 'y'), std::string(13, 'y'), std::string(13, 'y'), std::string(13, 'y'),
                         std::string(13, 'y'), std::string(13, 'y')}),
              SixTokens({std::string(13, 'z'), std::string(13, 'z'), std::string(13, 'z'),
                         std::string(6, 'z') + "\n"})),
         Found("GEOM") + Stopped("GEOM"), ""},
        {"a line of 256 characters leaves one for the next read",
         " %%GEOM\n" + std::string(255, 'y') + "q\n %%END GEOM\n", "GEOM", true,
         Join(SixTokens(std::vector<std::string>(6, std::string(13, 'y'))), SixTokens({"q\n"})),
         Found("GEOM") + Stopped("GEOM"), ""},
        {"the second piece of a long line can be the end marker",
         " %%GEOM\n" + longLine + " %%END GEOM\nafter\n", "GEOM", true,
         SixTokens(std::vector<std::string>(6, std::string(13, 'x'))), Found("GEOM") + Stopped("GEOM"),
         "after\n"},
        {"the second piece of a long line can be the start marker",
         longLine + " %%GEOM\n" + one + " %%END GEOM\n", "GEOM", true, oneTokens,
         Found("GEOM") + Stopped("GEOM"), ""},
        {"the file ends inside the section", " %%GEOM\n" + one + one, "GEOM", true, Join(oneTokens, oneTokens),
         Found("GEOM"), ""},
        {"an empty file", "", "GEOM", false, {}, "", ""},
        {"CR LF arrives as LF", " %%GEOM\r\n" + Row({"1"}, "\r\n") + " %%END GEOM\r\nafter\r\n", "GEOM", true,
         oneTokens, Found("GEOM") + Stopped("GEOM"), "after\n"},
        {"a lone CR arrives unchanged", " %%GEOM\nab\rcd\r\n\r %%END GEOM\n %%END GEOM\n", "GEOM", true,
         Join(SixTokens({"ab\rcd\n"}), SixTokens({"\r %%END GEOM\n"})), Found("GEOM") + Stopped("GEOM"), ""},
        {"0x1A ends the input in mid-line", " %%GEOM\n   12\x1A" "34\n %%END GEOM\nafter\n", "GEOM", true,
         SixTokens({"   12"}), Found("GEOM"), ""},
        {"0x1A before the start marker", "\x1A %%GEOM\n %%END GEOM\n", "GEOM", false, {}, "", ""},
        {"a zero byte ends a column's token, not the columns after it",
         " %%GEOM\n" + std::string("ab\0defghijklm", 13) + "nopqrstuvwxyz\n %%END GEOM\n", "GEOM", true,
         SixTokens({"ab", "nopqrstuvwxyz", "\n"}), Found("GEOM") + Stopped("GEOM"), ""},
        {"a code shorter than the comparison matches only a whole last line", "x\n %%AB\n1\n %%AB", "AB",
         true, {}, Found("AB"), ""},
        {"a code shorter than the comparison and a line end", " %%AB\n1\n", "AB", false, {}, "", ""},
        {"no block code", " %%\n %%GEOM\n", nullptr, false, {}, "invalid input block code", ""},
        {"no block code and a bare last line", "x\n %%", nullptr, true, {},
         "invalid input block code %% section found", ""},
    };
}

}  // namespace

TEST(LoadBlockArray, Framing)
{
    for (const FramingCase& c : FramingCases()) {
        // Names the table row in a failure; the EXPECT checks let the remaining rows run.
        SCOPED_TRACE(c.name);
        const SectionRead read = ReadSection(c.bytes, c.code);
        EXPECT_EQ(read.found, c.found);
        EXPECT_EQ(read.tokens, c.tokens);
        EXPECT_EQ(read.output, c.output);
        EXPECT_EQ(read.rest, c.rest);
    }
}

TEST(LoadBlockArray, ReadsOneSectionAfterAnotherOnOneStream)
{
    // Both sections have the same code and differ only in their second column, so index 1 tells
    // which of them was read.
    TempFile file(Lines({" %%ALTD\n", Row({"1", "1"}), " %%END ALTD\n", "between\n", " %%ALTD\n",
                         Row({"1", "2"}), " %%END ALTD\n", "tail\n"}));
    std::FILE* stream = file.OpenText();
    TokenArray tokens;
    StdoutCapture capture;
    EXPECT_TRUE(LoadBlockArray(stream, "ALTD", tokens));
    EXPECT_STREQ(tokens.At(1), "            1");
    // Emptied first, so that index 1 and the count of 6 below speak of the second section alone.
    tokens.Clear();
    EXPECT_TRUE(LoadBlockArray(stream, "ALTD", tokens));
    EXPECT_STREQ(tokens.At(1), "            2");
    EXPECT_EQ(tokens.Count(), 6u);
    // This search runs through "tail" to the end of the file without finding a marker.
    EXPECT_FALSE(LoadBlockArray(stream, "ALTD", tokens));
    // Nothing more once the stream is at its end.
    EXPECT_FALSE(LoadBlockArray(stream, "ALTD", tokens));
    // The two failed calls add nothing to the output.
    EXPECT_EQ(capture.Stop(), Found("ALTD") + Stopped("ALTD") + Found("ALTD") + Stopped("ALTD"));
    std::fclose(stream);
}

// There is no end marker here, so the section runs to the end of the file and the call still
// returns true.
TEST(LoadBlockArray, KeepsOnlyTheTokensItsCallerReadsButCountsThemAll)
{
    std::string text = " %%GEOX\n";
    for (int i = 0; i < 1000; ++i) {
        text += Row({std::to_string(i)});
    }
    TempFile file(text);
    std::FILE* stream = file.OpenText();
    TokenArray tokens(8);
    StdoutCapture capture;
    EXPECT_TRUE(LoadBlockArray(stream, "GEOX", tokens));
    // 1000 rows of six tokens are counted, although the array was made for 8.
    EXPECT_EQ(tokens.Count(), 6000u);
    // Indexes 6 and 7 are the first two tokens of the second row, and the last two that are kept.
    EXPECT_STREQ(tokens.At(6), "            1");
    EXPECT_STREQ(tokens.At(7), "\n");
    // Index 12 would be the "2" of the third row; being past the limit, it reads as empty.
    EXPECT_STREQ(tokens.At(12), "");
    std::fclose(stream);
}
