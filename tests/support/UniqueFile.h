// Scratch files and folders that no other run can share: created exclusively
// under a random name, never named by the process id alone (Wine gives every
// prefix's first program the same id, so two runs on one machine would meet).
// Header-only, for the tests and the fuzz harnesses alike.
#ifndef READQUIB_TESTS_SUPPORT_UNIQUEFILE_H
#define READQUIB_TESTS_SUPPORT_UNIQUEFILE_H

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#else
#include <cstdlib>
#include <unistd.h>
#endif

namespace readquib_test {

// `stem`, a hyphen and 16 random hexadecimal digits.
inline std::string RandomName(const std::string& stem)
{
    std::random_device device;
    std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    // Mixed with the clock, in case a runtime's random device repeats itself.
    bits ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(bits));
    return stem + "-" + digits;
}

// Creates a new empty file in `folder` and returns its path; the name was
// free when the file was made, so no other caller holds the same file.
inline std::string CreateUniqueFile(const std::filesystem::path& folder, const std::string& stem)
{
#if defined(_WIN32)
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = (folder / RandomName(stem)).string();
        const int fd = _open(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            _close(fd);
            return path;
        }
        if (errno != EEXIST) {
            break;
        }
    }
#else
    std::string path = (folder / (stem + "-XXXXXX")).string();
    const int fd = mkstemp(&path[0]);
    if (fd >= 0) {
        close(fd);
        return path;
    }
#endif
    throw std::runtime_error("cannot create a scratch file in " + folder.string());
}

// Creates a new empty folder in `folder` and returns its path.
inline std::filesystem::path CreateUniqueFolder(const std::filesystem::path& folder, const std::string& stem)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path path = folder / RandomName(stem);
        std::error_code error;
        if (std::filesystem::create_directory(path, error)) {
            return path;
        }
        if (error) {
            break;
        }
    }
    throw std::runtime_error("cannot create a scratch folder in " + folder.string());
}

}  // namespace readquib_test

#endif
