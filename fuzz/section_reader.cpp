// The section reader and the three conversions on arbitrary bytes. The reader
// is called again and again on one stream, as the design search does; every
// token it gives, and every 13-byte window of the raw input, goes through the
// three conversions, which are held against the C library's strtol and strtod
// (this process never leaves the "C" locale).
//
// Input: byte 0 picks the block code; the rest is the file.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "intout/Conversions.h"
#include "intout/LoadBlockArray.h"
#include "intout/TokenArray.h"

using namespace readquib_fuzz;

namespace {

const char* const kCodes[] = {"DIAGNOSTICS", "GEOM", "CONT", "GEOX", "ALTD", ""};
constexpr int kMostReads = 64;
constexpr std::size_t kMostWindows = 96;

#if !defined(_WIN32)
bool SameDouble(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    }
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}
#endif

void CheckConversions(std::string_view token)
{
    const int integer = readquib::ToInteger(token);
    const double floating = readquib::ToFloating(token);
    const int truncated = readquib::ToTruncatedInteger(token);
#if defined(_WIN32)
    // The Windows runtime's strtod is no exact reference; only run them.
    (void)integer;
    (void)floating;
    (void)truncated;
#else
    // Both C functions stop at a zero byte, as the conversions stop at any
    // character that cannot continue the number.
    const std::string text(token);
    const long reference = std::strtol(text.c_str(), nullptr, 10);
    const int clamped = reference > INT_MAX ? INT_MAX : reference < INT_MIN ? INT_MIN : static_cast<int>(reference);
    if (integer != clamped) {
        Fail(__FILE__, __LINE__, "the integer conversion gives strtol's number, clamped",
             "token " + Describe(token) + ": " + Mismatch(integer, clamped));
    }

    const double referenceFloating = std::strtod(text.c_str(), nullptr);
    if (!SameDouble(floating, referenceFloating)) {
        Fail(__FILE__, __LINE__, "the floating conversion gives strtod's double",
             "token " + Describe(token) + ": " + Mismatch(floating, referenceFloating));
    }

    const double whole = std::trunc(referenceFloating);
    const int referenceTruncated = (std::isnan(whole) || whole >= 2147483648.0 || whole < -2147483648.0)
                                       ? INT_MIN
                                       : static_cast<int>(whole);
    if (truncated != referenceTruncated) {
        Fail(__FILE__, __LINE__, "the truncated conversion gives strtod's double cut toward zero",
             "token " + Describe(token) + ": " + Mismatch(truncated, referenceTruncated));
    }
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SilenceStdout();
    if (size < 1) {
        return 0;
    }
    const char* code = kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])];
    // The high bit: read as the library reads the files it opens, through a
    // buffer of its own, here a small one, so that the refills fall
    // everywhere.
    const bool owned = (data[0] & 0x80) != 0;
    const std::size_t bufferSize = 2 + (data[0] & 0x3F);
    data += 1;
    size -= 1;

    for (std::size_t at = 0; at < size && at < kMostWindows; ++at) {
        const std::size_t length = size - at < 13 ? size - at : 13;
        CheckConversions(std::string_view(reinterpret_cast<const char*>(data) + at, length));
    }

    std::FILE* stream = OpenTextStream(data, size, owned);
    readquib::OwnedInput input;
    if (owned) {
        FUZZ_CHECK(input.Attach(stream, bufferSize));
    }
    readquib::TokenArray tokens;
    for (int read = 0; read < kMostReads; ++read) {
        tokens.Clear();
        const bool found = readquib::LoadBlockArray(stream, code, tokens);
        for (std::uint64_t i = 0; i < tokens.Count(); ++i) {
            const std::string_view token = tokens.At(i);
            FUZZ_CHECK(token.size() <= 13);
            FUZZ_CHECK(token.find('\0') == std::string_view::npos);
            CheckConversions(token);
        }
        if (!found) {
            FUZZ_CHECK_EQ(tokens.Count(), 0u);
            break;
        }
    }
    input.Detach();
    std::fclose(stream);
    return 0;
}
