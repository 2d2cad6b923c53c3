#include "intout/Conversions.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace readquib {

namespace {

constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
constexpr std::int64_t kIntMinMagnitude = kIntMax + 1;
// Far beyond any exponent a double can use; keeps the exponent sums exact.
constexpr std::int64_t kExponentCap = 100000000;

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

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Consumes `word` case-insensitively if the text starts with it.
bool TakeWord(const char*& p, const char* end, std::string_view word)
{
    if (static_cast<std::size_t>(end - p) < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (Lower(p[i]) != word[i]) {
            return false;
        }
    }
    p += word.size();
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

// A mantissa: digits with at most one point and at least one digit. Reports
// the scale of its first non-zero digit in digit places (its power of the base,
// plus one), or nothing when every digit is zero.
struct Mantissa {
    const char* end = nullptr;
    bool nonZero = false;
    std::int64_t scale = 0;
};

template <bool (*IsMantissaDigit)(char)>
bool ScanMantissa(const char* p, const char* end, Mantissa& mantissa)
{
    std::int64_t digits = 0;
    std::int64_t integerDigits = -1;
    for (; p < end; ++p) {
        if (*p == '.' && integerDigits < 0) {
            integerDigits = digits;
        } else if (IsMantissaDigit(*p)) {
            if (!mantissa.nonZero && *p != '0') {
                mantissa.nonZero = true;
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
std::int64_t ScanExponent(const char*& p, const char* end, char letter)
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
    std::int64_t value = 0;
    for (; q < end && IsDigit(*q); ++q) {
        if (value < kExponentCap) {
            value = value * 10 + (*q - '0');
        }
    }
    p = q;
    return negative ? -value : value;
}

// Converts an exactly delimited number; out of range gives infinity or zero,
// told apart by the power of the base of its first non-zero digit.
double FromChars(const char* begin, const char* end, std::chars_format format,
                 std::int64_t scale)
{
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(begin, end, value, format);
    if (result.ec == std::errc::result_out_of_range) {
        return scale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}

// "0x" and hexadecimal digits with an optional point and power-of-two exponent.
bool ScanHexadecimal(const char* p, const char* end, double& value)
{
    if (end - p < 2 || p[0] != '0' || Lower(p[1]) != 'x') {
        return false;
    }
    const char* digits = p + 2;
    Mantissa mantissa;
    if (!ScanMantissa<IsHexDigit>(digits, end, mantissa)) {
        return false;
    }
    const char* q = mantissa.end;
    const std::int64_t exponent = ScanExponent(q, end, 'p');
    value = FromChars(digits, q, std::chars_format::hex, mantissa.scale * 4 + exponent);
    return true;
}

bool ScanDecimal(const char* p, const char* end, double& value)
{
    Mantissa mantissa;
    if (!ScanMantissa<IsDigit>(p, end, mantissa)) {
        return false;
    }
    const char* q = mantissa.end;
    const std::int64_t exponent = ScanExponent(q, end, 'e');
    value = FromChars(p, q, std::chars_format::general, mantissa.scale + exponent);
    return true;
}

bool ScanInfinityOrNan(const char* p, const char* end, double& value)
{
    if (TakeWord(p, end, "inf")) {
        value = std::numeric_limits<double>::infinity();
        return true;
    }
    if (TakeWord(p, end, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    return false;
}

}  // namespace

int ToInteger(std::string_view token)
{
    const char* p = token.data();
    const char* end = p + token.size();
    const bool negative = TakeSpaceAndSign(p, end);
    std::int64_t magnitude = 0;
    for (; p < end && IsDigit(*p); ++p) {
        if (magnitude <= kIntMinMagnitude) {
            magnitude = magnitude * 10 + (*p - '0');
        }
    }
    if (negative) {
        return magnitude >= kIntMinMagnitude ? std::numeric_limits<int>::min()
                                             : static_cast<int>(-magnitude);
    }
    return magnitude > kIntMax ? std::numeric_limits<int>::max() : static_cast<int>(magnitude);
}

double ToFloating(std::string_view token)
{
    const char* p = token.data();
    const char* end = p + token.size();
    const bool negative = TakeSpaceAndSign(p, end);
    double magnitude = 0.0;
    if (!ScanHexadecimal(p, end, magnitude) && !ScanDecimal(p, end, magnitude) &&
        !ScanInfinityOrNan(p, end, magnitude)) {
        return 0.0;  // a lone sign is no number, so no negative zero either
    }
    return negative ? -magnitude : magnitude;
}

int ToTruncatedInteger(std::string_view token)
{
    const double value = ToFloating(token);
    // NaN fails both comparisons.
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

}  // namespace readquib
