// The three token conversions. None reports an error: every token gives a
// number, and a token with no number in it gives 0. The rules are fixed: the
// host's locale never changes them.
#ifndef READQUIB_INTOUT_CONVERSIONS_H
#define READQUIB_INTOUT_CONVERSIONS_H

#include <string_view>

namespace readquib {

// Leading white space, an optional sign and decimal digits, clamped to the
// 32-bit signed range: "  12.7" gives 12, "0x1A" gives 0.
int ToInteger(std::string_view token);

// Leading white space, an optional sign, then the longest decimal, INF,
// INFINITY, NAN or 0x hexadecimal number, correctly rounded: "1,5" gives 1.0,
// "1.5D+02" gives 1.5.
double ToFloating(std::string_view token);

// ToFloating truncated toward zero; outside the 32-bit signed range, infinite
// or not a number gives -2147483648.
int ToTruncatedInteger(std::string_view token);

}  // namespace readquib

#endif
