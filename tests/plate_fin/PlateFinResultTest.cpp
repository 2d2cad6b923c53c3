// The plate-fin result object read from whole files: CONT, GEOX and the
// best design's ALTD on one forward stream, reloads, copies and paths that
// cannot be opened.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlateFinSupport.h"

namespace readquib_test {
namespace {

const std::string kContGeox = Found("CONT") + Found("GEOX");

struct Loaded {
    PirkValues values;
    std::string output;
};

Loaded Construct(std::string path)
{
    StdoutCapture capture;
    CQUIBPIRKINTOUTObj result(&path[0]);
    Loaded loaded;
    loaded.output = capture.Stop();
    loaded.values = ReadAll(result);
    return loaded;
}

TEST(PlateFinResult, FullFileGivesEveryValueAndStopsAtTheBestDesign)
{
    const Loaded loaded = Construct(PirkFixture("full.intout"));
    EXPECT_EQ(loaded.values, FullFileValues());
    // Designs 1, 2 and 3 are read; design 4 is not.
    EXPECT_EQ(loaded.output, kContGeox + Times(3, Found("ALTD")));
}

// Sections in an order or with contents that the forward search handles in
// its own way.
struct FileCase {
    const char* file;
    PirkValues expected;
    std::string output;
};

std::vector<FileCase> FileCases()
{
    std::vector<FileCase> cases;

    // Best design 0 or negative: an ALTD section with that very number is in
    // the file, yet none is read, and altd keeps its default values.
    PirkValues zero = ZeroFileValues();
    cases.push_back({"best_design_zero.intout", zero, kContGeox});

    PirkValues negative;
    SetCont(negative, 2, 0, 3, -1);
    SetCommonGeox(negative);
    negative.numdatapts = 5;
    negative.numExchinParallel = 3;
    negative.ExchLength = 11.0;
    negative.ExchVolume = 61.875;
    cases.push_back({"best_design_negative.intout", negative, kContGeox});

    PirkValues noAltd;
    SetCont(noAltd, 0, 1, 1, 2);
    SetCommonGeox(noAltd);
    noAltd.ExchLength = 5.5;
    noAltd.ExchVolume = 20.625;
    cases.push_back({"no_altd.intout", noAltd, kContGeox});

    // CONT after GEOX: the search for CONT passes over GEOX; the GEOX search
    // then reads to the end, so the ALTD section of design 3 is never seen.
    PirkValues lateCont;
    SetCont(lateCont, 3, 5, 1, 3);
    cases.push_back({"cont_after_geox.intout", lateCont, Found("CONT")});

    // Design 2 lies before GEOX: designs 1 and 3 after it are read, the
    // search fails and keeps design 3.
    PirkValues earlyAltd;
    SetCont(earlyAltd, 0, 0, 1, 2);
    SetCommonGeox(earlyAltd);
    SetDesign(earlyAltd, 3, 5);
    cases.push_back({"altd_before_geox.intout", earlyAltd, kContGeox + Times(2, Found("ALTD"))});

    // Two sections of design 3: the first supplies the weights.
    PirkValues duplicate;
    SetCont(duplicate, 0, 0, 1, 3);
    SetCommonGeox(duplicate);
    SetDesign(duplicate, 3, 1);
    cases.push_back({"duplicate_design.intout", duplicate, kContGeox + Times(2, Found("ALTD"))});

    // A blank design-number token never matches design 2; the search goes on.
    PirkValues blank;
    SetCont(blank, 0, 0, 1, 2);
    SetCommonGeox(blank);
    SetDesign(blank, 2);
    cases.push_back({"blank_design.intout", blank, kContGeox + Times(3, Found("ALTD"))});

    return cases;
}

TEST(PlateFinResult, SectionOrderAndDesignSearchCases)
{
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.file);
        const Loaded loaded = Construct(PirkFixture(c.file));
        EXPECT_EQ(loaded.values, c.expected);
        EXPECT_EQ(loaded.output, c.output);
    }
}

// A reload reads cont and geox afresh and replaces altd only for a best
// design above 0.
TEST(PlateFinResult, ReloadKeepsAltdUnlessTheNewBestDesignIsPositive)
{
    struct ReloadCase {
        const char* file;
        bool altdKept;
    };
    const ReloadCase cases[] = {
        {"best_design_zero.intout", true},
        {"best_design_negative.intout", true},
        {"no_altd.intout", true},           // searched, but nothing found
        {"cont_after_geox.intout", true},   // searched, but nothing left
        {"altd_before_geox.intout", false},
        {"duplicate_design.intout", false},
    };
    for (const ReloadCase& c : cases) {
        SCOPED_TRACE(c.file);
        std::string first = PirkFixture("full.intout");
        std::string second = PirkFixture(c.file);
        const Loaded fresh = Construct(second);

        StdoutCapture capture;
        CQUIBPIRKINTOUTObj result(&first[0]);
        const std::string firstOutput = capture.Stop();
        StdoutCapture reloadCapture;
        EXPECT_TRUE(result.LoadQUIBPIRKData(&second[0]));
        EXPECT_EQ(reloadCapture.Stop(), fresh.output);

        PirkValues expected = fresh.values;
        if (c.altdKept) {
            SetDesign(expected, 3);
        }
        EXPECT_EQ(ReadAll(result), expected);
    }
}

TEST(PlateFinResult, SecondLoadOfAnotherFileThenTheFirstAgain)
{
    std::string full = PirkFixture("full.intout");
    std::string zero = PirkFixture("best_design_zero.intout");
    StdoutCapture capture;
    CQUIBPIRKINTOUTObj result(&full[0]);
    EXPECT_TRUE(result.LoadQUIBPIRKData(&zero[0]));
    PirkValues expected = ZeroFileValues();
    SetDesign(expected, 3);
    EXPECT_EQ(ReadAll(result), expected);

    EXPECT_TRUE(result.LoadQUIBPIRKData(&full[0]));
    EXPECT_EQ(ReadAll(result), FullFileValues());
    const std::string fullOutput = kContGeox + Times(3, Found("ALTD"));
    EXPECT_EQ(capture.Stop(), fullOutput + kContGeox + fullOutput);
}

// Copies read no file: the file is gone before they are made, and they
// print nothing.
TEST(PlateFinResult, CopyAndAssignmentOfALoadedObject)
{
    auto file = std::make_unique<TempFile>(ReadBinary(PirkFixture("full.intout")));
    std::string zero = PirkFixture("best_design_zero.intout");
    StdoutCapture loadCapture;
    auto source = std::make_unique<CQUIBPIRKINTOUTObj>(file->CPath());
    CQUIBPIRKINTOUTObj target(&zero[0]);
    loadCapture.Stop();
    file.reset();

    StdoutCapture capture;
    CQUIBPIRKINTOUTObj copy(*source);
    CQUIBPIRKINTOUTObj& assigned = (target = *source);
    EXPECT_EQ(capture.Stop(), "");
    EXPECT_EQ(&assigned, &target);

    EXPECT_EQ(ReadAll(copy), FullFileValues());
    EXPECT_EQ(ReadAll(target), FullFileValues());
    source.reset();
    EXPECT_EQ(ReadAll(copy), FullFileValues());
    EXPECT_EQ(ReadAll(target), FullFileValues());
}

// A path that cannot be opened: the message, false, and not one value
// changed on an object loaded before.
TEST(PlateFinResult, PathsThatCannotBeOpened)
{
    const std::string directory = PirkFixture("");
    const std::string missing = PirkFixture("no such file.intout");
    struct PathCase {
        const char* name;
        const std::string* path;   // null for a null pointer
        std::string shown;
    };
    const PathCase cases[] = {
        {"null", nullptr, "(null)"},
        {"directory", &directory, directory},
        {"missing", &missing, missing},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string copy = c.path != nullptr ? *c.path : std::string();
        char* path = c.path != nullptr ? &copy[0] : nullptr;
        const std::string message = "Unable to open input file : " + c.shown;

        StdoutCapture constructCapture;
        CQUIBPIRKINTOUTObj unopened(path);
        EXPECT_EQ(constructCapture.Stop(), message);
        EXPECT_EQ(ReadAll(unopened), PirkValues());

        std::string full = PirkFixture("full.intout");
        StdoutCapture loadCapture;
        CQUIBPIRKINTOUTObj loaded(&full[0]);
        loadCapture.Stop();
        StdoutCapture reloadCapture;
        EXPECT_FALSE(loaded.LoadQUIBPIRKData(path));
        EXPECT_EQ(reloadCapture.Stop(), message);
        EXPECT_EQ(ReadAll(loaded), FullFileValues());
    }
}

}  // namespace
}  // namespace readquib_test
