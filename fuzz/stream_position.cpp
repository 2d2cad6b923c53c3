// Section reads on a stream of arbitrary bytes, held against the framing
// model: the result of every read, every token kept, the token count, and the
// stream's position after each read, which must be right after the end-marker
// line (or at the end of the input).
//
// Input: byte 0 picks the block code, byte 1 how many tokens the list keeps,
// byte 2 the size of the stream's buffer (1 to 64 bytes, or the default), so
// that lines, CR LF pairs and 0x1A fall on every buffer boundary; the rest is
// the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FramingModel.h"
#include "FuzzSupport.h"
#include "intout/LoadBlockArray.h"
#include "intout/TokenArray.h"

using namespace readquib_fuzz;

namespace {

const char* const kCodes[] = {"DIAGNOSTICS", "GEOM", "CONT", "GEOX", "ALTD", "", nullptr};
constexpr int kMostReads = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SilenceStdout();
    if (size < 3) {
        return 0;
    }
    const char* code = kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])];
    // The list keeps at most its capacity, whatever it is asked to keep.
    const std::uint64_t keep = data[1] < readquib::TokenArray::kCapacity ? data[1] : readquib::TokenArray::kCapacity;
#if defined(_WIN32)
    // The Windows runtime takes no stream buffer of fewer than 2 bytes.
    const std::size_t bufferSize = data[2] < 128 ? data[2] % 63 + 2 : 0;
#else
    const std::size_t bufferSize = data[2] < 128 ? data[2] % 64 + 1 : 0;
#endif
    data += 3;
    size -= 3;

    const Delivered text = Deliver(data, size);
    std::FILE* stream = OpenTextStream(data, size);
    if (bufferSize != 0) {
        FUZZ_CHECK(std::setvbuf(stream, nullptr, _IOFBF, bufferSize) == 0);
    }
    std::size_t next = 0;
    for (int read = 0; read < kMostReads; ++read) {
        const SectionRead expected = ReadSection(text, next, code != nullptr ? code : "");
        readquib::TokenArray tokens(keep);
        const bool found = readquib::LoadBlockArray(stream, code, tokens);
        FUZZ_CHECK_EQ(found, expected.found);
        FUZZ_CHECK_EQ(tokens.Count(), expected.tokens.size());
        for (std::size_t i = 0; i < expected.tokens.size(); ++i) {
            FUZZ_CHECK_EQ(tokens.At(i), i < keep ? expected.tokens[i] : std::string());
        }
        FUZZ_CHECK(*tokens.At(expected.tokens.size()) == '\0');
        next = expected.next;
#if !defined(_WIN32)
        FUZZ_CHECK_EQ(static_cast<std::size_t>(std::ftell(stream)), RawOffset(text, next));
#endif
        if (!found) {
            break;
        }
    }
    // What the stream still delivers is exactly what follows the last read.
    std::string rest;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        rest.append(buffer, got);
    }
#if defined(_WIN32)
    FUZZ_CHECK_EQ(rest, text.chars.substr(next));
#else
    const std::size_t at = RawOffset(text, next);
    FUZZ_CHECK_EQ(rest, std::string(reinterpret_cast<const char*>(data) + at, size - at));
#endif
    std::fclose(stream);
    return 0;
}
