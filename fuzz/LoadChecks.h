// What the whole-load harnesses share: every getter's value in one list, so
// that two loads, or a load and its copy, can be compared value for value.
#ifndef READQUIB_FUZZ_LOADCHECKS_H
#define READQUIB_FUZZ_LOADCHECKS_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"

namespace readquib_fuzz {

class Values {
public:
    void Add(bool result, int value)
    {
        FUZZ_CHECK(result);
        bits_.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
    }
    void Add(bool result, double value, const char* unit, const char* expectedUnit)
    {
        FUZZ_CHECK(result);
        FUZZ_CHECK(std::strcmp(unit, expectedUnit) == 0);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        bits_.push_back(bits);
    }
    void AddText(bool result, const char* text) { bits_.push_back(result); texts_.push_back(text); }

    bool operator==(const Values& other) const { return bits_ == other.bits_ && texts_ == other.texts_; }

private:
    std::vector<std::uint64_t> bits_;
    std::vector<std::string> texts_;
};

// The path as the constructors take it.
inline std::vector<char> MutablePath(const std::string& path)
{
    std::vector<char> text(path.begin(), path.end());
    text.push_back('\0');
    return text;
}

}  // namespace readquib_fuzz

#endif
