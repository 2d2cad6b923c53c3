/*
 * Pins down how text tokens become int and double values, including malformed, overflowing and
 * blank ones. Two shared tables of tokens and expected values are run once under the current
 * locale and once more under a comma-decimal one, while further tables cover truncation and how
 * many characters a conversion takes. Doubles are compared by their bits, so a wrong last digit or
 * a lost minus sign on zero fails. Outside Windows, random texts are also checked against the C
 * library's own conversion.
 */
#include "intout/Conversions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <locale.h>
#endif

using readquib::ToFloating;
using readquib::ToInteger;
using readquib::ToTruncatedInteger;

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
// Also the result that ToTruncatedInteger gives for NaN, infinities and values outside the range
// of int.
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::uint64_t Bits(double value)
{
    std::uint64_t bits;
    // Copying the bytes reads the representation without breaking the aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Equal to the last bit, the sign of zero included; any NaN of the same sign
// matches any other.
::testing::AssertionResult SameDouble(double expected, double actual)
{
    // NaNs are handled first because their payload bits may differ between two correct results.
    // Everything else must match by bits: 0.0 == -0.0 is true, yet their sign bits differ.
    if (std::isnan(expected) && std::isnan(actual) &&
        std::signbit(expected) == std::signbit(actual)) {
        return ::testing::AssertionSuccess();
    }
    if (Bits(expected) == Bits(actual)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "expected " << expected << " (bits " << std::hex << Bits(expected) << "), got "
           << actual << " (bits " << Bits(actual) << ")";
}

struct IntegerCase {
    const char* token;
    int expected;
};

struct FloatingCase {
    const char* token;
    double expected;
};

// Reading is decimal and stops at the first character that cannot continue the number, so
// "1.5E+02" gives 1 and "0x1A" gives 0. A sign counts only with a digit directly after it, which
// is why "- 1" gives 0. Values outside int are clamped to the nearer limit, unlike in
// ToTruncatedInteger.
const IntegerCase kIntegerCases[] = {
    {"           12", 12},
    {"  -3", -3},
    {"+7", 7},
    {"\t\n\v\f\r 5", 5},
    {"12.7", 12},
    {"1.5E+02", 1},
    {"0x1A", 0},
    {"", 0},
    {"             ", 0},
    {"-", 0},
    {"- 1", 0},
    {"abc", 0},
    {"2147483647", kIntMax},
    {"2147483648", kIntMax},
    {"99999999999999999999999", kIntMax},
    {"-2147483648", kIntMin},
    {"-2147483649", kIntMin},
    {"-99999999999999999999999", kIntMin},
    {"00000000000000000000042", 42},
    {"12\n", 12},
};

// An exponent without digits is dropped and the mantissa kept, so "1e+" gives 1. Huge exponents
// must not wrap around while being read. Hexadecimal digits scale by powers of two: "0xA.8p1" is
// 10.5 * 2 = 21. At the bottom of the range, 0x1p-1075 is half the smallest subnormal and ties to
// even, giving 0, while 0x1.8p-1075 is three quarters of it and rounds up. In the last rows
// 9007199254740993 is 2^53 + 1, halfway between two doubles, and the tiny extra fraction in the
// final row breaks that tie upwards.
const FloatingCase kFloatingCases[] = {
    {"  0.12345E+01", 1.2345},
    {"", 0.0},
    {"             ", 0.0},
    {"-", 0.0},
    {"+", 0.0},
    {"-x", 0.0},
    {"-0", -0.0},
    {"-0.0E+00", -0.0},
    {"1,5", 1.0},
    {"1.5D+02", 1.5},
    {"1.5d+02", 1.5},
    {"1.234-100", 1.234},
    {"1e", 1.0},
    {"1e+", 1.0},
    {"1E-x", 1.0},
    {"2.5e3", 2500.0},
    {".5", 0.5},
    {"5.", 5.0},
    {".", 0.0},
    {"1.2.3", 1.2},
    {"  2.5\n", 2.5},
    {"\t-7.25", -7.25},
    {"1.0E+400", kInfinity},
    {"-1.0E+400", -kInfinity},
    {"1.8e308", kInfinity},
    {"1.7976931348623157e308", 1.7976931348623157e308},
    {"1e-400", 0.0},
    {"-1e-400", -0.0},
    {"4.9e-324", std::numeric_limits<double>::denorm_min()},
    {"2.2250738585072014e-308", 2.2250738585072014e-308},
    {"0e999999999999", 0.0},
    {"1e999999999999", kInfinity},
    {"0.0000000000000000000000000001e999999999999", kInfinity},
    {"100000000000000000000000e-999999999999", 0.0},
    {"0x1.8p3", 12.0},
    {"0X1P-2", 0.25},
    {"-0x10", -16.0},
    {"0x.8", 0.5},
    {"0xA.8p1", 21.0},
    {"0x1p", 1.0},
    {"0x", 0.0},
    {"0x.p1", 0.0},
    {"0xg", 0.0},
    {"0x1p1024", kInfinity},
    {"0x1p-1074", std::numeric_limits<double>::denorm_min()},
    {"0x1p-1075", 0.0},
    {"0x1.8p-1075", std::numeric_limits<double>::denorm_min()},
    {"inf", kInfinity},
    {"-Infinity", -kInfinity},
    {"INFINITE", kInfinity},
    {"in", 0.0},
    {"nan", std::numeric_limits<double>::quiet_NaN()},
    {"-NaN", -std::numeric_limits<double>::quiet_NaN()},
    {"nan(abc_12)", std::numeric_limits<double>::quiet_NaN()},
    {"nan(", std::numeric_limits<double>::quiet_NaN()},
    {"na", 0.0},
    // Ties to even at the last bit of the mantissa.
    {"9007199254740993", 9007199254740992.0},
    {"9007199254740995", 9007199254740996.0},
    {"9007199254740993.0000000000000000000001", 9007199254740994.0},
};

}  // namespace

TEST(Conversions, IntegerCases)
{
    for (const IntegerCase& c : kIntegerCases) {
        EXPECT_EQ(ToInteger(c.token), c.expected) << "token \"" << c.token << "\"";
    }
}

TEST(Conversions, FloatingCases)
{
    for (const FloatingCase& c : kFloatingCases) {
        EXPECT_TRUE(SameDouble(c.expected, ToFloating(c.token))) << "token \"" << c.token << "\"";
    }
}

TEST(Conversions, TruncatedCases)
{
    // The token is read as a floating number and then cut toward zero, so "  0.12000E+02" gives 12
    // where ToInteger would stop at the point and give 0. The range test applies to the cut value:
    // "2147483647.9" still fits, but "2147483648" does not and gives kIntMin rather than a clamped
    // maximum.
    const IntegerCase cases[] = {
        {"12.9", 12},
        {"-2.9", -2},
        {"  0.12000E+02", 12},
        {"250.0", 250},
        {"3.99", 3},
        {"-1.5", -1},
        {"-0.5", 0},
        {"", 0},
        {"1.0E+10", kIntMin},
        {"-1.0E+10", kIntMin},
        {"2147483647.9", kIntMax},
        {"2147483648", kIntMin},
        {"-2147483648.9", kIntMin},
        {"-2147483649", kIntMin},
        {"inf", kIntMin},
        {"-inf", kIntMin},
        {"nan", kIntMin},
        {"0x1p4", 16},
    };
    for (const IntegerCase& c : cases) {
        EXPECT_EQ(ToTruncatedInteger(c.token), c.expected) << "token \"" << c.token << "\"";
    }
}

// What each conversion takes of a token, and whether it took the token
// whole: only white space may follow what it took.
TEST(Conversions, WhatTheConversionsTake)
{
    struct Case {
        const char* token;
        // Both counts include the leading white space, and are 0 when no number was found, even if
        // blanks or a sign came first.
        size_t integer;
        size_t floating;
        bool integerWhole;
        bool floatingWhole;
    };
    // In "  0.47800E+03" the integer conversion takes two blanks and the 0, so 3 characters;
    // ".47800E+03" remains and the token is not whole. The floating conversion takes all 13.
    const Case cases[] = {
        {"          478", 13, 13, true, true},
        {"  0.47800E+03", 3, 13, false, true},
        {"  0.60960D+01", 3, 9, false, false},   // a D exponent: the mantissa only
        {"    9,4387E+0", 5, 5, false, false},   // a decimal comma ends the number
        {"*************", 0, 0, false, false},   // an overflow field: no number at all
        {"      12.5 kg", 8, 10, false, false},  // trailing letters
        {"  1.5E+02\n", 3, 9, false, true},      // the line end of the last column
        {"1.5e", 1, 3, false, false},            // an exponent letter without digits
        {"1.5E+", 1, 3, false, false},
        {"0x1Ap-1", 1, 7, false, true},
        {"0x", 1, 1, false, false},              // no hexadecimal digit: the 0 alone
        {"  -INFINITY  ", 0, 11, false, true},
        {"inf", 0, 3, false, true},
        {"infin", 0, 3, false, false},
        {"NaN(x_1)", 0, 8, false, true},
        {"nan(x", 0, 3, false, false},           // an unclosed parenthesis is not taken
        {"", 0, 0, true, true},                  // blank tokens read as 0, whole
        {"             ", 0, 0, true, true},
        {"  -", 0, 0, false, false},             // a lone sign
        {"+12", 3, 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(readquib::IntegerTaken(c.token), c.integer);
        EXPECT_EQ(readquib::FloatingTaken(c.token), c.floating);
        // Starts from the expected count, not the measured one, so a wrong count above does not
        // also upset these two checks.
        EXPECT_EQ(readquib::OnlySpaceFrom(c.token, c.integer), c.integerWhole);
        EXPECT_EQ(readquib::OnlySpaceFrom(c.token, c.floating), c.floatingWhole);
    }
}

TEST(Conversions, TokenIsReadOnlyToItsEnd)
{
    // A token is a view into the line; nothing past its end takes part.
    const std::string line = "12345678";
    // The digits go on after the view, so a conversion that looked for a terminator would return
    // 12345678. The views below likewise cut off the exponent's digit and the hexadecimal digit.
    EXPECT_EQ(ToInteger(std::string_view(line.data(), 3)), 123);
    EXPECT_TRUE(SameDouble(1.0, ToFloating(std::string_view("1e5", 2))));
    EXPECT_TRUE(SameDouble(0.0, ToFloating(std::string_view("0x1", 2))));
}

#if !defined(_WIN32)

namespace {

// Random texts in every form the floating conversion knows, with blanks,
// signs and junk around them.
std::string RandomNumberText(std::mt19937_64& random)
{
    // Gives 0 to n - 1, so n must be at least 1. A plain remainder is used because the standard
    // fixes the engine's output but not that of its distributions; one seed thus yields the same
    // texts with any standard library.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The size leaves out the alphabet's terminator: 10 for kDecimal, 22 for kHex.
    auto digits = [&](int count, const char* alphabet, int size) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += alphabet[pick(size)];
        }
        return text;
    };
    static const char kDecimal[] = "0123456789";
    static const char kHex[] = "0123456789abcdefABCDEF";
    // The empty entries leave some numbers without a tail. Others can extend the number instead of
    // ending it: "p3" after "0x1" makes 8.
    static const char* const kJunk[] = {"", "", "", " ", "\n", "x", "e", "E+", "p3", ",5", "D+02", ".", "-1"};
    static const char* const kWords[] = {"inf", "INF", "Infinity", "infinit", "nan", "NaN",
                                         "nan(1_a)", "nan(", "nan()", "in", "na"};

    std::string text(static_cast<std::size_t>(pick(4)), ' ');
    if (pick(4) == 0) {
        text += "+-"[pick(2)];
    }
    // One text in ten is a word, two are hexadecimal and seven decimal, on average.
    switch (pick(10)) {
    case 0: {
        text += kWords[pick(static_cast<int>(sizeof kWords / sizeof *kWords))];
        break;
    }
    case 1:
    case 2: {
        text += pick(2) ? "0x" : "0X";
        // May be no digits at all, which covers a bare "0x" prefix.
        std::string mantissa = digits(pick(18), kHex, 22);
        if (pick(2)) {
            // The + 1 lets the point land after the last digit and keeps pick's argument above 0
            // when the mantissa is empty.
            mantissa.insert(static_cast<std::size_t>(pick(static_cast<int>(mantissa.size()) + 1)), ".");
        }
        text += mantissa;
        if (pick(2)) {
            text += "pP"[pick(2)];
            if (pick(2)) {
                text += "+-"[pick(2)];
            }
            // Up to 1199, far enough to pass both ends of the double range, near 2^1024 and
            // 2^-1074.
            text += std::to_string(pick(1200));
        }
        break;
    }
    default: {
        // Two thirds have at most 20 digits, the rest up to 40. More than 17 digits make rounding
        // depend on digits far to the right.
        std::string mantissa = digits(1 + pick(pick(3) ? 20 : 40), kDecimal, 10);
        if (pick(3) == 0) {
            // Added before the point is placed, so the point can fall among the zeros and make a
            // very small number.
            mantissa.insert(0, std::string(static_cast<std::size_t>(pick(30)), '0'));
        }
        if (pick(2)) {
            mantissa.insert(static_cast<std::size_t>(pick(static_cast<int>(mantissa.size()) + 1)), ".");
        }
        text += mantissa;
        if (pick(3)) {
            text += "eE"[pick(2)];
            if (pick(2)) {
                text += "+-"[pick(2)];
            }
            // Three exponents in four stay below 330, around the limit near 308 where results
            // overflow or turn subnormal; the rest go up to 99999.
            text += std::to_string(pick(4) ? pick(330) : pick(100000));
        }
        break;
    }
    }
    text += kJunk[pick(static_cast<int>(sizeof kJunk / sizeof *kJunk))];
    return text;
}

}  // namespace

// The C library's strtod in the "C" locale rounds correctly and knows the same
// forms, so it serves as the reference.
TEST(Conversions, FloatingMatchesCorrectlyRoundedReference)
{
    // A locale object of its own keeps the reference independent of the process-wide locale.
    locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    ASSERT_NE(cLocale, static_cast<locale_t>(0));
    // The fixed seed makes a failing text come back on the next run.
    std::mt19937_64 random(20261222);
    int mismatches = 0;
    constexpr int kTexts = 400000;
    // Ten floating mismatches end the loop, so that a broken conversion does not flood the log.
    for (int i = 0; i < kTexts && mismatches < 10; ++i) {
        const std::string text = RandomNumberText(random);
        const double expected = strtod_l(text.c_str(), nullptr, cLocale);
        const double actual = ToFloating(text);
        const ::testing::AssertionResult same = SameDouble(expected, actual);
        if (!same) {
            ++mismatches;
            ADD_FAILURE() << "text \"" << text << "\": " << same.message();
        }
        const int truncated = ToTruncatedInteger(text);
        // The bounds are open and one beyond int on the negative side, because truncation drops
        // the fraction: -2147483648.9 still becomes -2147483648. NaN fails both comparisons. The
        // test must come before the cast, which is undefined for a value that does not fit.
        const bool inRange = expected > -2147483649.0 && expected < 2147483648.0;
        EXPECT_EQ(truncated, inRange ? static_cast<int>(expected) : kIntMin) << "text \"" << text << "\"";
    }
    freelocale(cLocale);
}

#endif

// A comma-decimal locale changes neither white space nor the decimal point.
TEST(Conversions, IndependentOfTheHostLocale)
{
    // Copied into a string because later setlocale calls may overwrite the text that the pointer
    // refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // The POSIX name is tried first, then the Windows one. A failed call returns null and leaves
    // the locale as it was, so the skip below has nothing to restore.
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (german == nullptr) {
        german = std::setlocale(LC_ALL, "German_Germany.1252");
    }
    if (german == nullptr) {
        GTEST_SKIP() << "no comma-decimal locale on this machine";
    }
    // The locale is in force: the C library now reads "1,5" as one and a half.
    EXPECT_EQ(std::atof("1,5"), 1.5);

    for (const FloatingCase& c : kFloatingCases) {
        EXPECT_TRUE(SameDouble(c.expected, ToFloating(c.token))) << "token \"" << c.token << "\"";
    }
    for (const IntegerCase& c : kIntegerCases) {
        EXPECT_EQ(ToInteger(c.token), c.expected) << "token \"" << c.token << "\"";
    }
    // Reached even when checks above fail, since EXPECT macros do not leave the test; later tests
    // would otherwise run under the comma-decimal locale.
    std::setlocale(LC_ALL, previous.c_str());
}
