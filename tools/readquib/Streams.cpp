/*
 * Moves the process's standard output aside, so that what the library prints to descriptor 1 goes
 * to the null device or standard error while the tool writes through a copy of the original. It
 * also counts the usable processors and tells whether standard error is a terminal. Small wrappers
 * even out the descriptor calls of Windows and POSIX. DivertLibraryOutput has to run before
 * anything is printed to stdout, because it sets that stream's buffering first.
 */
#include "Streams.h"

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

#include <thread>

namespace readquib_tool {

namespace {

#if defined(_WIN32)
constexpr const char* kNullDevice = "NUL";
int Dup(int fd) { return _dup(fd); }
int Dup2(int from, int to) { return _dup2(from, to); }
int Close(int fd) { return _close(fd); }
int OpenNull() { return _open(kNullDevice, _O_WRONLY); }
// Line ends as the tool writes them, LF, on every platform.
std::FILE* FdOpen(int fd)
{
    _setmode(fd, _O_BINARY);
    return _fdopen(fd, "wb");
}
bool IsTerminal(int fd) { return _isatty(fd) != 0; }
#else
constexpr const char* kNullDevice = "/dev/null";
int Dup(int fd) { return dup(fd); }
int Dup2(int from, int to) { return dup2(from, to); }
int Close(int fd) { return close(fd); }
int OpenNull() { return open(kNullDevice, O_WRONLY); }
std::FILE* FdOpen(int fd) { return fdopen(fd, "w"); }
bool IsTerminal(int fd) { return isatty(fd) != 0; }
#endif

constexpr int kStdout = 1;
constexpr int kStderr = 2;
// The tool writes its output in large pieces.
constexpr std::size_t kOutputBuffer = 1 << 16;
constexpr std::size_t kLibraryBuffer = 1 << 16;

}  // namespace

std::FILE* DivertLibraryOutput(bool showLibraryMessages)
{
    // Unbuffered when shown, so that the messages come out as they are
    // printed; otherwise written to the null device in large pieces.
    std::setvbuf(stdout, nullptr, showLibraryMessages ? _IONBF : _IOFBF,
                 showLibraryMessages ? 0 : kLibraryBuffer);
    // Anything still buffered must leave before descriptor 1 points elsewhere.
    std::fflush(stdout);
    const int original = Dup(kStdout);
    if (original < 0) {
        return nullptr;
    }
    const int target = showLibraryMessages ? kStderr : OpenNull();
    if (target < 0 || Dup2(target, kStdout) < 0) {
        Close(original);
        return nullptr;
    }
    // Descriptor 1 now refers to the null device by itself, so the extra descriptor can go;
    // standard error must stay open.
    if (target != kStderr) {
        Close(target);
    }
    std::FILE* out = FdOpen(original);
    if (out == nullptr) {
        Close(original);
        return nullptr;
    }
    std::setvbuf(out, nullptr, _IOFBF, kOutputBuffer);
    return out;
}

unsigned UsableProcessors()
{
#if defined(__linux__)
    cpu_set_t set;
    // The affinity mask holds only the processors granted to this process: pinned to 2 of 16, it
    // gives 2.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
#endif
    // The standard allows 0 here when the number is not known.
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

bool StderrIsTerminal()
{
    return IsTerminal(kStderr);
}

}  // namespace readquib_tool
