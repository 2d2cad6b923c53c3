#include "StdoutRedirect.h"

#include <cstdio>

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace readquib_c {

namespace {

std::mutex& RedirectMutex()
{
    static std::mutex mutex;
    return mutex;
}

#if defined(_WIN32)
int DupDescriptor(int fd) { return _dup(fd); }
int Dup2Descriptor(int from, int to) { return _dup2(from, to); }
int CloseDescriptor(int fd) { return _close(fd); }
int ReadDescriptor(int fd, char* buffer, unsigned size) { return _read(fd, buffer, size); }
long SeekStart(int fd) { return _lseek(fd, 0, SEEK_SET); }

int OpenNullDevice() { return _open("NUL", _O_WRONLY | _O_BINARY); }

// tmpfile() of the Windows runtime creates its file in the root folder of
// the drive, where users may not write; the user's temporary folder is used.
int OpenTempFile(std::string& path)
{
    char folder[MAX_PATH + 1];
    char name[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameA(folder, "rqc", 0, name) == 0) {
        return -1;
    }
    path = name;
    const int fd = _open(name, _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        std::remove(name);
        path.clear();
    }
    return fd;
}
#else
// Not inherited by programs that another thread starts meanwhile.
int DupDescriptor(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }
int Dup2Descriptor(int from, int to) { return dup2(from, to); }
int CloseDescriptor(int fd) { return close(fd); }
long ReadDescriptor(int fd, char* buffer, unsigned size) { return static_cast<long>(read(fd, buffer, size)); }
long SeekStart(int fd) { return static_cast<long>(lseek(fd, 0, SEEK_SET)); }

int OpenNullDevice() { return open("/dev/null", O_WRONLY | O_CLOEXEC); }

int OpenTempFile(std::string&)
{
    // An unnamed file: tmpfile's stream is closed right away, its
    // descriptor duplicated first.
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        return -1;
    }
    const int fd = DupDescriptor(fileno(file));
    std::fclose(file);
    return fd;
}
#endif

}  // namespace

StdoutRedirect::StdoutRedirect(Target target) : lock_(RedirectMutex()), target_(target)
{
    targetDescriptor_ = target == Target::NullDevice ? OpenNullDevice() : OpenTempFile(tempPath_);
    if (targetDescriptor_ < 0) {
        return;
    }
    // What the host printed before goes where it was meant to go.
    std::fflush(stdout);
    // A process without a standard output has no descriptor 1 to keep; it
    // is closed again afterwards.
    savedDescriptor_ = DupDescriptor(1);
    if (Dup2Descriptor(targetDescriptor_, 1) < 0) {
        if (savedDescriptor_ >= 0) {
            CloseDescriptor(savedDescriptor_);
            savedDescriptor_ = -1;
        }
        CloseDescriptor(targetDescriptor_);
        targetDescriptor_ = -1;
        if (!tempPath_.empty()) {
            std::remove(tempPath_.c_str());
        }
        return;
    }
    active_ = true;
}

StdoutRedirect::~StdoutRedirect()
{
    Restore();
    if (targetDescriptor_ >= 0) {
        CloseDescriptor(targetDescriptor_);
    }
    if (!tempPath_.empty()) {
        std::remove(tempPath_.c_str());
    }
}

void StdoutRedirect::Restore()
{
    if (!active_) {
        return;
    }
    std::fflush(stdout);
    if (savedDescriptor_ >= 0) {
        Dup2Descriptor(savedDescriptor_, 1);
        CloseDescriptor(savedDescriptor_);
        savedDescriptor_ = -1;
    } else {
        CloseDescriptor(1);
    }
    active_ = false;
}

std::string StdoutRedirect::Finish()
{
    const bool wasActive = active_;
    Restore();
    std::string text;
    if (!wasActive || target_ != Target::Capture || SeekStart(targetDescriptor_) != 0) {
        return text;
    }
    char buffer[4096];
    for (;;) {
        const long count = ReadDescriptor(targetDescriptor_, buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

}  // namespace readquib_c
