// The CONT and GEOX loads called directly on a stream of the host's own:
// their results, and what they store for a section they do not find; and the
// conversion each integer position of a plate-fin file uses.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "PlateFinSupport.h"
#include "support/EveryValue.h"

namespace readquib_test {
namespace {

PirkValues GeoxValues(CQUIBPIRKINTOUTObj_GEOX& geox)
{
    PirkValues v;
    ReadGeox(geox, v);
    return v;
}

// GEOX before CONT: CONT is found past it, then GEOX is not, and every
// geometry value reads as 0, also on an object that held values before.
TEST(SectionLoad, GeoxBeforeContIsNotFound)
{
    std::string full = PirkFixture("full.intout");
    StdoutCapture capture;
    CQUIBPIRKINTOUTObj loaded(&full[0]);
    HostStream stream(PirkFixture("cont_after_geox.intout"));
    CQUIBPIRKINTOUTObj_CONT cont;
    EXPECT_TRUE(cont.LoadQUIBPIRKData(stream.Get()));
    EXPECT_FALSE(loaded.geox.LoadQUIBPIRKData(stream.Get()));
    EXPECT_FALSE(cont.LoadQUIBPIRKData(stream.Get()));
    EXPECT_EQ(capture.Stop(), Found("CONT") + Found("GEOX") + Times(3, Found("ALTD")) + Found("CONT"));

    EXPECT_EQ(GeoxValues(loaded.geox), PirkValues());
    PirkValues v;
    ReadCont(cont, v);
    EXPECT_EQ(v, PirkValues());   // the failed second load converted an empty list
}

TEST(SectionLoad, ContFoundAndItsFourthLineRead)
{
    HostStream stream(PirkFixture("full.intout"));
    CQUIBPIRKINTOUTObj_CONT cont;
    StdoutCapture capture;
    EXPECT_TRUE(cont.LoadQUIBPIRKData(stream.Get()));
    EXPECT_EQ(capture.Stop(), Found("CONT"));
    PirkValues v;
    ReadCont(cont, v);
    PirkValues expected;
    SetCont(expected, 0, 2, 1, 3);
    EXPECT_EQ(v, expected);
    EXPECT_EQ(stream.NextLine(), " GEOMETRY FOLLOWS\n");
}

// The integer of one value, found by its name among every value of a result.
struct IntegerByName {
    std::string name;
    int value = -99;
    void Integer(const char* valueName, bool, int v)
    {
        if (name == valueName) {
            value = v;
        }
    }
    void Real(const char*, bool, double, const char*, const char*) {}
    void Letters(const char*, bool, const char*) {}
};

// Every integer of a plate-fin file uses the integer conversion, which stops
// at the point: a token in exponent form reads as the digits before it, not
// as the number the floating conversion would truncate.
TEST(SectionLoad, EveryIntegerPositionUsesTheIntegerConversion)
{
    const struct {
        const char* name;
        const char* code;
        int position;
        const char* text;
        int expected;
    } cases[] = {
        {"cont_numoferrors", "CONT", 18, "3.5E+01", 3},
        {"cont_numofwarnings", "CONT", 19, "1.0E+01", 1},
        {"cont_convdesignflags", "CONT", 20, "4.0E+01", 4},
        {"cont_bestdesignnumber", "CONT", 21, "2.0E+01", 2},
        {"geox_numdatapts", "GEOX", 0, "1.2E+01", 1},
        {"geox_numExchinParallel", "GEOX", 12, "3.0E+01", 3},
        {"altd_designnum", "ALTD", 1, "5.0E+01", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " '" + c.text + "'");
        // Best design 7 (none in the file): the search reads the one ALTD section.
        std::map<std::string, std::map<int, std::string>> cells = {
            {"CONT", {{18, "0"}, {19, "0"}, {20, "1"}, {21, "7"}}},
            {"GEOX", {{0, "12"}, {12, "2"}, {20, "1"}}},
            {"ALTD", {{1, "6"}, {18, "1.5"}}},
        };
        cells[c.code][c.position] = c.text;
        TempFile file(SectionOfCells("CONT", cells["CONT"], 4) + SectionOfCells("GEOX", cells["GEOX"], 6) +
                      SectionOfCells("ALTD", cells["ALTD"], 4));
        StdoutCapture capture;
        CQUIBPIRKINTOUTObj result(file.CPath());
        EXPECT_EQ(capture.Stop(), Found("CONT") + Found("GEOX") + Found("ALTD"));
        IntegerByName read{c.name};
        ForEveryValue(result, read);
        EXPECT_EQ(read.value, c.expected);
    }
}

// A GEOX section that the end of the file closes still counts as found,
// and length and volume come from the lines read.
TEST(SectionLoad, GeoxEndedByTheEndOfTheFile)
{
    TempFile file(" %%GEOX\n" + Row({"12", "", "", "", "0.31415E+03"}) + Row({"0"}) +
                  Row({"2", "0.12500E+01", "0.10000E+01", "0.15000E+01"}) +
                  Row({"", "", "3", "0.50000E+01", "0.25000E+00", "0.25000E+00"}) +
                  Row({"0.40000E+01", "0.50000E+00"}, ""));
    HostStream stream(file.Path());
    CQUIBPIRKINTOUTObj_GEOX geox;
    StdoutCapture capture;
    EXPECT_TRUE(geox.LoadQUIBPIRKData(stream.Get()));
    EXPECT_EQ(capture.Stop(), " %%GEOX section found");
    PirkValues expected;
    SetCommonGeox(expected);
    expected.maxLen = expected.maxWidth = expected.maxDepth = 0.0;   // sixth line absent
    expected.ExchLength = 10.0;   // exchanger 3's lengths absent, read as 0
    EXPECT_EQ(GeoxValues(geox), expected);
}

}  // namespace
}  // namespace readquib_test
