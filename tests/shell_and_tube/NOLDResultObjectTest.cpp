// The shell-and-tube result object read whole from a path: values, unit
// texts, messages, the files whose sections are missing or out of order, and
// paths that cannot be opened.
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "NOLDTestValues.h"
#include "ReadQUIBUtil.h"
#include "support/TestSupport.h"

using nold_test::FullFileValues;
using nold_test::ReadAll;
using nold_test::Values;
using readquib_test::FixturePath;
using readquib_test::StdoutCapture;

namespace {

// The load prints its messages without line ends, so expected output is made by joining these
// constants directly; their leading spaces are part of the text.
constexpr char kDiagFound[] = " %%DIAGNOSTICS section found";
constexpr char kDiagStop[] = "  %%END DIAGNOSTICS section found.  Stop loading of data into array";
constexpr char kGeomFound[] = " %%GEOM section found";
constexpr char kGeomStop[] = "  %%END GEOM section found.  Stop loading of data into array";

// The object sits behind a pointer so that a test can release it and delete it while copies of it
// live on.
struct Loaded {
    std::unique_ptr<CQUIBNOLDINTOUTObj> result;
    std::string output;
};

// The path is taken by value because the constructor wants a writable char pointer; the buffer
// ends with this call.
Loaded Load(std::string path)
{
    Loaded loaded;
    StdoutCapture capture;
    loaded.result = std::make_unique<CQUIBNOLDINTOUTObj>(&path[0]);
    // Stop also puts standard output back, so whatever the test prints later is not mixed into the
    // captured text.
    loaded.output = capture.Stop();
    return loaded;
}

Loaded LoadFixture(const char* name)
{
    return Load(FixturePath(std::string("nold/") + name));
}

}  // namespace

TEST(NOLDResultObject, FullFileGivesEveryValueAndTheFourMessagesOnOneLine)
{
    Loaded loaded = LoadFixture("full.intout");
    // The doubles are compared exactly, so each text in the fixture must convert to the same
    // double as the literal in FullFileValues.
    EXPECT_EQ(ReadAll(*loaded.result), FullFileValues());
    EXPECT_EQ(loaded.output,
              std::string(kDiagFound) + kDiagStop + kGeomFound + kGeomStop);

    char designation[8];
    std::memset(designation, '#', sizeof designation);
    // The fixture's codes 2, 6 and 5 pick the second, sixth and fifth letters of ABCNV, EJIFGKXHDM
    // and LMNPUSTWV, which gives BKU.
    EXPECT_TRUE(loaded.result->geox.Get_geox_Shell_type_TEMA(designation));
    EXPECT_STREQ(designation, "BKU");
}

TEST(NOLDResultObject, LengthGettersWriteExactlyTheUnitTextAndItsZero)
{
    Loaded loaded = LoadFixture("full.intout");
    CQUIBNOLDINTOUTObj_GEOX& geox = loaded.result->geox;
    using LengthGetter = bool (CQUIBNOLDINTOUTObj_GEOX::*)(double&, char*);
    // Pairing each getter with its own value shows up a getter that hands out a neighbouring
    // field, since no two values are equal.
    const struct {
        const char* name;
        LengthGetter getter;
        double value;
    } getters[] = {
        {"Shell_dia", &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_dia, 0.8382},
        {"Shell_LargeKShelldia", &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Shell_LargeKShelldia, 1.27},
        {"Tube_outsidedia_lowfinrootdia", &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Tube_outsidedia_lowfinrootdia, 0.015875},
        {"Tube_wallthick", &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Tube_wallthick, 0.001651},
        {"Tube_pitch", &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Tube_pitch, 0.023813},
        {"Tube_outsidedia", &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Tube_outsidedia, 0.01905},
        {"Tube_length", &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Tube_length, 6.096},
        {"Tube_lengtheffect", &CQUIBNOLDINTOUTObj_GEOX::Get_geox_Tube_lengtheffect, 5.9436},
    };
    for (const auto& g : getters) {
        SCOPED_TRACE(g.name);
        char unit[8];
        std::memset(unit, '#', sizeof unit);
        // No expected value is negative, so a getter that leaves the argument alone is noticed.
        double value = -1.0;
        EXPECT_TRUE((geox.*g.getter)(value, unit));
        EXPECT_EQ(value, g.value);
        // The explicit length 8 keeps the zero inside the literal and the six sentinels after it;
        // without it the expected string would end at M.
        EXPECT_EQ(std::string(unit, sizeof unit), std::string("M\0######", 8));
    }
}

// Each file is read through the path constructor; what is not found reads 0.
TEST(NOLDResultObject, SectionsMissingOrOutOfOrder)
{
    Values diagOnly;
    diagOnly.numofwarnings = 4;
    diagOnly.numoffatalerrors = 2;

    Values unterminated;
    unterminated.numofwarnings = 5;

    // Eight GEOM data lines: positions 48 and on are not in the section.
    Values shortGeom = FullFileValues();
    // Eight lines of six cells end at position 47. The two lengths and the two tube counts lie in
    // lines eight and nine, counted from 0, so they read as zero while the rest keeps its
    // full-file value.
    shortGeom.length = 0.0;
    shortGeom.lengthEffect = 0.0;
    shortGeom.tubePasses = 0;
    shortGeom.tubes = 0;

    // The output tells how far each load came: an unterminated section prints its found message
    // but no stop message, and a section never reached prints nothing.
    const struct {
        const char* fixture;
        Values values;
        std::string output;
    } cases[] = {
        // The DIAGNOSTICS search consumes the file, so GEOM is never seen.
        {"no_diagnostics.intout", Values(), ""},
        // GEOM was passed over while DIAGNOSTICS was searched for.
        {"geom_before_diagnostics.intout", diagOnly, std::string(kDiagFound) + kDiagStop},
        // The GEOM section became DIAGNOSTICS data lines.
        {"diagnostics_unterminated.intout", unterminated, kDiagFound},
        {"short_geom.intout", shortGeom, std::string(kDiagFound) + kDiagStop + kGeomFound + kGeomStop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        Loaded loaded = LoadFixture(c.fixture);
        EXPECT_EQ(ReadAll(*loaded.result), c.values);
        EXPECT_EQ(loaded.output, c.output);
    }
}

// The constructor has no result to return, so the caller sees a failed open only in the printed
// text; the object remains usable and reads as zeros.
TEST(NOLDResultObject, PathThatCannotBeOpenedIsReportedOnlyByItsMessage)
{
    const std::string missing = FixturePath("nold/no_such_file.intout");
    const std::string directory = FixturePath("nold");
    const struct {
        const char* what;
        const char* path;
        std::string output;
    } cases[] = {
        {"missing file", missing.c_str(), "Unable to open input file : " + missing},
        {"directory", directory.c_str(), "Unable to open input file : " + directory},
        {"null pointer", nullptr, "Unable to open input file : (null)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A null path must reach the constructor as null, so the empty string here is only a
        // placeholder and is not passed on.
        std::string path = c.path != nullptr ? c.path : "";
        StdoutCapture capture;
        CQUIBNOLDINTOUTObj result(c.path != nullptr ? &path[0] : nullptr);
        EXPECT_EQ(capture.Stop(), c.output);
        EXPECT_EQ(ReadAll(result), Values());

        char designation[8];
        std::memset(designation, '#', sizeof designation);
        EXPECT_FALSE(result.geox.Get_geox_Shell_type_TEMA(designation));
        // With all three codes 0 each table falls back to its first letter. The getter returns
        // false, yet still writes AEL and its zero, leaving four of the eight bytes untouched.
        EXPECT_EQ(std::string(designation, sizeof designation), std::string("AEL\0####", 8));
    }
}

TEST(NOLDResultObject, CopiesAndAssignmentsKeepTheValuesAfterTheSourceIsDeleted)
{
    Loaded source = LoadFixture("full.intout");
    CQUIBNOLDINTOUTObj copy(*source.result);

    // The target starts with other values, 4 warnings and 2 fatal errors with an empty geometry,
    // so an assignment that skips a field leaves a visible difference.
    Loaded target = LoadFixture("geom_before_diagnostics.intout");
    CQUIBNOLDINTOUTObj& assigned = *target.result;
    EXPECT_EQ(&(assigned = *source.result), &assigned);

    // Deleting through the common base runs the whole object's destructor.
    CQUIBINTOUTObj* base = source.result.release();
    // release gave up ownership, so this is the only delete of the source.
    delete base;

    // Reading after the delete checks that neither object relies on storage that belonged to the
    // source.
    EXPECT_EQ(ReadAll(copy), FullFileValues());
    EXPECT_EQ(ReadAll(assigned), FullFileValues());
}
