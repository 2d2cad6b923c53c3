// What the whole-load harnesses share: every value of a result object in one
// list (from the catalogue, with every getter's flag and unit checked), so
// that two loads, or a load and its copy, compare value for value and a
// difference is reported by the value's name; and the count of the process's
// open files, which a load must leave as it found it.
#ifndef READQUIB_FUZZ_LOADCHECKS_H
#define READQUIB_FUZZ_LOADCHECKS_H

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "support/EveryValue.h"

namespace readquib_fuzz {

class Values {
public:
    void Integer(const char* name, bool result, int value)
    {
        FUZZ_CHECK(result);
        Add(name, Describe(value));
    }
    void Real(const char* name, bool result, double value, const char* unit, const char* expectedUnit)
    {
        FUZZ_CHECK(result);
        FUZZ_CHECK_EQ(std::string(unit), std::string(expectedUnit));
        // The unit text and its zero, and not one byte more.
        FUZZ_CHECK(unit[std::strlen(expectedUnit) + 1] == readquib_test::kUntouched);
        Add(name, Describe(value));
    }
    // Each letter getter writes one letter, the designation three, and the zero.
    void Letters(const char* name, bool result, const char* text)
    {
        const std::size_t length = std::string(name) == "geox_Shell_type_TEMA" ? 3 : 1;
        FUZZ_CHECK_EQ(std::strlen(text), length);
        FUZZ_CHECK(text[length + 1] == readquib_test::kUntouched);
        Add(name, (result ? "true " : "false ") + Describe(text));
    }

    bool operator==(const Values& other) const { return items_ == other.items_; }
    const std::vector<std::string>& Items() const { return items_; }

private:
    void Add(const char* name, const std::string& text) { items_.push_back(std::string(name) + " " + text); }

    std::vector<std::string> items_;
};

// The first value in which two lists differ, with both.
inline std::string Mismatch(const Values& actual, const Values& expected)
{
    const std::vector<std::string>& a = actual.Items();
    const std::vector<std::string>& b = expected.Items();
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) {
            return "got " + a[i] + ", expected " + b[i];
        }
    }
    return "got " + std::to_string(a.size()) + " values, expected " + std::to_string(b.size());
}

template <typename Result>
Values Collect(Result& result)
{
    Values values;
    readquib_test::ForEveryValue(result, values);
    return values;
}

// The path as the constructors take it.
inline std::vector<char> MutablePath(const std::string& path)
{
    std::vector<char> text(path.begin(), path.end());
    text.push_back('\0');
    return text;
}

// How many files the process has open, or -1 where that cannot be told.
inline long OpenFileCount()
{
#if defined(__linux__)
    std::error_code error;
    long count = 0;
    for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end;
         entry.increment(error)) {
        ++count;
    }
    return error ? -1 : count;
#else
    return -1;
#endif
}

}  // namespace readquib_fuzz

#endif
