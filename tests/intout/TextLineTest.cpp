/*
 * Tests ReadTextLine on small temporary files: how it cuts bytes into lines, what it leaves in the
 * buffer behind a line, and where it leaves the stream. Pieces reads a file to its end for the
 * table of line-end cases, while the other tests make single reads.
 */
#include "intout/TextLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

using readquib::LineBuffer;
using readquib::ReadTextLine;
using readquib_test::TempFile;

namespace {

// Every line the stream delivers, as the bytes up to the first zero byte.
std::vector<std::string> Pieces(const std::string& bytes)
{
    TempFile file(bytes);
    std::FILE* stream = file.OpenText();
    std::vector<std::string> pieces;
    LineBuffer line;
    while (ReadTextLine(stream, line)) {
        pieces.emplace_back(line);
    }
    // The end, once reached, stays.
    EXPECT_FALSE(ReadTextLine(stream, line));
    std::fclose(stream);
    return pieces;
}

struct PieceCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> pieces;
};

}  // namespace

TEST(TextLine, DeliversLinesAsTheWindowsRuntimeTextModeDoes)
{
    // CR LF counts as one character towards the limit of 255 per read: 254 letters and the LF fill
    // one read, while 255 letters leave the LF for a second.
    const std::string a254(254, 'a');
    const std::string a255(255, 'a');
    // "\x1A" and "abc" are separate literals because the hex escape would otherwise take in the
    // letters.
    const PieceCase cases[] = {
        {"LF lines", "one\ntwo\n", {"one\n", "two\n"}},
        {"a last line without LF", "one\ntwo", {"one\n", "two"}},
        {"CR LF arrives as LF", "one\r\ntwo\r\n", {"one\n", "two\n"}},
        {"a lone CR stays, also at the end", "a\rb\r", {"a\rb\r"}},
        {"CR CR LF keeps the first CR", "a\r\r\n", {"a\r\n"}},
        {"an LF-only line", "\n\n", {"\n", "\n"}},
        {"254 characters and CR LF fit one read", a254 + "\r\n", {a254 + "\n"}},
        {"255 characters and CR LF take two reads", a255 + "\r\n", {a255, "\n"}},
        {"255 characters and a lone CR", a255 + "\rb\n", {a255, "\rb\n"}},
        {"0x1A ends the input", "one\ntw\x1Ao\nthree\n", {"one\n", "tw"}},
        {"0x1A right after a CR", "a\r\x1A\n", {"a\r"}},
        {"0x1A first", "\x1A" "abc", {}},
        {"an empty file", "", {}},
    };
    for (const PieceCase& c : cases) {
        EXPECT_EQ(Pieces(c.bytes), c.pieces) << c.name;
    }
}

TEST(TextLine, ZeroesWhatTheLineDidNotDeliverUpToTheLastColumn)
{
    // The long first line fills bytes 0 to 100, so anything not cleared by the second read would
    // show behind "short\n".
    TempFile file(std::string(100, 'x') + "\nshort\n");
    std::FILE* stream = file.OpenText();
    LineBuffer line;
    ASSERT_TRUE(ReadTextLine(stream, line));
    ASSERT_TRUE(ReadTextLine(stream, line));
    EXPECT_STREQ(line, "short\n");
    // "short\n" takes bytes 0 to 5, so the zeroes start at 6 and have to reach kColumnsEnd itself.
    for (std::size_t i = 6; i <= readquib::kColumnsEnd; ++i) {
        EXPECT_EQ(line[i], '\0') << "byte " << i;
    }
    std::fclose(stream);
}

TEST(TextLine, LeavesTheStreamRightAfterTheDeliveredLine)
{
    // A host that reads on with its own calls finds exactly the next line.
    TempFile file("first\r\nsecond\r\n");
    std::FILE* stream = file.OpenText();
    LineBuffer line;
    ASSERT_TRUE(ReadTextLine(stream, line));
    // An LF here would mean that only the CR of the line end had been consumed.
    EXPECT_EQ(std::fgetc(stream), 's');
    std::fclose(stream);
}
