/*
 * Sends text to a stdio stream through a 64 KiB buffer; after the first failed write it drops
 * later text and keeps that errno.
 */
#include "Output.h"

#include <cerrno>

namespace readquib_tool {

namespace {
// The output goes out in large pieces.
constexpr std::size_t kOutputBuffer = 1 << 16;
}  // namespace

Output::Output(std::FILE* stream) : stream_(stream)
{
    // setvbuf has to come before any other operation on the stream.
    std::setvbuf(stream_, nullptr, _IOFBF, kOutputBuffer);
}

void Output::Put(const std::string& text)
{
    if (error_ != 0) {
        return;
    }
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) {
        error_ = errno != 0 ? errno : EIO;
    }
}

bool Output::Flush()
{
    if (error_ == 0) {
        errno = 0;
        if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
            error_ = errno != 0 ? errno : EIO;
        }
    }
    return error_ == 0;
}

}  // namespace readquib_tool
