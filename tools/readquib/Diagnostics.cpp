/*
 * Writes messages and a redrawn progress line to standard error; progressWidth_ says how much of
 * that line is still on screen, and one mutex guards both.
 */
#include "Diagnostics.h"

#include <cstdio>

#include "Text.h"

namespace readquib_tool {

void Diagnostics::Line(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ClearProgress();
    const std::string line = "readquib: " + TerminalText(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void Diagnostics::Progress(std::size_t done, std::size_t total)
{
    if (!progressAllowed_) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string line = "readquib: " + std::to_string(done) + " of " + std::to_string(total) + " files read";
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
    // The progress line ends without a newline, so its width is kept for ClearProgress to blank
    // it.
    progressWidth_ = line.size();
}

void Diagnostics::EndProgress()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ClearProgress();
}

// Takes no lock: its callers already hold mutex_, which is not recursive.
void Diagnostics::ClearProgress()
{
    if (progressWidth_ > 0) {
        std::fprintf(stderr, "\r%s\r", std::string(progressWidth_, ' ').c_str());
        progressWidth_ = 0;
    }
}

}  // namespace readquib_tool
