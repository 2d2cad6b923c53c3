// The CONT and GEOX loads called directly on a stream of the host's own:
// their results, and what they store for a section they do not find.
#include <string>

#include <gtest/gtest.h>

#include "PlateFinSupport.h"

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
