// What the shell-and-tube tests read back: every value of a loaded object
// through its getters, and GEOM sections built cell by cell.
#ifndef READQUIB_TESTS_SHELL_AND_TUBE_NOLDTESTVALUES_H
#define READQUIB_TESTS_SHELL_AND_TUBE_NOLDTESTVALUES_H

#include <map>
#include <ostream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "ReadQUIBUtil.h"
#include "support/TestSupport.h"

namespace nold_test {

// The sixteen GEOM values in declaration order, and the two DIAGNOSTICS counts.
struct Values {
    int numofwarnings = 0;
    int numoffatalerrors = 0;
    int numdatapts = 0;
    int frontEndHead = 0;
    int shell = 0;
    int rearEndHead = 0;
    int inSeries = 0;
    int inParallel = 0;
    double shellDia = 0.0;
    double largeKShellDia = 0.0;
    double lowFinRootDia = 0.0;
    double wallThick = 0.0;
    double pitch = 0.0;
    double outsideDia = 0.0;
    double length = 0.0;
    double lengthEffect = 0.0;
    int tubePasses = 0;
    int tubes = 0;

    auto Tie() const
    {
        return std::tie(numofwarnings, numoffatalerrors, numdatapts, frontEndHead, shell, rearEndHead,
                        inSeries, inParallel, shellDia, largeKShellDia, lowFinRootDia, wallThick, pitch,
                        outsideDia, length, lengthEffect, tubePasses, tubes);
    }
    bool operator==(const Values& other) const { return Tie() == other.Tie(); }
};

inline std::ostream& operator<<(std::ostream& out, const Values& v)
{
    return out << "{diag " << v.numofwarnings << ' ' << v.numoffatalerrors << "; geom " << v.numdatapts
               << ' ' << v.frontEndHead << ' ' << v.shell << ' ' << v.rearEndHead << ' ' << v.inSeries
               << ' ' << v.inParallel << ' ' << v.shellDia << ' ' << v.largeKShellDia << ' '
               << v.lowFinRootDia << ' ' << v.wallThick << ' ' << v.pitch << ' ' << v.outsideDia << ' '
               << v.length << ' ' << v.lengthEffect << ' ' << v.tubePasses << ' ' << v.tubes << '}';
}

// Every getter must report true whatever it hands out.
inline void ReadGeometry(CQUIBNOLDINTOUTObj_GEOX& geox, Values& v)
{
    char unit[4];
    EXPECT_TRUE(geox.Get_geox_numdatapts(v.numdatapts));
    EXPECT_TRUE(geox.Get_geox_Shell_type_frontendhead(v.frontEndHead));
    EXPECT_TRUE(geox.Get_geox_Shell_type_shell(v.shell));
    EXPECT_TRUE(geox.Get_geox_Shell_type_rearendhead(v.rearEndHead));
    EXPECT_TRUE(geox.Get_geox_Shell_numExch_series(v.inSeries));
    EXPECT_TRUE(geox.Get_geox_Shell_numExch_parallel(v.inParallel));
    EXPECT_TRUE(geox.Get_geox_Shell_dia(v.shellDia, unit));
    EXPECT_TRUE(geox.Get_geox_Shell_LargeKShelldia(v.largeKShellDia, unit));
    EXPECT_TRUE(geox.Get_geox_Tube_outsidedia_lowfinrootdia(v.lowFinRootDia, unit));
    EXPECT_TRUE(geox.Get_geox_Tube_wallthick(v.wallThick, unit));
    EXPECT_TRUE(geox.Get_geox_Tube_pitch(v.pitch, unit));
    EXPECT_TRUE(geox.Get_geox_Tube_outsidedia(v.outsideDia, unit));
    EXPECT_TRUE(geox.Get_geox_Tube_length(v.length, unit));
    EXPECT_TRUE(geox.Get_geox_Tube_lengtheffect(v.lengthEffect, unit));
    EXPECT_TRUE(geox.Get_geox_Bundle_numtubepasses(v.tubePasses));
    EXPECT_TRUE(geox.Get_geox_Bundle_numtubes(v.tubes));
}

inline Values ReadGeometry(CQUIBNOLDINTOUTObj_GEOX& geox)
{
    Values v;
    ReadGeometry(geox, v);
    return v;
}

inline Values ReadAll(CQUIBNOLDINTOUTObj& result)
{
    Values v;
    EXPECT_TRUE(result.diag.Get_diag_numofwarnings(v.numofwarnings));
    EXPECT_TRUE(result.diag.Get_diag_numoffatalerrors(v.numoffatalerrors));
    ReadGeometry(result.geox, v);
    return v;
}

// What tests/fixtures/nold/full.intout holds.
inline Values FullFileValues()
{
    Values v;
    v.numofwarnings = 3;
    v.numoffatalerrors = 1;
    v.numdatapts = 12;
    v.frontEndHead = 2;
    v.shell = 6;
    v.rearEndHead = 5;
    v.inSeries = 1;
    v.inParallel = 2;
    v.shellDia = 0.8382;
    v.largeKShellDia = 1.27;
    v.lowFinRootDia = 0.015875;
    v.wallThick = 0.001651;
    v.pitch = 0.023813;
    v.outsideDia = 0.01905;
    v.length = 6.096;
    v.lengthEffect = 5.9436;
    v.tubePasses = 2;
    v.tubes = 486;
    return v;
}

// A GEOM section of `lines` data lines; `cells` maps a token position to its
// text, every other cell is blank.
inline std::string GeomSection(const std::map<int, std::string>& cells, int lines = 10)
{
    return readquib_test::SectionOfCells("GEOM", cells, lines);
}

// Loads a GEOM section from a file of its own into `geox`; returns the load's
// result. The load's progress messages are swallowed.
inline bool LoadGeometry(CQUIBNOLDINTOUTObj_GEOX& geox, const std::string& fileText)
{
    readquib_test::TempFile file(fileText);
    std::FILE* stream = file.OpenText();
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr) {
        return false;
    }
    readquib_test::StdoutCapture quiet;
    const bool found = geox.LoadQUIBNOLDData(stream);
    std::fclose(stream);
    return found;
}

}  // namespace nold_test

#endif
