// Everything readquib writes to standard error goes through here, so that
// a progress line is cleared before any other line.
#ifndef READQUIB_TOOL_DIAGNOSTICS_H
#define READQUIB_TOOL_DIAGNOSTICS_H

#include <cstddef>
#include <mutex>
#include <string>

namespace readquib_tool {

class Diagnostics {
public:
    explicit Diagnostics(bool progressAllowed) : progressAllowed_(progressAllowed) {}

    // "readquib: TEXT".
    void Line(const std::string& text);
    // "readquib: PATH: TEXT".
    void About(const std::string& path, const std::string& text) { Line(path + ": " + text); }
    void Progress(std::size_t done, std::size_t total);
    void EndProgress();

private:
    void ClearProgress();

    bool progressAllowed_;
    std::mutex mutex_;
    std::size_t progressWidth_ = 0;
};

}  // namespace readquib_tool

#endif
