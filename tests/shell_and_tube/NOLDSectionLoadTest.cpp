// The DIAGNOSTICS and GEOM section objects loaded directly from a host's own
// stream: the conversion each GEOM position uses, the start-marker lines that
// open DIAGNOSTICS, and loads one after another on one stream.
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "NOLDTestValues.h"
#include "ReadQUIBUtil.h"
#include "support/TestSupport.h"

using nold_test::GeomSection;
using nold_test::LoadGeometry;
using nold_test::ReadGeometry;
using nold_test::Values;
using readquib_test::Row;
using readquib_test::Section;
using readquib_test::StdoutCapture;
using readquib_test::TempFile;

namespace {

using IntGetter = bool (CQUIBNOLDINTOUTObj_GEOX::*)(int&);

// The integer fields by token position.
IntGetter IntegerAt(int position)
{
    switch (position) {
    case 0: return &CQUIBNOLDINTOUTObj_GEOX::Get_geox_numdatapts;
    // The three type getters also have a char pointer overload that gives the letter; the cast
    // picks the integer one.
    case 6: return static_cast<IntGetter>(&CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_type_frontendhead);
    case 7: return static_cast<IntGetter>(&CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_type_shell);
    case 8: return static_cast<IntGetter>(&CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_type_rearendhead);
    case 12: return &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_numExch_series;
    case 13: return &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_numExch_parallel;
    case 54: return &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Bundle_numtubepasses;
    case 55: return &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Bundle_numtubes;
    }
    // Other positions hold no integer field. The caller uses the result unchecked, so a new case
    // in the table below needs its position listed here first.
    return nullptr;
}

}  // namespace

// Data lines 0 to 2 use the integer conversion, which stops at the point;
// data line 9 converts as floating and truncates toward zero. Every position
// has a token in exponent form, which the two rules read differently.
TEST(NOLDGeometry, EachIntegerPositionUsesItsOwnConversion)
{
    // The same text 1.0E+01 gives 10 at position 54, where the exponent counts, but 1 at position
    // 7, where reading ends at the point. Likewise 0.12000E+02 gives 12 at position 55, and
    // -2.0E+01 gives -2 at position 13. Truncation is toward zero, so -1.5 becomes -1 and not -2.
    const struct {
        int position;
        const char* text;
        int expected;
    } cases[] = {
        {54, "250.0", 250},     {54, "3.99", 3},        {54, "-1.5", -1},
        {55, "250.0", 250},     {55, "3.99", 3},        {55, "-1.5", -1},
        {54, "1.0E+01", 10},    {55, "  0.12000E+02", 12},
        {7, "2.000", 2},        {7, "1.0E+01", 1},
        {6, "1.0E+01", 1},      {8, "3.99", 3},         {8, "2.5E+01", 2},
        {12, "1.5E+02", 1},     {13, "-2.9", -2},       {13, "-2.0E+01", -2},
        {0, "12", 12},          {0, "1.2E+01", 1},      {0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " '" + c.text + "'");
        CQUIBNOLDINTOUTObj_GEOX geox;
        // Only the cell under test is filled. The section has the default ten lines, enough to
        // reach positions 54 and 55 in the last one.
        ASSERT_TRUE(LoadGeometry(geox, GeomSection({{c.position, c.text}})));
        int value = -99;
        // The getter reports true even for the blank cell, whose value is 0, so its result does
        // not tell a blank from a written zero.
        EXPECT_TRUE((geox.*IntegerAt(c.position))(value));
        EXPECT_EQ(value, c.expected);
    }
}

TEST(NOLDGeometry, LoadsOnOneHostStreamMoveOnlyForward)
{
    const std::string first = GeomSection({{0, "7"}, {14, "0.5"}, {48, "4.877"}, {55, "100.0"}});
    const std::string second = GeomSection({{0, "8"}, {14, "0.25"}, {48, "3.0"}, {55, "50.9"}});
    TempFile file(" run header\n" + Section("DIAGNOSTICS", {Row({"0", "7", "2"})}) + first +
                  " after the first geometry\n" + second + " end of run\n");
    // All five loads share this stream, and each search begins where the load before it stopped;
    // nothing rewinds it.
    std::FILE* stream = file.OpenText();
    ASSERT_NE(stream, nullptr);

    // The capture spans the failing loads too, so the comparison at the end also proves that they
    // print nothing.
    StdoutCapture capture;
    CQUIBNOLDINTOUTObj_DIAG diag;
    EXPECT_TRUE(diag.LoadQUIBNOLDData(stream));
    CQUIBNOLDINTOUTObj_GEOX geox;
    EXPECT_TRUE(geox.LoadQUIBNOLDData(stream));

    // The load leaves the stream right after the GEOM end-marker line.
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, " after the first geometry\n");

    // The values are copied out before the next load, which overwrites the same object.
    Values firstValues = ReadGeometry(geox);
    EXPECT_TRUE(geox.LoadQUIBNOLDData(stream));
    Values secondValues = ReadGeometry(geox);
    // Nothing further: the load fails and the positions read as blank.
    EXPECT_FALSE(geox.LoadQUIBNOLDData(stream));
    Values afterEnd = ReadGeometry(geox);
    // The file does have a DIAGNOSTICS section, but it lies behind the stream's position, so this
    // search finds nothing.
    EXPECT_FALSE(diag.LoadQUIBNOLDData(stream));
    const std::string output = capture.Stop();
    std::fclose(stream);

    int warnings = -1;
    int fatalErrors = -1;
    EXPECT_TRUE(diag.Get_diag_numofwarnings(warnings));
    EXPECT_TRUE(diag.Get_diag_numoffatalerrors(fatalErrors));
    // The first load had read 7 and 2; the failed second load has replaced both with 0 rather than
    // keeping them.
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(fatalErrors, 0);

    EXPECT_EQ(firstValues.numdatapts, 7);
    EXPECT_EQ(firstValues.shellDia, 0.5);
    EXPECT_EQ(firstValues.length, 4.877);
    EXPECT_EQ(firstValues.tubes, 100);
    EXPECT_EQ(secondValues.numdatapts, 8);
    EXPECT_EQ(secondValues.shellDia, 0.25);
    EXPECT_EQ(secondValues.length, 3.0);
    // 50.9 is cut to 50, not rounded to 51.
    EXPECT_EQ(secondValues.tubes, 50);
    // The failed load also cleared the geometry: none of the second section's values, such as 8 or
    // 0.25, is left.
    EXPECT_EQ(afterEnd, Values());

    const std::string geomMessages =
        " %%GEOM section found  %%END GEOM section found.  Stop loading of data into array";
    // One pair of messages for DIAGNOSTICS and two for GEOM match the three loads that succeeded.
    EXPECT_EQ(output,
              " %%DIAGNOSTICS section found  %%END DIAGNOSTICS section found.  Stop loading of data into array" +
                  geomMessages + geomMessages);
}

TEST(NOLDGeometry, AssigningSectionObjectsCopiesEveryField)
{
    CQUIBNOLDINTOUTObj_GEOX source;
    CQUIBNOLDINTOUTObj_GEOX target;
    std::map<int, std::string> cells;
    for (int position : {0, 6, 7, 8, 12, 13, 14, 15, 43, 44, 45, 47, 48, 49, 54, 55}) {
        // Each field gets its position plus one, so all sixteen differ and a field that is skipped
        // or swapped in the copy shows up.
        cells[position] = std::to_string(position + 1);
    }
    ASSERT_TRUE(LoadGeometry(source, GeomSection(cells)));
    // The target is given other values first, 99 and 9.5 among blanks, so that the assignment has
    // something to replace.
    ASSERT_TRUE(LoadGeometry(target, GeomSection({{0, "99"}, {49, "9.5"}})));
    const Values sourceValues = ReadGeometry(source);
    // Position 55 must read 56 and position 43 must read 44; without such a check the comparisons
    // below would also pass on two objects full of zeros.
    EXPECT_EQ(sourceValues.tubes, 56);
    EXPECT_EQ(sourceValues.lowFinRootDia, 44.0);

    EXPECT_EQ(&(target = source), &target);
    EXPECT_EQ(ReadGeometry(target), sourceValues);
    // The source is read again to show that assigning from it left it unchanged.
    EXPECT_EQ(ReadGeometry(source), sourceValues);
    CQUIBNOLDINTOUTObj_GEOX copy(source);
    EXPECT_EQ(ReadGeometry(copy), sourceValues);
}

TEST(NOLDDiagnostics, StartMarkerLinesAndCountTexts)
{
    // Text after the section name does not matter and even DIAGX opens the section, but DIA is too
    // short and the space before the percent signs is required. The counts stop at the point:
    // 1.9E+01 gives 1, 3.5E+01 gives 3 and -0.2E+02 gives 0.
    const struct {
        const char* startLine;
        const char* warnings;
        const char* fatalErrors;
        bool found;
        int expectedWarnings;
        int expectedFatalErrors;
    } cases[] = {
        {" %%DIAGNOSTICS", "3", "1", true, 3, 1},
        {" %%DIAGNOSTICS SUMMARY", "3", "1", true, 3, 1},
        {" %%DIAGX", "3", "1", true, 3, 1},
        {" %%DIA", "3", "1", false, 0, 0},
        {"%%DIAGNOSTICS", "3", "1", false, 0, 0},
        {" %%DIAGNOSTICS", "2.0", "", true, 2, 0},
        {" %%DIAGNOSTICS", "  -4", "1.9E+01", true, -4, 1},
        {" %%DIAGNOSTICS", "3.5E+01", "-0.2E+02", true, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.startLine + "' '" + c.warnings + "' '" + c.fatalErrors + "'");
        // The counts are the second and third cells of the first row. The second row, with 17 and
        // 2, must not affect them.
        TempFile file(std::string(c.startLine) + "\n" + Row({"0", c.warnings, c.fatalErrors}) +
                      Row({"1", "17", "2"}) + " %%END DIAGNOSTICS\n");
        std::FILE* stream = file.OpenText();
        ASSERT_NE(stream, nullptr);
        CQUIBNOLDINTOUTObj_DIAG diag;
        bool found;
        {
            // The inner block ends the capture before the checks, so failure messages reach the
            // real output; found is declared outside to survive it.
            StdoutCapture quiet;
            found = diag.LoadQUIBNOLDData(stream);
        }
        std::fclose(stream);
        EXPECT_EQ(found, c.found);
        int warnings = -1;
        int fatalErrors = -1;
        // The count getters report true even when no section was found, so only the load's own
        // result reveals that.
        EXPECT_TRUE(diag.Get_diag_numofwarnings(warnings));
        EXPECT_TRUE(diag.Get_diag_numoffatalerrors(fatalErrors));
        EXPECT_EQ(warnings, c.expectedWarnings);
        EXPECT_EQ(fatalErrors, c.expectedFatalErrors);
    }
}
