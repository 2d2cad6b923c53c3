// The line layer on the files the library opens itself (binary mode, its own
// buffer) against the reference reader: the same lines and zeroes as the
// runtime's text mode gives, whatever the buffer's size and wherever a CR LF,
// a lone CR, a 0x1A or a 255-character cut falls against its refills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "intout/LineReference.h"
#include "intout/TextLine.h"
#include "support/TestSupport.h"

using readquib::kColumnsEnd;
using readquib::LineBuffer;
using readquib::OwnedInput;
using readquib::ReadLineStartingWith;
using readquib::ReadTextLine;
using readquib_test::RandomText;
using readquib_test::ReferenceReader;
using readquib_test::TempFile;

namespace {

// Reads the whole file through an OwnedInput of `bufferSize` bytes, line
// reads and marker searches in random turns, beside the reference.
void CompareOwnedReads(const std::string& text, size_t bufferSize, std::mt19937_64& random, const std::string& label,
                       size_t largestSize = 0)
{
    TempFile file(text);
    std::FILE* stream = std::fopen(file.Path().c_str(), "rb");
    ASSERT_NE(nullptr, stream);
    OwnedInput input;
    ASSERT_TRUE(input.Attach(stream, bufferSize, largestSize));
    ReferenceReader reference(text);
    std::uniform_int_distribution<int> percent(0, 99);
    int failedReads = 0;
    for (int step = 0; failedReads < 3; ++step) {
        const std::string where = label + " step " + std::to_string(step);
        const int p = percent(random);
        LineBuffer line;
        std::memset(line, 0x55, sizeof line);
        bool read;
        std::string expected;
        if (p < 35) {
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
        failedReads += read ? 0 : 1;
    }
    input.Detach();
    std::fclose(stream);
}

TEST(OwnedInput, ReadsLikeTheRuntimeTextModeWithEveryBufferSize)
{
    static const std::size_t kSizes[] = {2, 3, 5, 16, 17, 79, 255, 256, 257, 1000, 4096, 65536};
    std::mt19937_64 random(20261225);
    for (int round = 0; round < 1500; ++round) {
        const std::string text = RandomText(random);
        const std::size_t size = kSizes[std::uniform_int_distribution<std::size_t>(0, std::size(kSizes) - 1)(random)];
        CompareOwnedReads(text, size, random, "round " + std::to_string(round) + " buffer " + std::to_string(size));
        if (HasFatalFailure()) {
            return;
        }
    }
}

// A buffer that grows once a read has filled it reads as one of either size.
TEST(OwnedInput, ReadsTheSameWhenItsBufferGrows)
{
    std::mt19937_64 random(7);
    for (int round = 0; round < 500; ++round) {
        const std::string text = RandomText(random);
        const std::size_t size = std::uniform_int_distribution<std::size_t>(2, 300)(random);
        CompareOwnedReads(text, size, random, "round " + std::to_string(round), size * 3 + 1);
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Every split of a CR LF, a lone CR, a 0x1A and the 255-character cut
// against the buffer's refills.
TEST(OwnedInput, LineEndsSplitAtEveryBufferBoundary)
{
    std::mt19937_64 random(2);
    const std::string texts[] = {
        std::string(254, 'a') + "\r\n" + "b\r\n",
        std::string(255, 'a') + "\r\n" + "b\r\n",
        std::string(253, 'a') + "\r\r\n" + "\r",
        std::string(100, 'a') + "\r\x1a" + "\r\n",
        std::string(10, 'x') + "\r" + std::string(300, 'y') + "\r\n\r\n\r",
        " %%DIAG\r\n" + std::string(255, ' ') + " %%END DIAG\r\n\x1a %%GEOM\r\n",
    };
    for (const std::string& text : texts) {
        for (std::size_t size = 2; size <= 260; ++size) {
            CompareOwnedReads(text, size, random, "buffer " + std::to_string(size));
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

// Every read lands on a page boundary (the kernel's copy to just past one is
// several times slower on some processors), with the bytes kept from the
// last read (none, or a CR whose LF is to come) right before it, whatever
// the buffer's size and after it grows; and the bytes are the file's.
TEST(OwnedInput, EveryReadStartsOnAPageBoundary)
{
    std::string text;
    for (std::size_t i = 0; text.size() < 300000; ++i) {
        text += std::to_string(i * 7919) + (i % 3 == 0 ? "\r" : "\r\n");
    }
    static const struct {
        std::size_t size, largest;
    } kBuffers[] = {{2, 0}, {3, 7}, {257, 0}, {4096, 0}, {65536, 1024 * 1024}, {1000, 70000}};
    for (const auto& buffer : kBuffers) {
        const std::string label = "buffer " + std::to_string(buffer.size) + " growing to " + std::to_string(buffer.largest);
        TempFile file(text);
        std::FILE* stream = std::fopen(file.Path().c_str(), "rb");
        ASSERT_NE(nullptr, stream);
        OwnedInput input;
        ASSERT_TRUE(input.Attach(stream, buffer.size, buffer.largest));
        std::string got;
        std::size_t kept = 0;
        while (input.Fill()) {
            const std::uintptr_t readAt = reinterpret_cast<std::uintptr_t>(input.data + input.begin + kept);
            ASSERT_EQ(0u, readAt % 4096) << label << " at byte " << got.size();
            // Takes all but, every other time, the last byte, which the next
            // read keeps.
            kept = input.end - input.begin > 1 && got.size() % 2 == 0 ? 1 : 0;
            got.append(input.data + input.begin, input.end - input.begin - kept);
            input.begin = input.end - kept;
        }
        got.append(input.data + input.begin, input.end - input.begin);
        EXPECT_EQ(text, got) << label;
        input.Detach();
        std::fclose(stream);
    }
}

TEST(OwnedInput, RewindStartsOverAndDetachHandsTheStreamBack)
{
    TempFile file("one\r\ntwo\x1a three\n");
    std::FILE* stream = std::fopen(file.Path().c_str(), "rb");
    ASSERT_NE(nullptr, stream);
    OwnedInput input;
    ASSERT_TRUE(input.Attach(stream, 4));
    EXPECT_EQ(&input, OwnedInput::Find(stream));
    LineBuffer line;
    ASSERT_TRUE(ReadTextLine(stream, line));
    EXPECT_STREQ("one\n", line);
    ASSERT_TRUE(ReadTextLine(stream, line));
    EXPECT_STREQ("two", line);
    EXPECT_FALSE(ReadTextLine(stream, line));
    input.Rewind();
    ASSERT_TRUE(ReadTextLine(stream, line));
    EXPECT_STREQ("one\n", line);
    // Another thread's reads of the same FILE* go through the runtime.
    std::thread([stream] { EXPECT_EQ(nullptr, OwnedInput::Find(stream)); }).join();
    input.Detach();
    EXPECT_EQ(nullptr, OwnedInput::Find(stream));
    std::fclose(stream);
}

}  // namespace
