// The ordered list of text tokens that the section reader appends to.
#ifndef READQUIB_INTOUT_TOKENARRAY_H
#define READQUIB_INTOUT_TOKENARRAY_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "intout/TextLine.h"

namespace readquib {

// Counts every token appended, but stores only the first `keepFirst` of them,
// so a section that never ends costs no memory beyond what its reader needs.
class TokenArray {
public:
    static constexpr std::uint64_t kKeepAll = std::numeric_limits<std::uint64_t>::max();

    explicit TokenArray(std::uint64_t keepFirst = kKeepAll) : keepFirst_(keepFirst) {}

    // Appends the six column tokens of a data line.
    void AppendLine(const LineBuffer& line);

    // Forgets every token; the storage stays for the next section.
    void Clear();

    // Number of tokens appended since the last Clear.
    std::uint64_t Count() const { return count_; }

    // The token at `position`, or an empty token when the list does not hold it.
    std::string_view At(std::uint64_t position) const;

private:
    struct Token {
        char text[kColumnWidth];
        unsigned char length;
    };

    std::uint64_t keepFirst_;
    std::uint64_t count_ = 0;
    std::vector<Token> kept_;
};

}  // namespace readquib

#endif
