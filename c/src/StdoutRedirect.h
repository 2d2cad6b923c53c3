// Redirection of the process's standard output (file descriptor 1) for the
// time of one read, to the null device or to a temporary file whose text is
// fetched at the end. One redirection at a time in the whole process.
#ifndef READQUIB_C_STDOUTREDIRECT_H
#define READQUIB_C_STDOUTREDIRECT_H

#include <mutex>
#include <string>

namespace readquib_c {

class StdoutRedirect {
public:
    enum class Target { NullDevice, Capture };

    // Takes the process-wide lock and redirects; Active() tells whether the
    // redirection succeeded.
    explicit StdoutRedirect(Target target);
    // Restores standard output if Finish() has not done so.
    ~StdoutRedirect();
    StdoutRedirect(const StdoutRedirect&) = delete;
    StdoutRedirect& operator=(const StdoutRedirect&) = delete;

    bool Active() const { return active_; }

    // Flushes, restores standard output and returns the captured text
    // (empty for the null device).
    std::string Finish();

private:
    void Restore();

    std::unique_lock<std::mutex> lock_;
    Target target_;
    bool active_ = false;
    int savedDescriptor_ = -1;
    int targetDescriptor_ = -1;
    std::string tempPath_;
};

}  // namespace readquib_c

#endif
