#include "intout/Conversions.h"

#include <fast_float/fast_float.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>

namespace readquib {

namespace {

// Far beyond any exponent a double can use, and far below the int64 range, so
// that the sum of an exponent and a mantissa's scale is exact for any text.
constexpr int64_t kExponentCap = 1000000000000000;

// The C locale's white space, whatever locale the host has set.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexDigitValue(char c)
{
    if (IsDigit(c)) {
        return c - '0';
    }
    return (c | 0x20) - 'a' + 10;
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

double FromBits(uint64_t bits)
{
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

const uint64_t kInfinityBits = 0x7ff0000000000000u;
const uint64_t kQuietNanBits = 0x7ff8000000000000u;

// Consumes the lower-case `word` case-insensitively if the text starts with it.
bool TakeWord(const char*& p, const char* end, const char* word)
{
    const size_t length = strlen(word);
    if (static_cast<size_t>(end - p) < length) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (Lower(p[i]) != word[i]) {
            return false;
        }
    }
    p += length;
    return true;
}

// Skips white space and one optional sign; tells whether the sign was minus.
bool TakeSpaceAndSign(const char*& p, const char* end)
{
    while (p < end && IsSpace(*p)) {
        ++p;
    }
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    return negative;
}

// A mantissa: digits with at most one point and at least one digit. `scale`
// places the first non-zero digit: the value is 0.d1d2d3... times the base to
// the power `scale`.
struct Mantissa {
    const char* end = nullptr;
    const char* firstNonZero = nullptr;  // null when every digit is zero
    int64_t scale = 0;
};

template <bool (*IsMantissaDigit)(char)>
bool ScanMantissa(const char* p, const char* end, Mantissa& mantissa)
{
    int64_t digits = 0;
    int64_t integerDigits = -1;
    for (; p < end; ++p) {
        if (*p == '.' && integerDigits < 0) {
            integerDigits = digits;
        } else if (IsMantissaDigit(*p)) {
            if (mantissa.firstNonZero == nullptr && *p != '0') {
                mantissa.firstNonZero = p;
                mantissa.scale = -digits;
            }
            ++digits;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (integerDigits < 0) {
        integerDigits = digits;
    }
    mantissa.scale += integerDigits;
    mantissa.end = p;
    return true;
}

// An exponent: the letter, an optional sign and at least one decimal digit.
// Leaves `p` alone when there is none.
int64_t ScanExponent(const char*& p, const char* end, char letter)
{
    const char* q = p;
    if (q == end || Lower(*q) != letter) {
        return 0;
    }
    ++q;
    const bool negative = q < end && *q == '-';
    if (q < end && (*q == '+' || *q == '-')) {
        ++q;
    }
    if (q == end || !IsDigit(*q)) {
        return 0;
    }
    int64_t value = 0;
    for (; q < end && IsDigit(*q); ++q) {
        if (value < kExponentCap) {
            value = value * 10 + (*q - '0');
        }
    }
    p = q;
    return negative ? -value : value;
}

// Digits beyond these change no rounding once a non-zero one among them is
// kept as a single sticky digit: no double and no midpoint of two doubles has
// more than 767 significant digits.
constexpr int kKeptDigits = 780;
// Longer mantissas are cut to kKeptDigits first, so that the decimal
// conversion only ever meets short texts and small exponents.
constexpr int64_t kLongMantissa = 1024;

// Rewrites a long mantissa as at most kKeptDigits + 1 significant digits and
// an exponent, and converts that.
double FromLongDecimal(const Mantissa& mantissa, int64_t power)
{
    char text[kKeptDigits + 1 + 1 + 24];
    int length = 0;
    bool sticky = false;
    for (const char* p = mantissa.firstNonZero; p < mantissa.end; ++p) {
        if (*p == '.') {
            continue;
        }
        if (length < kKeptDigits) {
            text[length++] = *p;
        } else if (*p != '0') {
            sticky = true;
            break;
        }
    }
    if (sticky) {
        text[length++] = '1';
    }
    // 0.d1d2...dn times 10^power is d1d2...dn times 10^(power - n).
    int64_t exponent = power - length;
    text[length++] = 'e';
    if (exponent < 0) {
        text[length++] = '-';
        exponent = -exponent;
    }
    char reversed[24];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + exponent % 10);
        exponent /= 10;
    } while (exponent != 0);
    while (count > 0) {
        text[length++] = reversed[--count];
    }
    double value = 0.0;
    fast_float::from_chars(text, text + length, value);
    return value;
}

bool ScanDecimal(const char* p, const char* end, double& value)
{
    Mantissa mantissa;
    if (!ScanMantissa<IsDigit>(p, end, mantissa)) {
        return false;
    }
    const char* q = mantissa.end;
    const int64_t exponent = ScanExponent(q, end, 'e');
    // The value lies in [10^(power - 1), 10^power).
    const int64_t power = mantissa.scale + exponent;
    if (mantissa.firstNonZero == nullptr || power < -323) {
        value = 0.0;  // below half the least subnormal, 2.47e-324
    } else if (power > 309) {
        value = FromBits(kInfinityBits);
    } else if (mantissa.end - p > kLongMantissa) {
        value = FromLongDecimal(mantissa, power);
    } else {
        // The text is exactly the number: fast_float's grammar (digits, one
        // optional point, an optional e exponent) takes all of it.
        fast_float::from_chars(p, q, value);
    }
    return true;
}

// The double nearest to m times 2^exponent, ties to even; `sticky` tells that
// non-zero bits follow below m's last bit.
double RoundBinary(uint64_t m, int64_t exponent, bool sticky)
{
    while ((m >> 63) == 0) {
        m <<= 1;
        --exponent;
    }
    // Now the value lies in [2^(exponent + 63), 2^(exponent + 64)).
    if (exponent + 63 > 1023) {
        return FromBits(kInfinityBits);
    }
    // Bits of m dropped: 11 for a normal double, more below its range.
    const int64_t subnormalShift = -1074 - exponent;
    const int64_t shift = subnormalShift > 11 ? subnormalShift : 11;
    if (shift > 64) {
        return 0.0;  // below 2^-1075, half the least subnormal
    }
    uint64_t kept;
    uint64_t dropped;
    uint64_t half;
    if (shift == 64) {
        kept = 0;
        dropped = m;
        half = uint64_t{1} << 63;
    } else {
        kept = m >> shift;
        dropped = m & ((uint64_t{1} << shift) - 1);
        half = uint64_t{1} << (shift - 1);
    }
    if (dropped > half || (dropped == half && (sticky || (kept & 1) != 0))) {
        ++kept;  // may carry into the exponent field, up to infinity
    }
    if (shift > 11) {
        return FromBits(kept);  // subnormal, or the least normal after a carry
    }
    // kept holds the hidden bit, which adds one to the biased exponent.
    return FromBits((static_cast<uint64_t>(exponent + 63 + 1022) << 52) + kept);
}

// "0x" and hexadecimal digits with an optional point and power-of-two exponent.
bool ScanHexadecimal(const char* p, const char* end, double& value)
{
    if (end - p < 2 || p[0] != '0' || Lower(p[1]) != 'x') {
        return false;
    }
    Mantissa mantissa;
    if (!ScanMantissa<IsHexDigit>(p + 2, end, mantissa)) {
        return false;
    }
    const char* q = mantissa.end;
    const int64_t exponent = ScanExponent(q, end, 'p');
    if (mantissa.firstNonZero == nullptr) {
        value = 0.0;
        return true;
    }
    // The first sixteen significant digits fill 64 bits; the rest only tell
    // whether anything non-zero follows.
    uint64_t m = 0;
    int taken = 0;
    bool sticky = false;
    for (const char* d = mantissa.firstNonZero; d < mantissa.end; ++d) {
        if (*d == '.') {
            continue;
        }
        if (taken < 16) {
            m = (m << 4) | static_cast<uint64_t>(HexDigitValue(*d));
            ++taken;
        } else if (*d != '0') {
            sticky = true;
            break;
        }
    }
    // 0.h1h2...h16 times 16^scale is h1h2...h16 times 2^(4 (scale - 16)).
    value = RoundBinary(m, 4 * (mantissa.scale - taken) + exponent, sticky);
    return true;
}

bool ScanInfinityOrNan(const char* p, const char* end, double& value)
{
    if (TakeWord(p, end, "inf")) {
        value = FromBits(kInfinityBits);
        return true;
    }
    if (TakeWord(p, end, "nan")) {
        value = FromBits(kQuietNanBits);
        return true;
    }
    return false;
}

}  // namespace

namespace {

// The integer conversion, and whether it had to clamp.
int ScanInteger(TokenText token, bool& clamped)
{
    const char* p = token.data;
    const char* end = p + token.size;
    const bool negative = TakeSpaceAndSign(p, end);
    const int64_t intMax = INT_MAX;
    const int64_t intMinMagnitude = intMax + 1;
    int64_t magnitude = 0;
    for (; p < end && IsDigit(*p); ++p) {
        if (magnitude <= intMinMagnitude) {
            magnitude = magnitude * 10 + (*p - '0');
        }
    }
    if (negative) {
        clamped = magnitude > intMinMagnitude;
        return magnitude >= intMinMagnitude ? INT_MIN : static_cast<int>(-magnitude);
    }
    clamped = magnitude > intMax;
    return clamped ? INT_MAX : static_cast<int>(magnitude);
}

}  // namespace

int ToInteger(TokenText token)
{
    bool clamped = false;
    return ScanInteger(token, clamped);
}

bool IntegerFits(TokenText token)
{
    bool clamped = false;
    ScanInteger(token, clamped);
    return !clamped;
}

bool TruncatedFits(TokenText token)
{
    const double value = ToFloating(token);
    return value > -2147483649.0 && value < 2147483648.0;
}

double ToFloating(TokenText token)
{
    const char* p = token.data;
    const char* end = p + token.size;
    const bool negative = TakeSpaceAndSign(p, end);
    double magnitude = 0.0;
    if (!ScanHexadecimal(p, end, magnitude) && !ScanDecimal(p, end, magnitude) &&
        !ScanInfinityOrNan(p, end, magnitude)) {
        return 0.0;  // a lone sign is no number, so no negative zero either
    }
    return negative ? -magnitude : magnitude;
}

int ToTruncatedInteger(TokenText token)
{
    const double value = ToFloating(token);
    // NaN fails both comparisons.
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

size_t IntegerTaken(TokenText token)
{
    const char* p = token.data;
    const char* end = p + token.size;
    TakeSpaceAndSign(p, end);
    const char* digits = p;
    while (p < end && IsDigit(*p)) {
        ++p;
    }
    return p > digits ? static_cast<size_t>(p - token.data) : 0;
}

size_t FloatingTaken(TokenText token)
{
    const char* p = token.data;
    const char* end = p + token.size;
    TakeSpaceAndSign(p, end);
    const auto taken = [&](const char* q) { return static_cast<size_t>(q - token.data); };
    Mantissa mantissa;
    if (end - p >= 2 && p[0] == '0' && Lower(p[1]) == 'x' && ScanMantissa<IsHexDigit>(p + 2, end, mantissa)) {
        const char* q = mantissa.end;
        ScanExponent(q, end, 'p');
        return taken(q);
    }
    mantissa = Mantissa();
    if (ScanMantissa<IsDigit>(p, end, mantissa)) {
        const char* q = mantissa.end;
        ScanExponent(q, end, 'e');
        return taken(q);
    }
    if (TakeWord(p, end, "inf")) {
        TakeWord(p, end, "inity");
        return taken(p);
    }
    if (TakeWord(p, end, "nan")) {
        // An optional parenthesised run of letters, digits and underscores.
        const char* q = p;
        if (q < end && *q == '(') {
            ++q;
            while (q < end && (IsDigit(*q) || (Lower(*q) >= 'a' && Lower(*q) <= 'z') || *q == '_')) {
                ++q;
            }
            if (q < end && *q == ')') {
                p = q + 1;
            }
        }
        return taken(p);
    }
    return 0;
}

bool OnlySpaceFrom(TokenText token, size_t taken)
{
    for (size_t i = taken; i < token.size; ++i) {
        if (!IsSpace(token.data[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace readquib
