#include "intout/TokenArray.h"

#include <string.h>

namespace readquib {

void TokenArray::AppendLine(const LineBuffer& line)
{
    const uint64_t first = count_;
    count_ += kColumnCount;
    for (size_t column = 0; column < kColumnCount && first + column < keepFirst_; ++column) {
        // The line layer zeroes every byte it did not deliver, so a column
        // past the line's end is an empty token; a token ends at its first
        // zero byte.
        const char* start = line + column * kColumnWidth;
        const void* zero = memchr(start, '\0', kColumnWidth);
        const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - start)
                                              : kColumnWidth;
        Token& token = kept_[first + column];
        memcpy(token.text, start, length);
        token.text[length] = '\0';
    }
}

const char* TokenArray::At(uint64_t position) const
{
    if (position >= count_ || position >= keepFirst_) {
        return "";
    }
    return kept_[position].text;
}

}  // namespace readquib
