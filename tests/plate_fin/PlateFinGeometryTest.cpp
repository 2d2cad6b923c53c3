// GEOX values, the overall length and volume computed from them, and the
// unit texts of the geometry getters.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlateFinSupport.h"

namespace readquib_test {
namespace {

// The tokens of a GEOX section that take part in length and volume, or must
// not; the rest of its lines hold numbers of their own.
struct GeoxText {
    std::string inParallel = "2";
    std::string width = "0.12500E+01";
    std::string effectiveWidth = "0.10000E+01";
    std::string depth = "0.15000E+01";
    std::string inSeries = "2";
    std::string lengths[9] = {"0.50000E+01", "0.25000E+00", "0.25000E+00",
                              "0.40000E+01", "0.50000E+00", "0.00000E+00",
                              "0.10000E+01", "0.00000E+00", "0.00000E+00"};
    std::string maxima[3] = {"0.65000E+01", "0.17500E+01", "0.22500E+01"};
};

std::string PlateFinFile(const GeoxText& g)
{
    const std::string* l = g.lengths;
    return " PIRK INTOUT\n" +
           Section("CONT", {Row({"1"}), Row({"2"}), Row({"3"}), Row({"0", "0", "1", "0"})}) +
           Section("GEOX", {Row({"12", "3", "4", "5", "0.31415E+03", "0.99000E+02"}),
                            Row({"0.11100E+03", "0.22200E+03", "0.33300E+03"}),
                            Row({g.inParallel, g.width, g.effectiveWidth, g.depth, "7", "8"}),
                            Row({"8", "9", g.inSeries, l[0], l[1], l[2]}),
                            Row({l[3], l[4], l[5], l[6], l[7], l[8]}),
                            Row({g.maxima[0], g.maxima[1], g.maxima[2], "0.12300E+03"})}) +
           " END\n";
}

struct LengthCase {
    const char* name;
    std::function<void(GeoxText&)> change;
    double length;
    double volume;
    double exchanger1Effective = 5.0;
};

// Exchanger lengths as text, in the order of their positions 21 to 29.
std::function<void(GeoxText&)> Lengths(std::vector<std::string> lengths, const char* inSeries)
{
    return [lengths, inSeries](GeoxText& g) {
        g.inParallel = "1";
        g.width = "1.0";
        g.depth = "1.0";
        g.inSeries = inSeries;
        for (int i = 0; i < 9; ++i) {
            g.lengths[i] = lengths[i];
        }
    };
}

// With the lengths 5.0+0.25+0.25, 4.0+0.5+0.0 and 1.0+0.0+0.0 of the three
// exchangers, 2 in parallel, 1.25 wide and 1.5 deep.
std::vector<LengthCase> LengthCases()
{
    auto series = [](const char* text) { return [text](GeoxText& g) { g.inSeries = text; }; };
    return {
        {"two in series", [](GeoxText&) {}, 10.0, 37.5},
        {"one in series", series("1"), 5.5, 20.625},
        {"none in series", series("0"), 5.5, 20.625},
        {"negative in series", series("-1"), 5.5, 20.625},
        {"blank in series", series(""), 5.5, 20.625},
        {"lowest integer in series", series("-2147483648"), 5.5, 20.625},
        {"three in series", series("3"), 11.0, 41.25},
        {"four in series", series("4"), 11.0, 41.25},
        {"largest integer in series", series("2147483647"), 11.0, 41.25},
        {"2.0 in series", series("2.0"), 10.0, 37.5},
        {"2.9 in series", series("2.9"), 10.0, 37.5},
        {"0.29E+01 in series", series("0.29E+01"), 5.5, 20.625},
        {"none in parallel", [](GeoxText& g) { g.inParallel = "0"; }, 10.0, 0.0},
        {"negative in parallel", [](GeoxText& g) { g.inParallel = "-1"; }, 10.0, -18.75},
        {"effective width and maxima",
         [](GeoxText& g) {
             g.effectiveWidth = "0.90000E+02";
             g.maxima[0] = "0.10000E+04";
             g.maxima[1] = "-0.50000E+01";
             g.maxima[2] = "0.0";
         },
         10.0, 37.5},
        // Exchanger 2's 1.0 + 1.0 is summed before it joins 1.0E+16; added one
        // by one, each 1.0 would be lost to rounding.
        {"group sums first", Lengths({"1.0E+16", "0.0", "0.0", "1.0", "1.0", "0.0", "0.0", "0.0", "0.0"}, "2"),
         10000000000000002.0, 10000000000000002.0, 1.0E+16},
        // Only the effective length plus the first further length, then the
        // second, keeps both 1.0s: any other order loses them to 1.0E+16.
        {"exchanger 1 summed in order",
         Lengths({"1.0", "1.0", "1.0E+16", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0"}, "1"), 10000000000000002.0, 10000000000000002.0, 1.0},
        // Exchanger 3's three lengths differ from each other and from their
        // neighbours, so each must come from its own position.
        {"exchanger 3's further lengths",
         [](GeoxText& g) {
             g.inSeries = "3";
             g.lengths[7] = "0.12500E+00";
             g.lengths[8] = "0.62500E-01";
         },
         11.1875, 41.953125},
    };
}

TEST(PlateFinGeometry, LengthAndVolume)
{
    for (const LengthCase& c : LengthCases()) {
        SCOPED_TRACE(c.name);
        GeoxText text;
        c.change(text);
        TempFile file(PlateFinFile(text));
        StdoutCapture capture;
        CQUIBPIRKINTOUTObj result(file.CPath());
        EXPECT_EQ(capture.Stop(), Found("CONT") + Found("GEOX"));
        char unit[4];
        double length = -1.0;
        double volume = -1.0;
        double first = -1.0;
        result.geox.Get_geox_ExchLength(length, unit);
        result.geox.Get_geox_ExchVolume(volume, unit);
        result.geox.Get_geox_Exch1EffectLength(first, unit);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(volume, c.volume);
        EXPECT_EQ(first, c.exchanger1Effective);
    }
}

// The bytes each getter writes into a buffer prefilled with '#'.
TEST(PlateFinGeometry, UnitTextsAndValues)
{
    using Getter = bool (CQUIBPIRKINTOUTObj_GEOX::*)(double&, char*);
    struct UnitCase {
        const char* name;
        Getter getter;
        double value;
        std::string bytes;
    };
    const std::string m("M\0######", 8);
    const UnitCase cases[] = {
        {"tot_ht_trs_SA", &CQUIBPIRKINTOUTObj_GEOX::Get_geox_tot_ht_trs_SA, 314.15, std::string("M2\0#####", 8)},
        {"ExchVolume", &CQUIBPIRKINTOUTObj_GEOX::Get_geox_ExchVolume, 37.5, std::string("M3\0#####", 8)},
        {"ExchWidth", &CQUIBPIRKINTOUTObj_GEOX::Get_geox_ExchWidth, 1.25, m},
        {"EffectWidth", &CQUIBPIRKINTOUTObj_GEOX::Get_geox_EffectWidth, 1.0, m},
        {"ExchDepth", &CQUIBPIRKINTOUTObj_GEOX::Get_geox_ExchDepth, 1.5, m},
        {"Exch1EffectLength", &CQUIBPIRKINTOUTObj_GEOX::Get_geox_Exch1EffectLength, 5.0, m},
        {"maxLen", &CQUIBPIRKINTOUTObj_GEOX::Get_geox_maxLen, 6.5, m},
        {"maxWidth", &CQUIBPIRKINTOUTObj_GEOX::Get_geox_maxWidth, 1.75, m},
        {"maxDepth", &CQUIBPIRKINTOUTObj_GEOX::Get_geox_maxDepth, 2.25, m},
        {"ExchLength", &CQUIBPIRKINTOUTObj_GEOX::Get_geox_ExchLength, 10.0, m},
    };
    std::string path = PirkFixture("full.intout");
    StdoutCapture capture;
    CQUIBPIRKINTOUTObj result(&path[0]);
    capture.Stop();
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        char unit[8];
        std::memset(unit, '#', sizeof unit);
        double value = -1.0;
        EXPECT_TRUE((result.geox.*c.getter)(value, unit));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(std::string(unit, sizeof unit), c.bytes);
    }
    int count = -1;
    EXPECT_TRUE(result.geox.Get_geox_numdatapts(count));
    EXPECT_EQ(count, 12);
    EXPECT_TRUE(result.geox.Get_geox_numExchinParallel(count));
    EXPECT_EQ(count, 2);
}

// A copy or assignment takes over the computed length and volume as they
// are, and changes nothing of its source.
TEST(PlateFinGeometry, SectionCopyAndAssignment)
{
    std::string full = PirkFixture("full.intout");
    std::string zero = PirkFixture("best_design_zero.intout");
    StdoutCapture capture;
    CQUIBPIRKINTOUTObj a(&full[0]);
    CQUIBPIRKINTOUTObj b(&zero[0]);
    capture.Stop();

    CQUIBPIRKINTOUTObj_GEOX copy(a.geox);
    b.geox = a.geox;
    b.cont = a.cont;
    PirkValues fromCopy;
    PirkValues fromAssigned;
    PirkValues fromSource;
    ReadGeox(copy, fromCopy);
    ReadGeox(b.geox, fromAssigned);
    ReadGeox(a.geox, fromSource);
    ReadCont(b.cont, fromAssigned);
    ReadCont(a.cont, fromSource);
    PirkValues expected = FullFileValues();
    expected.designnum = 0;
    expected.ExchWt_empty = expected.ExchWt_fullwater = expected.ExchWt_oper = 0.0;
    PirkValues expectedGeox = expected;
    SetCont(expectedGeox, 0, 0, 0, 0);
    EXPECT_EQ(fromCopy, expectedGeox);
    EXPECT_EQ(fromAssigned, expected);
    EXPECT_EQ(fromSource, expected);
}

}  // namespace
}  // namespace readquib_test
