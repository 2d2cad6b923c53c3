// Helpers shared by the fuzz harnesses: a failing check that aborts, quiet
// standard output, and the fuzz input as a text-mode stream or a file on disk.
#ifndef READQUIB_FUZZ_FUZZSUPPORT_H
#define READQUIB_FUZZ_FUZZSUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <process.h>
#define READQUIB_GETPID _getpid
#else
#include <unistd.h>
#define READQUIB_GETPID getpid
#endif

#include <filesystem>

// A failed check is a finding: report it and abort, so that libFuzzer and the
// replay test both see a crash.
#define FUZZ_CHECK(condition)                                                              \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

namespace readquib_fuzz {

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

// One scratch file per process, rewritten for every input and removed at
// exit. /dev/shm keeps the writes in memory where it exists.
inline const std::string& ScratchPath()
{
    static const std::string path = [] {
        std::filesystem::path folder = "/dev/shm";
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            folder = std::filesystem::temp_directory_path();
        }
        return (folder / ("readquib-fuzz-" + std::to_string(READQUIB_GETPID()))).string();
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

// The bytes as a stream opened for reading in text mode, as the library's own
// loads open their files.
inline std::FILE* OpenTextStream(const std::uint8_t* data, std::size_t size)
{
#if defined(_WIN32)
    std::FILE* stream = std::fopen(WriteScratch(data, size).c_str(), "r");
#else
    // An in-memory stream: no file system work for every input.
    static char nothing[1] = {0};
    std::FILE* stream = fmemopen(size == 0 ? static_cast<void*>(nothing) : const_cast<std::uint8_t*>(data), size, "r");
#endif
    FUZZ_CHECK(stream != nullptr);
    return stream;
}

}  // namespace readquib_fuzz

#endif
