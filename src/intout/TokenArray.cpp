#include "intout/TokenArray.h"

#include <cstring>

namespace readquib {

void TokenArray::AppendLine(const LineBuffer& line)
{
    if (count_ >= keepFirst_) {
        count_ += kColumnCount;
        return;
    }
    for (std::size_t column = 0; column < kColumnCount; ++column, ++count_) {
        if (count_ >= keepFirst_) {
            continue;
        }
        // The line layer zeroes every byte it did not deliver, so a column
        // past the line's end is an empty token.
        const char* start = line + column * kColumnWidth;
        const void* zero = std::memchr(start, '\0', kColumnWidth);
        Token token;
        token.length = static_cast<unsigned char>(
            zero != nullptr ? static_cast<const char*>(zero) - start : kColumnWidth);
        std::memcpy(token.text, start, token.length);
        kept_.push_back(token);
    }
}

void TokenArray::Clear()
{
    count_ = 0;
    kept_.clear();
}

std::string_view TokenArray::At(std::uint64_t position) const
{
    if (position >= kept_.size()) {
        return {};
    }
    const Token& token = kept_[static_cast<std::size_t>(position)];
    return {token.text, token.length};
}

}  // namespace readquib
