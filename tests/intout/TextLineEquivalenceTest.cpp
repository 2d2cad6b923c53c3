// The POSIX line layer against a plain reference reader: for many generated
// byte strings, every line read (and every search for a line that begins with
// a marker) delivers the same bytes, leaves the same
// zeroes behind it and leaves the stream at the same place, whatever the
// stream's buffer size, whether the stream is a file or a pipe, and whether the
// host reads or pushes back bytes of its own between the line reads.
#include "intout/TextLine.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

using readquib::kColumnsEnd;
using readquib::kLineBufferSize;
using readquib::LineBuffer;
using readquib::ReadLineStartingWith;
using readquib::ReadTextLine;

namespace {

// Text mode as the Windows runtime delivers it, one byte at a time, on a
// string: CR LF gives LF, a lone CR stays, 0x1A stops every read, at most 255
// characters per read.
class ReferenceReader {
public:
    explicit ReferenceReader(std::string bytes) : bytes_(std::move(bytes)) {}

    std::string ReadLine()
    {
        std::string line;
        while (line.size() < kLineBufferSize - 1 && pos_ < bytes_.size()) {
            char c = bytes_[pos_];
            if (c == '\x1a') {
                break;
            }
            ++pos_;
            if (c == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') {
                ++pos_;
                c = '\n';
            }
            line += c;
            if (c == '\n') {
                break;
            }
        }
        return line;
    }

    // What a host's own getc gives: the raw byte, 0x1A included.
    int GetByte() { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : EOF; }
    // A host's ungetc of a byte other than the one it read.
    void PushBack(char c) { bytes_[--pos_] = c; }

    // Lines up to the first whose first `compared` characters equal the
    // prefix's; that line, or an empty text when none is left.
    std::string ReadLineStartingWith(const char* prefix, std::size_t compared)
    {
        for (;;) {
            const std::string line = ReadLine();
            if (line.empty() || std::strncmp(line.c_str(), prefix, compared) == 0) {
                return line;
            }
        }
    }

    std::size_t Position() const { return pos_; }
    std::string Rest() const { return bytes_.substr(pos_); }

private:
    std::string bytes_;
    std::size_t pos_ = 0;
};

// Random text with every byte the line layer treats specially, in lines of
// all lengths around the 255-character limit and the 78-character columns.
std::string RandomText(std::mt19937_64& random)
{
    static const char kPlain[] = " %ENDGOMXabc0123456789.+-E\t";
    std::string text;
    const int lines = std::uniform_int_distribution<int>(0, 40)(random);
    std::uniform_int_distribution<int> percent(0, 99);
    static const char* const kMarkers[] = {" %%DIAGNOSTICS", " %%END DIAGNOSTICS", " %%DIA", " %%END DIA",
                                           "%%DIAG", " %%GEOM", " %%"};
    for (int l = 0; l < lines; ++l) {
        if (percent(random) < 15) {
            text += kMarkers[percent(random) % std::size(kMarkers)];
        }
        std::size_t length;
        switch (percent(random) % 6) {
        case 0: length = std::uniform_int_distribution<std::size_t>(0, 3)(random); break;
        case 1: length = std::uniform_int_distribution<std::size_t>(76, 80)(random); break;
        case 2: length = std::uniform_int_distribution<std::size_t>(252, 258)(random); break;
        case 3: length = std::uniform_int_distribution<std::size_t>(505, 515)(random); break;
        default: length = std::uniform_int_distribution<std::size_t>(0, 700)(random); break;
        }
        // A marker right after a line's first 255 characters begins a line.
        const bool markerAfter = length >= 252 && length <= 258 && percent(random) < 50;
        // Half the lines hold no byte that the line layer treats specially.
        const bool clean = percent(random) < 50;
        for (std::size_t i = 0; i < length; ++i) {
            const int p = clean ? 99 : percent(random);
            if (p < 3) {
                text += '\r';
            } else if (p < 4) {
                text += '\n';
            } else if (p < 5) {
                text += "\r\n";
            } else if (p == 5 && percent(random) < 10) {
                text += '\x1a';
            } else if (p == 6) {
                text += '\0';
            } else if (p == 7) {
                text += static_cast<char>(0x80 + percent(random));
            } else {
                text += kPlain[percent(random) % (sizeof kPlain - 1)];
            }
        }
        if (markerAfter) {
            text += kMarkers[percent(random) % std::size(kMarkers)];
        }
        switch (percent(random) % 5) {
        case 0: text += '\n'; break;
        case 1: text += '\r'; break;
        case 4: break;
        default: text += "\r\n"; break;
        }
    }
    return text;
}

// Reads the stream with the line layer and the reference side by side, with
// the host's own getc and ungetc thrown in, and compares every step. On a
// file the position is compared after each step; on a pipe, which has none,
// the bytes left in the stream are compared at the end.
void CompareReads(std::FILE* stream, const std::string& text, bool seekable, std::mt19937_64& random,
                  const std::string& label)
{
    ReferenceReader reference(text);
    std::uniform_int_distribution<int> percent(0, 99);
    int failedReads = 0;
    for (int step = 0; failedReads < 3; ++step) {
        const std::string where = label + " step " + std::to_string(step);
        const int p = percent(random);
        if (p < 8) {
            const int expected = reference.GetByte();
            ASSERT_EQ(expected, std::getc(stream)) << where;
            if (expected != EOF && p < 3) {
                const char other = static_cast<char>(expected ^ (p == 0 ? '\r' ^ expected : 0x40));
                reference.PushBack(other);
                ASSERT_NE(EOF, std::ungetc(static_cast<unsigned char>(other), stream)) << where;
            }
        } else {
            LineBuffer line;
            std::memset(line, 0x55, sizeof line);
            bool read;
            std::string expected;
            if (p < 40) {
                // What the section reader asks for before a section.
                static const struct {
                    const char* prefix;
                    std::size_t compared;
                } kPrefixes[] = {{" %%DIAGNOSTICS", 7}, {" %%END DIAGNOSTICS", 11}, {" %%GEOM", 7},
                                 {" %%", 7},           {" %%DIA", 7},               {"a", 1}};
                const auto& wanted = kPrefixes[p % std::size(kPrefixes)];
                read = ReadLineStartingWith(stream, wanted.prefix, wanted.compared, line);
                expected = reference.ReadLineStartingWith(wanted.prefix, wanted.compared);
            } else {
                read = ReadTextLine(stream, line);
                expected = reference.ReadLine();
            }
            ASSERT_EQ(!expected.empty(), read) << where;
            ASSERT_EQ(expected, std::string(line, expected.size())) << where;
            const std::size_t zeroEnd = std::max(expected.size() + 1, kColumnsEnd + 1);
            for (std::size_t i = expected.size(); i < zeroEnd; ++i) {
                ASSERT_EQ('\0', line[i]) << where << " byte " << i;
            }
            if (!read) {
                ++failedReads;
            }
        }
        if (seekable) {
            ASSERT_EQ(static_cast<long>(reference.Position()), std::ftell(stream)) << where;
        }
    }
    std::string rest;
    for (int c; (c = std::getc(stream)) != EOF;) {
        rest += static_cast<char>(c);
    }
    ASSERT_EQ(reference.Rest(), rest) << label;
}

// Stream buffers from a single byte to more than a whole text.
std::size_t RandomBufferSize(std::mt19937_64& random)
{
    static const std::size_t kSizes[] = {1, 2, 3, 5, 16, 17, 79, 255, 256, 257, 1000, 4096, 65536};
    return kSizes[std::uniform_int_distribution<std::size_t>(0, std::size(kSizes) - 1)(random)];
}

void SetBuffer(std::FILE* stream, std::vector<char>& buffer, std::mt19937_64& random)
{
    if (std::uniform_int_distribution<int>(0, 9)(random) == 0) {
        ASSERT_EQ(0, std::setvbuf(stream, nullptr, _IONBF, 0));
        return;
    }
    buffer.assign(RandomBufferSize(random), '\0');
    ASSERT_EQ(0, std::setvbuf(stream, buffer.data(), _IOFBF, buffer.size()));
}

TEST(TextLineEquivalence, FilesOfEveryBufferSizeReadLikeTheReference)
{
    std::mt19937_64 random(20261222);
    for (int round = 0; round < 1500; ++round) {
        const std::string text = RandomText(random);
        readquib_test::TempFile file(text);
        std::vector<char> buffer;
        std::FILE* stream = std::fopen(file.Path().c_str(), "r");
        ASSERT_NE(nullptr, stream);
        SetBuffer(stream, buffer, random);
        CompareReads(stream, text, true, random, "file round " + std::to_string(round));
        std::fclose(stream);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(TextLineEquivalence, PipesFedInRandomPiecesReadLikeTheReference)
{
    std::mt19937_64 random(4711);
    for (int round = 0; round < 400; ++round) {
        const std::string text = RandomText(random);
        int ends[2];
        ASSERT_EQ(0, pipe(ends));
        std::vector<std::size_t> pieces;
        for (std::size_t done = 0; done < text.size();) {
            const std::size_t piece = std::min(text.size() - done, RandomBufferSize(random));
            pieces.push_back(piece);
            done += piece;
        }
        std::thread writer([&text, &pieces, fd = ends[1]] {
            std::size_t done = 0;
            for (std::size_t piece : pieces) {
                for (std::size_t written = 0; written < piece;) {
                    const ssize_t n = write(fd, text.data() + done + written, piece - written);
                    if (n <= 0) {
                        break;
                    }
                    written += static_cast<std::size_t>(n);
                }
                done += piece;
                std::this_thread::yield();
            }
            close(fd);
        });
        std::vector<char> buffer;
        std::FILE* stream = fdopen(ends[0], "r");
        ASSERT_NE(nullptr, stream);
        SetBuffer(stream, buffer, random);
        CompareReads(stream, text, false, random, "pipe round " + std::to_string(round));
        // Drains what a failed comparison left, so the writer can finish.
        while (std::getc(stream) != EOF) {
        }
        writer.join();
        std::fclose(stream);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Lines that end exactly where the stream's buffer ends, with CR and LF split
// across the refill: every split point of a CR LF line in a small buffer.
TEST(TextLineEquivalence, LineEndsSplitAtEveryBufferBoundary)
{
    std::mt19937_64 random(1);
    const std::string texts[] = {
        std::string(254, 'a') + "\r\n" + "b\r\n",
        std::string(255, 'a') + "\r\n" + "b\r\n",
        std::string(253, 'a') + "\r\r\n" + "\r",
        std::string(100, 'a') + "\r\x1a" + "\r\n",
        std::string(10, 'x') + "\r" + std::string(300, 'y') + "\r\n\r\n\r",
    };
    for (const std::string& text : texts) {
        for (std::size_t size = 1; size <= 260; ++size) {
            readquib_test::TempFile file(text);
            std::vector<char> buffer(size);
            std::FILE* stream = std::fopen(file.Path().c_str(), "r");
            ASSERT_NE(nullptr, stream);
            ASSERT_EQ(0, std::setvbuf(stream, buffer.data(), _IOFBF, buffer.size()));
            CompareReads(stream, text, true, random, "buffer " + std::to_string(size));
            std::fclose(stream);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

// The search for a start marker over long lines, where a line's later pieces
// begin at characters 255 and 510, with the stream's buffer ending at every
// place around them.
TEST(TextLineEquivalence, MarkerSearchOverLongLinesAtEveryBufferBoundary)
{
    const std::string marker = " %%DIAGNOSTICS\r\n";
    const std::string texts[] = {
        std::string(255, 'x') + marker + "1\r\n" + std::string(510, 'y') + marker + "2\r\n",
        std::string(254, 'x') + marker + std::string(256, 'x') + marker + "3\n",
        std::string(253, 'x') + "\r\n" + marker + std::string(254, 'z') + "\r\r\n" + marker,
        std::string(300, 'x') + "\x1a" + marker,
    };
    for (const std::string& text : texts) {
        for (std::size_t size = 1; size <= 600; ++size) {
            readquib_test::TempFile file(text);
            std::vector<char> buffer(size);
            std::FILE* stream = std::fopen(file.Path().c_str(), "r");
            ASSERT_NE(nullptr, stream);
            ASSERT_EQ(0, std::setvbuf(stream, buffer.data(), _IOFBF, buffer.size()));
            ReferenceReader reference(text);
            for (int search = 0; search < 4; ++search) {
                LineBuffer line;
                const bool found = ReadLineStartingWith(stream, " %%DIAGNOSTICS", 7, line);
                const std::string expected = reference.ReadLineStartingWith(" %%DIAGNOSTICS", 7);
                ASSERT_EQ(!expected.empty(), found) << "buffer " << size << " search " << search;
                ASSERT_EQ(expected, std::string(line, expected.size())) << "buffer " << size;
                ASSERT_EQ(static_cast<long>(reference.Position()), std::ftell(stream)) << "buffer " << size;
            }
            std::fclose(stream);
        }
    }
}

}  // namespace

#endif
