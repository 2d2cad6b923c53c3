// The ALTD design search called directly on a stream of the host's own:
// which sections it reads, what it keeps and where it leaves the stream.
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "PlateFinSupport.h"

namespace readquib_test {
namespace {

PirkValues AltdValues(CQUIBPIRKINTOUTObj_ALTD& altd)
{
    PirkValues v;
    ReadAltd(altd, v);
    return v;
}

PirkValues Design(int design, int tag = 0)
{
    PirkValues v;
    SetDesign(v, design, tag);
    return v;
}

TEST(AlternativeDesign, StopsJustAfterTheRequestedDesign)
{
    HostStream stream(PirkFixture("full.intout"));
    CQUIBPIRKINTOUTObj_ALTD altd;
    StdoutCapture capture;
    EXPECT_TRUE(altd.LoadQUIBPIRKData(stream.Get(), 3));
    EXPECT_EQ(capture.Stop(), Times(3, Found("ALTD")));
    EXPECT_EQ(AltdValues(altd), Design(3));
    // The line after design 3's end marker; design 4 follows unread.
    EXPECT_EQ(stream.NextLine(), "  ALTERNATIVE DESIGN 4 FOLLOWS\n");
    EXPECT_EQ(stream.NextLine(), " %%ALTD\n");
}

TEST(AlternativeDesign, SearchOnFromWhereTheCallerLeftTheStream)
{
    HostStream stream(PirkFixture("full.intout"));
    CQUIBPIRKINTOUTObj_CONT cont;
    CQUIBPIRKINTOUTObj_GEOX geox;
    CQUIBPIRKINTOUTObj_ALTD altd;
    StdoutCapture capture;
    EXPECT_TRUE(cont.LoadQUIBPIRKData(stream.Get()));
    EXPECT_TRUE(geox.LoadQUIBPIRKData(stream.Get()));
    EXPECT_TRUE(altd.LoadQUIBPIRKData(stream.Get(), 2));
    // Design 1 lies before the stream's position now.
    EXPECT_FALSE(altd.LoadQUIBPIRKData(stream.Get(), 1));
    EXPECT_EQ(capture.Stop(), Found("CONT") + Found("GEOX") + Times(4, Found("ALTD")));
    EXPECT_EQ(AltdValues(altd), Design(4));
}

TEST(AlternativeDesign, MissingDesignKeepsTheLastSectionReadAndEndsTheStream)
{
    HostStream stream(PirkFixture("full.intout"));
    CQUIBPIRKINTOUTObj_ALTD altd;
    StdoutCapture capture;
    EXPECT_FALSE(altd.LoadQUIBPIRKData(stream.Get(), 5));
    EXPECT_EQ(capture.Stop(), Times(4, Found("ALTD")));
    EXPECT_EQ(AltdValues(altd), Design(4));
    EXPECT_EQ(std::fgetc(stream.Get()), EOF);
}

TEST(AlternativeDesign, NoSectionLeftChangesNothingAndPrintsNothing)
{
    CQUIBPIRKINTOUTObj_ALTD altd;
    {
        HostStream full(PirkFixture("full.intout"));
        StdoutCapture capture;
        ASSERT_TRUE(altd.LoadQUIBPIRKData(full.Get(), 2));
    }
    HostStream none(PirkFixture("no_altd.intout"));
    StdoutCapture capture;
    EXPECT_FALSE(altd.LoadQUIBPIRKData(none.Get(), 2));
    EXPECT_FALSE(altd.LoadQUIBPIRKData(none.Get(), 2));   // already at its end
    EXPECT_EQ(capture.Stop(), "");
    EXPECT_EQ(AltdValues(altd), Design(2));
}

// A blank design-number token converts to 0: it never matches a design
// above 0, but its weights are stored while the search passes, and a
// request for design 0 stops at it.
TEST(AlternativeDesign, BlankDesignNumberReadsAsZero)
{
    HostStream stream(PirkFixture("blank_design.intout"));
    CQUIBPIRKINTOUTObj_ALTD altd;
    StdoutCapture capture;
    EXPECT_TRUE(altd.LoadQUIBPIRKData(stream.Get(), 0));
    EXPECT_EQ(capture.Stop(), Times(2, Found("ALTD")));
    PirkValues blank;
    blank.designnum = 0;
    blank.ExchWt_empty = 710.0;
    blank.ExchWt_fullwater = 720.0;
    blank.ExchWt_oper = 730.0;
    EXPECT_EQ(AltdValues(altd), blank);
}

// The design number converts by the integer rule: 0.30000E+01 is design 0,
// not 3, so the search passes it and takes the weights of the next section.
TEST(AlternativeDesign, DesignNumberInExponentFormIsNotThatDesign)
{
    TempFile file(SectionOfCells("ALTD", {{1, "0.30000E+01"}, {18, "10.5"}, {19, "20.5"}, {20, "30.5"}}, 4) +
                  SectionOfCells("ALTD", {{1, "3"}, {18, "11.5"}, {19, "21.5"}, {20, "31.5"}}, 4));
    HostStream stream(file.Path());
    CQUIBPIRKINTOUTObj_ALTD altd;
    StdoutCapture capture;
    EXPECT_TRUE(altd.LoadQUIBPIRKData(stream.Get(), 3));
    EXPECT_EQ(capture.Stop(), Times(2, Found("ALTD")));
    PirkValues second;
    second.designnum = 3;
    second.ExchWt_empty = 11.5;
    second.ExchWt_fullwater = 21.5;
    second.ExchWt_oper = 31.5;
    EXPECT_EQ(AltdValues(altd), second);
}

TEST(AlternativeDesign, FirstOfTwoSectionsWithTheSameNumber)
{
    HostStream stream(PirkFixture("duplicate_design.intout"));
    CQUIBPIRKINTOUTObj_ALTD altd;
    StdoutCapture capture;
    EXPECT_TRUE(altd.LoadQUIBPIRKData(stream.Get(), 3));
    EXPECT_EQ(AltdValues(altd), Design(3, 1));
    EXPECT_TRUE(altd.LoadQUIBPIRKData(stream.Get(), 3));
    EXPECT_EQ(AltdValues(altd), Design(3, 2));
    capture.Stop();
}

// "kg" is three bytes: the two letters and the zero; the rest of the
// buffer stays as it was.
TEST(AlternativeDesign, WeightGettersWriteExactlyKg)
{
    using Getter = bool (CQUIBPIRKINTOUTObj_ALTD::*)(double&, char*);
    struct WeightCase {
        Getter getter;
        double expected;
    };
    const WeightCase cases[] = {
        {&CQUIBPIRKINTOUTObj_ALTD::Get_altd_ExchWt_empty, 3100.5},
        {&CQUIBPIRKINTOUTObj_ALTD::Get_altd_ExchWt_fullwater, 3200.25},
        {&CQUIBPIRKINTOUTObj_ALTD::Get_altd_ExchWt_oper, 3300.125},
    };
    HostStream stream(PirkFixture("full.intout"));
    CQUIBPIRKINTOUTObj_ALTD altd;
    StdoutCapture capture;
    ASSERT_TRUE(altd.LoadQUIBPIRKData(stream.Get(), 3));
    capture.Stop();
    for (const WeightCase& c : cases) {
        SCOPED_TRACE(c.expected);
        char unit[8];
        std::memset(unit, '#', sizeof unit);
        double value = -1.0;
        EXPECT_TRUE((altd.*c.getter)(value, unit));
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(std::string(unit, sizeof unit), std::string("kg\0#####", 8));
    }
}

}  // namespace
}  // namespace readquib_test
