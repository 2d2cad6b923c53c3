// A result object that read nothing (its file cannot be opened) hands out 0
// for every value, whatever the memory it was built in held before: each
// section's constructor zeroes every field the catalogue names.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "ReadQUIBUtil.h"
#include "support/EveryValue.h"
#include "support/TestSupport.h"

namespace readquib_test {
namespace {

class ExpectZero {
public:
    void Integer(const char* name, bool, int value) { EXPECT_EQ(value, 0) << name; }
    void Real(const char* name, bool, double value, const char*, const char*)
    {
        std::uint64_t bits = 1;
        std::memcpy(&bits, &value, sizeof bits);
        EXPECT_EQ(bits, 0u) << name << " = " << value;
    }
    // A type code's letters follow from its code, an integer seen above.
    void Letters(const char*, bool, const char*) {}
};

template <typename Result>
void BuiltOverGarbage()
{
    alignas(Result) unsigned char storage[sizeof(Result)];
    std::memset(storage, 0xA5, sizeof storage);
    std::string missing = FixturePath("no such file.intout");
    StdoutCapture capture;
    Result* result = new (storage) Result(&missing[0]);
    EXPECT_EQ(capture.Stop(), "Unable to open input file : " + missing);
    ExpectZero zero;
    ForEveryValue(*result, zero);
    result->~Result();
}

TEST(FreshObjects, EveryValueIsZeroWhateverTheMemoryHeld)
{
    {
        SCOPED_TRACE("shell-and-tube");
        BuiltOverGarbage<CQUIBNOLDINTOUTObj>();
    }
    {
        SCOPED_TRACE("plate-fin");
        BuiltOverGarbage<CQUIBPIRKINTOUTObj>();
    }
}

}  // namespace
}  // namespace readquib_test
