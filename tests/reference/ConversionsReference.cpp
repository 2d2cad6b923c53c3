// The floating conversion against two correctly rounding references of this
// machine, bit for bit: glibc's strtod_l in the "C" locale, and the C++
// library's std::from_chars (handed the text after the white space, the sign
// and the 0x, which it does not take). The texts are random, in every form the
// conversion knows, weighted toward the hard ones: midpoints between doubles
// written out exactly, texts a digit off them, hundreds of digits, the
// boundaries of the double range, exponents of any length, hexadecimal
// mantissas with exact ties.
//
//   conversions_reference [COUNT [SEED [THREADS [TEXTS]]]]
//
// With TEXTS it also writes every text there, one a line, with \n, \t, \v, \f
// and \r as a backslash and the letter (on one thread, in a fixed order), for
// the comparison of the other builds with this one (cross_check.sh).
// Prints what it compared and every difference (the first 20 in full); exits 1
// when any text differs. NaNs compare by their sign only: strtod_l puts the
// n-char sequence of "nan(...)" into the payload, the conversion does not.
#include "intout/Conversions.h"

#include <locale.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

std::uint64_t Bits(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double FromBits(std::uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool Same(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    }
    return Bits(a) == Bits(b);
}

// The kinds of text, each made by one generator below.
enum Kind {
    kShortDecimal,
    kPrintedDouble,
    kMidpoint,
    kLongDigits,
    kHugeExponent,
    kHexadecimal,
    kHexMidpoint,
    kWord,
    kKinds
};
const char* const kKindNames[kKinds] = {"short decimal",  "printed double", "decimal midpoint",
                                        "long digits",    "huge exponent",  "hexadecimal",
                                        "hex midpoint",   "INF/NAN word"};
// Out of 100.
const int kKindWeights[kKinds] = {20, 15, 25, 8, 8, 10, 9, 5};

class Generator {
public:
    explicit Generator(std::uint64_t seed) : random_(seed) {}

    int Pick(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }

    Kind PickKind()
    {
        int roll = Pick(100);
        for (int kind = 0; kind < kKinds; ++kind) {
            if (roll < kKindWeights[kind]) {
                return static_cast<Kind>(kind);
            }
            roll -= kKindWeights[kind];
        }
        return kShortDecimal;
    }

    std::string Make(Kind kind)
    {
        std::string text(static_cast<std::size_t>(Chance(70) ? 0 : Pick(4)), ' ');
        if (Chance(10)) {
            text[0 < text.size() ? text.size() - 1 : 0] = "\t\n\v\f\r"[Pick(5)];
        }
        if (Chance(30)) {
            text += "+-"[Pick(2)];
        }
        switch (kind) {
        case kShortDecimal: text += ShortDecimal(); break;
        case kPrintedDouble: text += PrintedDouble(); break;
        case kMidpoint: text += Midpoint(); break;
        case kLongDigits: text += LongDigits(); break;
        case kHugeExponent: text += HugeExponent(); break;
        case kHexadecimal: text += Hexadecimal(); break;
        case kHexMidpoint: text += HexMidpoint(); break;
        case kWord: text += Word(); break;
        case kKinds: break;
        }
        static const char* const kJunk[] = {"", "", "", "", "", "", " ", "\n", "x", "e", "E+", "e-",
                                            "p3", ",5", "D+02", "d-3", ".", "-1", "e+5x", "(", "0x1"};
        text += kJunk[Pick(static_cast<int>(sizeof kJunk / sizeof *kJunk))];
        return text;
    }

private:
    std::string Digits(int count, const char* alphabet, int size)
    {
        std::string digits;
        for (int i = 0; i < count; ++i) {
            digits += alphabet[Pick(size)];
        }
        return digits;
    }

    std::string Exponent(long long value, char letter)
    {
        std::string text(1, Chance(50) ? letter : static_cast<char>(letter - 'a' + 'A'));
        if (value < 0) {
            text += '-';
        } else if (Chance(30)) {
            text += '+';
        }
        if (Chance(10)) {
            text.append(static_cast<std::size_t>(1 + Pick(Chance(90) ? 3 : 30)), '0');
        }
        text += std::to_string(value < 0 ? -value : value);
        return text;
    }

    // The value 0.D times 10^power, laid out with leading zeros, the point
    // anywhere and the exponent that makes up for it.
    std::string Layout(const std::string& digits, long long power)
    {
        std::string text(static_cast<std::size_t>(Chance(80) ? 0 : Pick(Chance(90) ? 4 : 400)), '0');
        const int length = static_cast<int>(digits.size());
        const int point = Chance(40) ? 1 : Pick(length + 3);
        if (point <= length) {
            text += digits.substr(0, static_cast<std::size_t>(point));
            if (point < length || Chance(50)) {
                text += '.';
            }
            text += digits.substr(static_cast<std::size_t>(point));
        } else {
            text += digits;
            text.append(static_cast<std::size_t>(point - length), '0');
            if (Chance(50)) {
                text += '.';
            }
        }
        const long long exponent = power - point;
        if (exponent != 0 || Chance(50)) {
            text += Exponent(exponent, 'e');
        }
        return text;
    }

    std::string ShortDecimal()
    {
        std::string digits = Digits(1 + Pick(Chance(70) ? 20 : 40), "0123456789", 10);
        if (Chance(30)) {
            digits.insert(0, std::string(static_cast<std::size_t>(Pick(30)), '0'));
        }
        if (Chance(50)) {
            digits.insert(static_cast<std::size_t>(Pick(static_cast<int>(digits.size()) + 1)), ".");
        }
        if (Chance(65)) {
            digits += Exponent(Chance(75) ? Pick(700) - 350 : Pick(200000) - 100000, 'e');
        }
        return digits;
    }

    // Any finite double, or one near the ends of the range.
    double SomeDouble()
    {
        switch (Pick(8)) {
        case 0: return FromBits(random_() & 0x000fffffffffffffu);                     // subnormal
        case 1: return FromBits(0x0010000000000000u + static_cast<std::uint64_t>(Pick(64)) - 32);  // least normal
        case 2: return FromBits(0x7fefffffffffffffu - static_cast<std::uint64_t>(Pick(64)));     // largest
        case 3: return FromBits(static_cast<std::uint64_t>(Pick(64)));                 // least subnormals
        case 4: return std::ldexp(1.0, Pick(2098) - 1074);                              // powers of two
        default: {
            std::uint64_t bits = random_() & 0x7fffffffffffffffu;
            while ((bits >> 52) == 0x7ff) {
                bits = random_() & 0x7fffffffffffffffu;
            }
            return FromBits(bits);
        }
        }
    }

    std::string PrintedDouble()
    {
        char text[64];
        const double value = SomeDouble();
        if (Chance(50)) {
            std::snprintf(text, sizeof text, "%.*e", Pick(20), value);
        } else {
            std::snprintf(text, sizeof text, "%.17g", value);
        }
        return text;
    }

    // Splits an exact "%.*Le" text into its digits and the power for Layout.
    static void Split(const char* printed, std::string& digits, long long& power)
    {
        digits.clear();
        const char* p = printed;
        for (; *p != 'e'; ++p) {
            if (*p != '.') {
                digits += *p;
            }
        }
        power = std::atoll(p + 1) + 1;
        while (digits.size() > 1 && digits.back() == '0') {
            digits.pop_back();
        }
    }

    // The midpoint between a double and the next one up (2^1024 above the
    // largest), written out exactly, or a digit above or below it.
    std::string Midpoint()
    {
        const double low = SomeDouble();
        const long double high = low == DBL_MAX ? std::ldexp(1.0L, 1024) : std::nextafter(low, HUGE_VAL);
        const long double middle = (static_cast<long double>(low) + high) / 2;  // exact in 64 bits
        static thread_local char printed[900];
        std::snprintf(printed, sizeof printed, "%.800Le", middle);
        std::string digits;
        long long power;
        Split(printed, digits, power);
        switch (Pick(6)) {
        case 0: {  // cut short: below the midpoint
            digits.resize(static_cast<std::size_t>(1 + Pick(static_cast<int>(digits.size()))));
            break;
        }
        case 1: {  // a trace above
            digits.append(static_cast<std::size_t>(Pick(40)), '0');
            digits += '1';
            break;
        }
        case 2: {  // the last digit one up or down
            char& last = digits.back();
            last = last == '9' ? '8' : last == '0' ? '1' : static_cast<char>(last + (Chance(50) ? 1 : -1));
            break;
        }
        default: break;  // exactly the midpoint
        }
        return Layout(digits, power);
    }

    // Hundreds of digits, with runs of zeros and nines, of any size in range.
    std::string LongDigits()
    {
        const int length = 50 + Pick(Chance(70) ? 800 : 1500);
        std::string digits;
        digits += "123456789"[Pick(9)];
        while (static_cast<int>(digits.size()) < length) {
            if (Chance(5)) {
                digits.append(static_cast<std::size_t>(Pick(100)), "09"[Pick(2)]);
            } else {
                digits += "0123456789"[Pick(10)];
            }
        }
        return Layout(digits, Pick(660) - 335);
    }

    // Exponents of many digits, also with mantissas whose zeros make up for
    // them.
    std::string HugeExponent()
    {
        if (Chance(50)) {
            std::string text = Digits(1 + Pick(5), "0123456789", 10);
            std::string exponent = Digits(1 + Pick(25), "0123456789", 10);
            if (Chance(30)) {
                exponent.insert(0, std::string(static_cast<std::size_t>(Pick(30)), '0'));
            }
            return text + "eE"[Pick(2)] + (Chance(50) ? "-" : "") + exponent;
        }
        const int zeros = Pick(Chance(50) ? 400 : 3000);
        const std::string significant = Digits(1 + Pick(20), "0123456789", 10);
        if (Chance(50)) {  // 0.000...ddd e+(zeros + k)
            return "0." + std::string(static_cast<std::size_t>(zeros), '0') + significant +
                   Exponent(zeros + Pick(660) - 330, 'e');
        }
        // ddd000...000 e-(zeros + k)
        return significant + std::string(static_cast<std::size_t>(zeros), '0') +
               Exponent(-(zeros + Pick(660) - 330), 'e');
    }

    std::string Hexadecimal()
    {
        std::string text = Chance(50) ? "0x" : "0X";
        std::string mantissa = Digits(Pick(Chance(80) ? 18 : 60), "0123456789abcdefABCDEF", 22);
        if (Chance(20)) {
            mantissa.insert(0, std::string(static_cast<std::size_t>(Pick(20)), '0'));
        }
        if (Chance(50)) {
            mantissa.insert(static_cast<std::size_t>(Pick(static_cast<int>(mantissa.size()) + 1)), ".");
        }
        text += mantissa;
        if (Chance(70)) {
            text += Exponent(Chance(90) ? Pick(2400) - 1200 : Pick(2000000) - 1000000, 'p');
        }
        return text;
    }

    // A run of bits whose last ones decide the rounding: ties, a bit above or
    // below them, near the subnormals and the top of the range.
    std::string HexMidpoint()
    {
        const int trailingZeros = Pick(12);
        const int width = Chance(40) ? 54 : 1 + Pick(64 - trailingZeros);
        std::uint64_t m = width == 64 ? random_() : (random_() & ((std::uint64_t{1} << width) - 1));
        m = (m | 1 | (std::uint64_t{1} << (width - 1))) << trailingZeros;
        char hex[32];
        std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(m));
        std::string digits = hex;
        // The value is m times 2^exponent; its leading bit has the power top.
        const int top = Chance(40) ? Pick(70) - 1090 : Chance(30) ? Pick(20) + 1010 : Pick(2130) - 1100;
        long long exponent = top - (width + trailingZeros - 1);
        if (Chance(20)) {  // trailing zeros, or a sticky bit far below
            const int zeros = 1 + Pick(30);
            digits.append(static_cast<std::size_t>(zeros), '0');
            exponent -= 4 * zeros;
            if (Chance(50)) {
                digits.back() = "1248"[Pick(4)];
            }
        }
        const std::size_t point = static_cast<std::size_t>(Pick(static_cast<int>(digits.size()) + 1));
        std::string text = "0x" + digits.substr(0, point);
        if (point < digits.size() || Chance(30)) {
            text += '.';
        }
        text += digits.substr(point);
        return text + Exponent(exponent + 4 * static_cast<long long>(digits.size() - point), 'p');
    }

    std::string Word()
    {
        static const char* const kWords[] = {"inf",  "infinity", "infinit", "infinityx", "nan", "nan(abc_12)",
                                             "nan(", "nan()",    "nan(a b)", "nan(1)x",  "in",  "na",
                                             "i",    "n",        "nanx",    "infx"};
        std::string word = kWords[Pick(static_cast<int>(sizeof kWords / sizeof *kWords))];
        for (char& c : word) {
            if (c >= 'a' && c <= 'z' && Chance(40)) {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        return word;
    }

    std::mt19937_64 random_;
};

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// std::from_chars on what it takes: no white space, no plus sign and no 0x.
// False when it gives no value (out of range).
bool FromCharsReference(const std::string& text, double& value)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsCSpace(*p)) {
        ++p;
    }
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    double magnitude = 0.0;
    std::from_chars_result result{p, std::errc::invalid_argument};
    if (p < end && *p == '-') {  // from_chars would take a second sign
        value = 0.0;
        return true;
    }
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && p[2] != '-') {
        result = std::from_chars(p + 2, end, magnitude, std::chars_format::hex);
    }
    if (result.ec == std::errc::invalid_argument) {  // no hexadecimal digits: the 0 alone
        result = std::from_chars(p, end, magnitude, std::chars_format::general);
    }
    if (result.ec == std::errc::result_out_of_range) {
        return false;
    }
    if (result.ec == std::errc::invalid_argument) {
        value = 0.0;  // no number, and no sign either
        return true;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

// The nearest double to a hexadecimal number text (strtod_l found where it
// ends), worked out on its string of bits: the arbiter where strtod_l and the
// conversion differ on a hexadecimal text.
double ExactHexadecimal(const char* begin, const char* end)
{
    const char* p = begin;
    while (IsCSpace(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') {
        ++p;
    }
    p += 2;  // 0x
    std::string bits;
    long long fractionDigits = -1;
    for (; p < end && *p != 'p' && *p != 'P'; ++p) {
        if (*p == '.') {
            fractionDigits = 0;
            continue;
        }
        const int digit = *p <= '9' ? *p - '0' : (*p | 0x20) - 'a' + 10;
        for (int bit = 3; bit >= 0; --bit) {
            bits += ((digit >> bit) & 1) ? '1' : '0';
        }
        if (fractionDigits >= 0) {
            ++fractionDigits;
        }
    }
    const long long exponent = p < end ? std::atoll(p + 1) : 0;  // the generator keeps it short
    const std::size_t first = bits.find('1');
    if (first == std::string::npos) {
        return negative ? -0.0 : 0.0;
    }
    bits.erase(0, first);
    // The value is the integer `bits` times 2^(exponent - 4 fractionDigits).
    const long long lowest = exponent - 4 * (fractionDigits < 0 ? 0 : fractionDigits);
    const long long top = lowest + static_cast<long long>(bits.size()) - 1;
    double magnitude;
    if (top > 1023) {
        magnitude = HUGE_VAL;
    } else {
        const long long ulp = std::max(top - 52, -1074LL);
        const long long keptBits = top - ulp + 1;  // 53 or fewer; 0 or less below the subnormals
        std::uint64_t kept = 0;
        for (long long i = 0; i < keptBits; ++i) {
            kept = kept * 2 + (i < static_cast<long long>(bits.size()) && bits[static_cast<std::size_t>(i)] == '1');
        }
        const long long halfAt = keptBits;  // index of the bit worth half an ulp
        bool half = false;
        bool sticky = false;
        for (long long i = std::max(halfAt, 0LL); i < static_cast<long long>(bits.size()); ++i) {
            if (bits[static_cast<std::size_t>(i)] == '1') {
                (i == halfAt ? half : sticky) = true;
            }
        }
        if (halfAt < 0) {
            sticky = true;  // everything lies below the half bit, and is not zero
        }
        if (half && (sticky || (kept & 1) != 0)) {
            ++kept;
        }
        magnitude = std::ldexp(static_cast<double>(kept), static_cast<int>(ulp));
    }
    return negative ? -magnitude : magnitude;
}

bool IsHexadecimalText(const std::string& text, const char* end)
{
    const std::size_t x = text.find_first_of("xX");
    return x != std::string::npos && text.c_str() + x < end;
}

struct Tally {
    std::uint64_t texts[kKinds] = {};
    std::uint64_t fromCharsSilent = 0;
    std::uint64_t strtodFaults = 0;  // hexadecimal texts on which the arbiter proved strtod_l wrong
    std::uint64_t differences = 0;
};

std::mutex printLock;

// The text with \n, \t, \v, \f and \r as a backslash and the letter.
std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        const char* escape = c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\v' ? "\\v" : c == '\f' ? "\\f" : c == '\r' ? "\\r" : nullptr;
        if (escape != nullptr) {
            escaped += escape;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// The escaped text, cut to 200 characters.
std::string Shown(const std::string& text)
{
    if (text.size() <= 200) {
        return Escaped(text);
    }
    return Escaped(text.substr(0, 200)) + "...(" + std::to_string(text.size()) + " characters)";
}

void Report(const std::string& text, const char* reference, double expected, double actual)
{
    static int printed = 0;
    std::lock_guard<std::mutex> lock(printLock);
    if (printed++ >= 20) {
        return;
    }
    const std::string shown = Shown(text);
    std::printf("DIFFERENT from %s: \"%s\": expected %a (%016llx), got %a (%016llx)\n", reference, shown.c_str(),
                expected, static_cast<unsigned long long>(Bits(expected)), actual,
                static_cast<unsigned long long>(Bits(actual)));
}

void ReportFault(const std::string& text, double bySystem, double exact)
{
    static int printed = 0;
    std::lock_guard<std::mutex> lock(printLock);
    if (printed++ >= 5) {
        return;
    }
    std::printf("strtod_l wrong: \"%s\" gives %a, the nearest double is %a\n", Shown(text).c_str(), bySystem, exact);
}

void WriteEscaped(std::FILE* file, const std::string& text)
{
    std::fputs(Escaped(text).c_str(), file);
    std::fputc('\n', file);
}

void Run(std::uint64_t seed, std::uint64_t count, Tally& tally, std::FILE* texts)
{
    locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    Generator generator(seed);
    for (std::uint64_t i = 0; i < count; ++i) {
        const Kind kind = generator.PickKind();
        const std::string text = generator.Make(kind);
        ++tally.texts[kind];
        if (texts != nullptr) {
            WriteEscaped(texts, text);
        }
        const double actual = readquib::ToFloating(text);
        char* numberEnd = nullptr;
        double bySystem = strtod_l(text.c_str(), &numberEnd, cLocale);
        if (!Same(bySystem, actual) && IsHexadecimalText(text, numberEnd)) {
            const double exact = ExactHexadecimal(text.c_str(), numberEnd);
            if (Same(exact, actual)) {
                ++tally.strtodFaults;
                ReportFault(text, bySystem, exact);
                bySystem = exact;
            }
        }
        if (!Same(bySystem, actual)) {
            ++tally.differences;
            Report(text, "strtod_l", bySystem, actual);
        }
        double byFromChars = 0.0;
        if (!FromCharsReference(text, byFromChars)) {
            ++tally.fromCharsSilent;
        } else if (!Same(byFromChars, actual)) {
            ++tally.differences;
            Report(text, "std::from_chars", byFromChars, actual);
        }
        const bool inRange = bySystem > -2147483649.0 && bySystem < 2147483648.0;
        const int truncated = inRange ? static_cast<int>(bySystem) : -2147483647 - 1;
        if (readquib::ToTruncatedInteger(text) != truncated) {
            ++tally.differences;
            Report(text, "strtod_l truncated", truncated, readquib::ToTruncatedInteger(text));
        }
    }
    freelocale(cLocale);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261222;
    unsigned threads = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1;
    std::FILE* texts = nullptr;
    if (argc > 4) {
        texts = std::fopen(argv[4], "wb");
        if (texts == nullptr) {
            std::fprintf(stderr, "conversions_reference: cannot write %s\n", argv[4]);
            return 2;
        }
        threads = 1;
    }
    if (threads == 0) {
        threads = 1;
    }

    const auto start = std::chrono::steady_clock::now();
    std::vector<Tally> tallies(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        const std::uint64_t share = count / threads + (t < count % threads ? 1 : 0);
        workers.emplace_back(Run, seed * 1000 + t, share, std::ref(tallies[t]), texts);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    if (texts != nullptr && std::fclose(texts) != 0) {
        std::fprintf(stderr, "conversions_reference: cannot write %s\n", argv[4]);
        return 2;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    Tally total;
    for (const Tally& tally : tallies) {
        for (int kind = 0; kind < kKinds; ++kind) {
            total.texts[kind] += tally.texts[kind];
        }
        total.fromCharsSilent += tally.fromCharsSilent;
        total.strtodFaults += tally.strtodFaults;
        total.differences += tally.differences;
    }
    std::printf("%llu texts (seed %llu, %u threads) in %.1f s:\n", static_cast<unsigned long long>(count),
                static_cast<unsigned long long>(seed), threads, seconds);
    for (int kind = 0; kind < kKinds; ++kind) {
        std::printf("  %-17s %llu\n", kKindNames[kind], static_cast<unsigned long long>(total.texts[kind]));
    }
    std::printf("std::from_chars gave no value (out of range) for %llu of them; strtod_l covers those\n",
                static_cast<unsigned long long>(total.fromCharsSilent));
    std::printf("strtod_l was wrong on %llu hexadecimal texts, by the exact arbiter (where the conversion and\n"
                "  std::from_chars agree with it); those count as no difference\n",
                static_cast<unsigned long long>(total.strtodFaults));
    std::printf("%llu differences\n", static_cast<unsigned long long>(total.differences));
    return total.differences == 0 ? 0 : 1;
}
