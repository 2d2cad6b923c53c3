#include "intout/TextLine.h"

#include <cstring>

namespace readquib {

#if defined(_WIN32)

// The runtime's own text-mode stream does every translation.
bool ReadTextLine(std::FILE* stream, LineBuffer& line)
{
    std::memset(line, 0, kColumnsEnd + 1);
    return std::fgets(line, static_cast<int>(kLineBufferSize), stream) != nullptr;
}

#else

namespace {

constexpr int kEndOfText = 0x1A;

}  // namespace

// Reads byte by byte so that nothing beyond the delivered line leaves the
// stream: a host, or the next section load, reads on right after it.
bool ReadTextLine(std::FILE* stream, LineBuffer& line)
{
    std::size_t length = 0;
    flockfile(stream);
    while (length < kLineBufferSize - 1) {
        int c = getc_unlocked(stream);
        if (c == EOF) {
            break;
        }
        if (c == kEndOfText) {
            // Pushed back, so that every later read stops here again.
            std::ungetc(c, stream);
            break;
        }
        if (c == '\r') {
            const int next = getc_unlocked(stream);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, stream);
            }
        }
        line[length++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    funlockfile(stream);
    const std::size_t zeroTo = length > kColumnsEnd ? length + 1 : kColumnsEnd + 1;
    std::memset(line + length, 0, zeroTo - length);
    return length > 0;
}

#endif

}  // namespace readquib
