// The ordered list of text tokens that the section reader appends to.
#ifndef READQUIB_INTOUT_TOKENARRAY_H
#define READQUIB_INTOUT_TOKENARRAY_H

#include <stddef.h>
#include <stdint.h>

#include "intout/TextLine.h"

namespace readquib {

// Counts every token appended, but stores only the first `keepFirst` of them
// (at most kCapacity, more than any section object reads), in an array of its
// own: a section costs no allocation, however long it is.
class TokenArray {
public:
    static constexpr uint64_t kCapacity = 64;
    // As many as the array holds.
    static constexpr uint64_t kKeepAll = kCapacity;

    explicit TokenArray(uint64_t keepFirst = kKeepAll)
        : keepFirst_(keepFirst < kCapacity ? keepFirst : kCapacity)
    {
    }

    // Appends the six column tokens of a data line.
    void AppendLine(const LineBuffer& line);

    // Forgets every token.
    void Clear() { count_ = 0; }

    // Number of tokens appended since the last Clear.
    uint64_t Count() const { return count_; }

    // The token at `position` as a zero-terminated text of 0 to 13
    // characters, or an empty text when the list does not hold it.
    const char* At(uint64_t position) const;

private:
    struct Token {
        char text[kColumnWidth + 1];
    };

    uint64_t keepFirst_;
    uint64_t count_ = 0;
    Token kept_[kCapacity];
};

}  // namespace readquib

#endif
