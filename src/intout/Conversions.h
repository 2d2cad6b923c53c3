// The three token conversions. None reports an error: every token gives a
// number, and a token with no number in it gives 0. The rules are fixed: the
// host's locale never changes them. Only the C runtime and the language are
// used, so that every build, the one without a C++ library included, runs
// this very code.
#ifndef READQUIB_INTOUT_CONVERSIONS_H
#define READQUIB_INTOUT_CONVERSIONS_H

#include <stddef.h>
#include <string.h>

namespace readquib {

// A token's characters: a pointer and a length, nothing read beyond them.
struct TokenText {
    const char* data;
    size_t size;

    TokenText(const char* text, size_t length) : data(text), size(length) {}
    // A zero-terminated text.
    TokenText(const char* text) : data(text), size(strlen(text)) {}
    // Any text that has data() and size(), such as a token of the list.
    template <typename Text, typename = decltype(static_cast<const char*>(static_cast<const Text*>(nullptr)->data()))>
    TokenText(const Text& text) : data(text.data()), size(text.size())
    {
    }
};

// Leading white space, an optional sign and decimal digits, clamped to the
// 32-bit signed range: "  12.7" gives 12, "0x1A" gives 0.
int ToInteger(TokenText token);

// Leading white space, an optional sign, then the longest decimal, INF,
// INFINITY, NAN or 0x hexadecimal number, correctly rounded: "1,5" gives 1.0,
// "1.5D+02" gives 1.5.
double ToFloating(TokenText token);

// ToFloating truncated toward zero; outside the 32-bit signed range, infinite
// or not a number gives -2147483648.
int ToTruncatedInteger(TokenText token);

// Whether the number written fits the 32-bit result: false where the integer
// conversion clamps, or where the floating-then-truncated one gives its
// stand-in -2147483648 for a number outside the range, an infinity or a NaN.
bool IntegerFits(TokenText token);
bool TruncatedFits(TokenText token);

// How much of the token a conversion takes: its leading white space, sign
// and number, or 0 when it finds no number (the conversion then gives 0).
// The floating-then-truncated conversion takes what the floating one takes.
// The token was read whole when nothing but white space follows: a D
// exponent ("0.60960D+01"), a decimal comma, an overflow field of stars or
// trailing letters are not taken.
size_t IntegerTaken(TokenText token);
size_t FloatingTaken(TokenText token);
bool OnlySpaceFrom(TokenText token, size_t taken);

}  // namespace readquib

#endif
