// Every getter's value of a result object as text ("name=value", doubles by
// their bits), so that two loads compare in one assertion and a difference
// names the value.
#ifndef READQUIB_TESTS_ROBUSTNESS_RESULTVALUES_H
#define READQUIB_TESTS_ROBUSTNESS_RESULTVALUES_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ReadQUIBUtil.h"
#include "support/EveryValue.h"

namespace readquib_test {

class ValueList {
public:
    void Integer(const char* name, bool, int value) { items_.push_back(std::string(name) + "=" + std::to_string(value)); }
    void Real(const char* name, bool, double value, const char* unit, const char*)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        char text[64];
        std::snprintf(text, sizeof text, "%.17g [%016llx] %s", value, static_cast<unsigned long long>(bits), unit);
        items_.push_back(std::string(name) + "=" + text);
    }
    void Letters(const char* name, bool result, const char* text)
    {
        items_.push_back(std::string(name) + "=" + (result ? "true " : "false ") + text);
    }
    const std::vector<std::string>& Items() const { return items_; }

private:
    std::vector<std::string> items_;
};

template <typename Result>
std::vector<std::string> AllValues(Result& result)
{
    ValueList list;
    ForEveryValue(result, list);
    return list.Items();
}

inline std::vector<std::string> NoldValues(CQUIBNOLDINTOUTObj& result) { return AllValues(result); }
inline std::vector<std::string> PirkValues(CQUIBPIRKINTOUTObj& result) { return AllValues(result); }

}  // namespace readquib_test

#endif
