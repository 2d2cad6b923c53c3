// Helpers shared by the fuzz harnesses: a failing check that aborts, quiet
// standard output, and the fuzz input as a text-mode stream or a file on disk.
#ifndef READQUIB_FUZZ_FUZZSUPPORT_H
#define READQUIB_FUZZ_FUZZSUPPORT_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

#include "support/UniqueFile.h"

// A failed check is a finding: report it and abort, so that libFuzzer and the
// replay test both see a crash. The report names the replayed input.
#define FUZZ_CHECK(condition)                                                        \
    do {                                                                             \
        if (!(condition)) {                                                          \
            readquib_fuzz::Fail(__FILE__, __LINE__, #condition, std::string());      \
        }                                                                            \
    } while (0)

// Also shows both values: what the library gave and what was expected.
#define FUZZ_CHECK_EQ(actual, expected)                                                   \
    do {                                                                                  \
        const auto& fuzzActual = (actual);                                                \
        const auto& fuzzExpected = (expected);                                            \
        if (!readquib_fuzz::Same(fuzzActual, fuzzExpected)) {                             \
            readquib_fuzz::Fail(__FILE__, __LINE__, #actual " == " #expected,             \
                                readquib_fuzz::Mismatch(fuzzActual, fuzzExpected));       \
        }                                                                                 \
    } while (0)

namespace readquib_fuzz {

// The saved input being replayed; empty under libFuzzer, which names and
// keeps a crashing input itself.
inline std::string& CurrentInput()
{
    static std::string name;
    return name;
}

[[noreturn]] inline void Fail(const char* file, int line, const char* check, const std::string& detail)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, check);
    if (!detail.empty()) {
        std::fprintf(stderr, "  %s\n", detail.c_str());
    }
    if (!CurrentInput().empty()) {
        std::fprintf(stderr, "  input: %s\n", CurrentInput().c_str());
    }
    std::fflush(stderr);
    std::abort();
}

// Numbers compare as ==, and two not-a-numbers are the same.
template <typename A, typename B>
bool Same(const A& a, const B& b)
{
    if constexpr (std::is_floating_point_v<A> && std::is_floating_point_v<B>) {
        return a == b || (std::isnan(a) && std::isnan(b));
    } else {
        return a == b;
    }
}

// A value as a report shows it: doubles with their bits, texts quoted with
// their control characters escaped.
inline std::string Describe(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

inline std::string Describe(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char text[64];
    std::snprintf(text, sizeof text, "%.17g [%016llx]", value, static_cast<unsigned long long>(bits));
    return text;
}

template <typename Integer, typename = std::enable_if_t<std::is_integral_v<Integer>>>
std::string Describe(Integer value)
{
    return std::to_string(value);
}

template <typename A, typename B>
std::string Mismatch(const A& actual, const B& expected)
{
    return "got " + Describe(actual) + ", expected " + Describe(expected);
}

// The library reports its progress on standard output; millions of runs would
// flood it, so it goes to the null device. The fuzzer reports on stderr.
inline void SilenceStdout()
{
    static const bool silenced = [] {
#if defined(_WIN32)
        return std::freopen("NUL", "w", stdout) != nullptr;
#else
        return std::freopen("/dev/null", "w", stdout) != nullptr;
#endif
    }();
    (void)silenced;
}

// One scratch file per process, made under a name of its own, rewritten for
// every input and removed at exit. /dev/shm keeps the writes in memory where
// it exists.
inline const std::string& ScratchPath()
{
    static const std::string path = [] {
        std::filesystem::path folder = "/dev/shm";
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            folder = std::filesystem::temp_directory_path();
        }
        return readquib_test::CreateUniqueFile(folder, "readquib-fuzz");
    }();
    // Removed again when the process ends normally.
    static const bool removedAtExit = std::atexit([] { std::remove(ScratchPath().c_str()); }) == 0;
    (void)removedAtExit;
    return path;
}

// Writes the bytes unchanged to the scratch file and returns its path.
inline const std::string& WriteScratch(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = ScratchPath();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(out != nullptr);
    FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, out) == size);
    FUZZ_CHECK(std::fclose(out) == 0);
    return path;
}

// The bytes as a stream opened for reading: in text mode, as a host opens
// the stream it hands to a section load, or with `binary` as the library
// opens its own files.
inline std::FILE* OpenTextStream(const std::uint8_t* data, std::size_t size, bool binary = false)
{
#if defined(_WIN32)
    std::FILE* stream = std::fopen(WriteScratch(data, size).c_str(), binary ? "rb" : "r");
#else
    (void)binary;
    // An in-memory stream: no file system work for every input.
    static char nothing[1] = {0};
    std::FILE* stream = fmemopen(size == 0 ? static_cast<void*>(nothing) : const_cast<std::uint8_t*>(data), size, "r");
#endif
    FUZZ_CHECK(stream != nullptr);
    return stream;
}

}  // namespace readquib_fuzz

#endif
