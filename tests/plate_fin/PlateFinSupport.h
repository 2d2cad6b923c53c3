// What the plate-fin tests share: the reader's progress messages, the
// fixture paths and every getter value of a result object in one record.
#ifndef READQUIB_TESTS_PLATEFINSUPPORT_H
#define READQUIB_TESTS_PLATEFINSUPPORT_H

#include <cstdio>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "ReadQUIBUtil.h"
#include "support/TestSupport.h"

namespace readquib_test {

// The two messages the reader prints for a section it reads to its end marker.
inline std::string Found(const std::string& code)
{
    // The literals hold two real percent signs each, as no printf format reads them here, and no
    // newline ends the text. Expected outputs are therefore plain concatenations, compared byte
    // for byte with the captured standard output.
    return " %%" + code + " section found" + "  %%END " + code +
           " section found.  Stop loading of data into array";
}

// A design search prints one message pair for each ALTD section it passes, so Times(3,
// Found("ALTD")) is the output of a search that stops at the third. A count of 0 or less gives an
// empty string.
inline std::string Times(int count, const std::string& text)
{
    std::string all;
    for (int i = 0; i < count; ++i) {
        all += text;
    }
    return all;
}

// An empty name yields the fixture directory itself, which the tests use as a path that cannot be
// opened.
inline std::string PirkFixture(const std::string& name)
{
    return FixturePath("pirk/" + name);
}

// A stream opened by the test itself, as a host may hand one to a section load.
class HostStream {
public:
    explicit HostStream(const std::string& path) : stream_(std::fopen(path.c_str(), "r"))
    {
        // A failed open is recorded but does not stop the test: a fatal assertion cannot be used
        // in a constructor. The object then lives on with a null stream.
        EXPECT_NE(stream_, nullptr) << path;
    }
    ~HostStream()
    {
        // fclose must not be given a null pointer, which is what a failed open leaves here.
        if (stream_ != nullptr) {
            std::fclose(stream_);
        }
    }
    // A copy would close the same FILE a second time in its destructor.
    HostStream(const HostStream&) = delete;
    HostStream& operator=(const HostStream&) = delete;

    // Lends the stream without giving it up: the caller must not close it. A section load through
    // this pointer moves the position that NextLine reads from.
    std::FILE* Get() const { return stream_; }

    // Shows where a section load left the stream. The newline stays in the result, and a line of
    // more than 255 characters comes back in pieces over several calls.
    std::string NextLine() const
    {
        char line[256];
        return std::fgets(line, sizeof line, stream_) != nullptr ? line : "<end of file>";
    }

private:
    std::FILE* stream_;
};

// Every value the getters of a plate-fin result object hand out.
struct PirkValues {
    // The zeros matter: a default record is what the tests expect from an object whose file could
    // not be opened.
    int numoferrors = 0;
    int numofwarnings = 0;
    int convdesignflags = 0;
    int bestdesignnumber = 0;

    int numdatapts = 0;
    double tot_ht_trs_SA = 0.0;
    int numExchinParallel = 0;
    double ExchWidth = 0.0;
    double EffectWidth = 0.0;
    double ExchDepth = 0.0;
    double Exch1EffectLength = 0.0;
    double maxLen = 0.0;
    double maxWidth = 0.0;
    double maxDepth = 0.0;
    // Length and volume are computed from other GEOX values, not read as tokens of their own.
    double ExchLength = 0.0;
    double ExchVolume = 0.0;

    int designnum = 0;
    double ExchWt_empty = 0.0;
    double ExchWt_fullwater = 0.0;
    double ExchWt_oper = 0.0;
};

// Exact comparison: the values are handed out as converted, bit for bit.
inline bool operator==(const PirkValues& a, const PirkValues& b)
{
    // A field added to PirkValues must be added here too, and to the reader and the printer, or a
    // difference in it goes unnoticed.
    return a.numoferrors == b.numoferrors && a.numofwarnings == b.numofwarnings &&
           a.convdesignflags == b.convdesignflags && a.bestdesignnumber == b.bestdesignnumber &&
           a.numdatapts == b.numdatapts && a.tot_ht_trs_SA == b.tot_ht_trs_SA &&
           a.numExchinParallel == b.numExchinParallel && a.ExchWidth == b.ExchWidth &&
           a.EffectWidth == b.EffectWidth && a.ExchDepth == b.ExchDepth &&
           a.Exch1EffectLength == b.Exch1EffectLength && a.maxLen == b.maxLen &&
           a.maxWidth == b.maxWidth && a.maxDepth == b.maxDepth && a.ExchLength == b.ExchLength &&
           a.ExchVolume == b.ExchVolume && a.designnum == b.designnum &&
           a.ExchWt_empty == b.ExchWt_empty && a.ExchWt_fullwater == b.ExchWt_fullwater &&
           a.ExchWt_oper == b.ExchWt_oper;
}

// GoogleTest prints a failed comparison through this operator, which it finds because it shares
// the namespace of PirkValues.
inline std::ostream& operator<<(std::ostream& out, const PirkValues& v)
{
    // 17 significant digits tell any two different doubles apart; the default 6 would show 10.0
    // and 10.000000000000002 alike. The old precision is put back below because the stream belongs
    // to the caller.
    const auto old = out.precision(17);
    out << "cont{" << v.numoferrors << ", " << v.numofwarnings << ", " << v.convdesignflags << ", "
        << v.bestdesignnumber << "} geox{" << v.numdatapts << ", " << v.tot_ht_trs_SA << ", "
        << v.numExchinParallel << ", " << v.ExchWidth << ", " << v.EffectWidth << ", " << v.ExchDepth
        << ", " << v.Exch1EffectLength << ", " << v.maxLen << ", " << v.maxWidth << ", " << v.maxDepth
        << ", length " << v.ExchLength << ", volume " << v.ExchVolume << "} altd{" << v.designnum
        << ", " << v.ExchWt_empty << ", " << v.ExchWt_fullwater << ", " << v.ExchWt_oper << "}";
    out.precision(old);
    return out;
}

// Sets the CONT fields alone, so a test can fill one record from sections of different objects.
inline void ReadCont(CQUIBPIRKINTOUTObj_CONT& cont, PirkValues& v)
{
    EXPECT_TRUE(cont.Get_cont_numoferrors(v.numoferrors));
    EXPECT_TRUE(cont.Get_cont_numofwarnings(v.numofwarnings));
    EXPECT_TRUE(cont.Get_cont_convdesignflags(v.convdesignflags));
    EXPECT_TRUE(cont.Get_cont_bestdesignnumber(v.bestdesignnumber));
}

inline void ReadGeox(CQUIBPIRKINTOUTObj_GEOX& geox, PirkValues& v)
{
    // Scratch space that each getter overwrites; the unit texts are checked by tests of their own.
    char unit[8];
    EXPECT_TRUE(geox.Get_geox_numdatapts(v.numdatapts));
    EXPECT_TRUE(geox.Get_geox_tot_ht_trs_SA(v.tot_ht_trs_SA, unit));
    EXPECT_TRUE(geox.Get_geox_numExchinParallel(v.numExchinParallel));
    EXPECT_TRUE(geox.Get_geox_ExchWidth(v.ExchWidth, unit));
    EXPECT_TRUE(geox.Get_geox_EffectWidth(v.EffectWidth, unit));
    EXPECT_TRUE(geox.Get_geox_ExchDepth(v.ExchDepth, unit));
    EXPECT_TRUE(geox.Get_geox_Exch1EffectLength(v.Exch1EffectLength, unit));
    EXPECT_TRUE(geox.Get_geox_maxLen(v.maxLen, unit));
    EXPECT_TRUE(geox.Get_geox_maxWidth(v.maxWidth, unit));
    EXPECT_TRUE(geox.Get_geox_maxDepth(v.maxDepth, unit));
    EXPECT_TRUE(geox.Get_geox_ExchLength(v.ExchLength, unit));
    EXPECT_TRUE(geox.Get_geox_ExchVolume(v.ExchVolume, unit));
}

// The CONT and GEOX fields keep what they held, so a record filled only here equals one made by
// SetDesign alone.
inline void ReadAltd(CQUIBPIRKINTOUTObj_ALTD& altd, PirkValues& v)
{
    char unit[8];
    EXPECT_TRUE(altd.Get_altd_designnum(v.designnum));
    EXPECT_TRUE(altd.Get_altd_ExchWt_empty(v.ExchWt_empty, unit));
    EXPECT_TRUE(altd.Get_altd_ExchWt_fullwater(v.ExchWt_fullwater, unit));
    EXPECT_TRUE(altd.Get_altd_ExchWt_oper(v.ExchWt_oper, unit));
}

inline PirkValues ReadAll(CQUIBPIRKINTOUTObj& result)
{
    PirkValues v;
    ReadCont(result.cont, v);
    ReadGeox(result.geox, v);
    ReadAltd(result.altd, v);
    return v;
}

// Weights of design d in the fixtures: d*1000 + 10*tag + 100.5, +200.25, +300.125.
inline void SetDesign(PirkValues& v, int design, int tag = 0)
{
    // Design 3 with tag 1 gives 3010, hence 3110.5, 3210.25 and 3310.125. The tag separates
    // sections that share a design number, and the binary fractions make exact comparison
    // possible.
    const double base = design * 1000.0 + tag * 10.0;
    v.designnum = design;
    v.ExchWt_empty = base + 100.5;
    v.ExchWt_fullwater = base + 200.25;
    v.ExchWt_oper = base + 300.125;
}

inline void SetCont(PirkValues& v, int errors, int warnings, int flags, int best)
{
    v.numoferrors = errors;
    v.numofwarnings = warnings;
    v.convdesignflags = flags;
    v.bestdesignnumber = best;
}

// The GEOX section that most fixtures share: two exchangers in series of
// 5.5 and 4.5, two in parallel, 1.25 wide and 1.5 deep.
inline void SetCommonGeox(PirkValues& v)
{
    v.numdatapts = 12;
    v.tot_ht_trs_SA = 314.15;
    v.numExchinParallel = 2;
    v.ExchWidth = 1.25;
    v.EffectWidth = 1.0;
    v.ExchDepth = 1.5;
    v.Exch1EffectLength = 5.0;
    v.maxLen = 6.5;
    v.maxWidth = 1.75;
    v.maxDepth = 2.25;
    v.ExchLength = 10.0;
    // 10.0 long * 1.25 wide * 1.5 deep * 2 in parallel; the effective width and the maxima take no
    // part.
    v.ExchVolume = 37.5;
}

// full.intout: CONT 0, 2, 1, 3; the common GEOX; design 3 found.
inline PirkValues FullFileValues()
{
    PirkValues v;
    SetCont(v, 0, 2, 1, 3);
    SetCommonGeox(v);
    SetDesign(v, 3);
    return v;
}

// best_design_zero.intout: CONT 1, 4, 0, 0 and a GEOX of one exchanger.
inline PirkValues ZeroFileValues()
{
    PirkValues v;
    // With best design 0 no ALTD section is read, so the design fields stay at zero. After a
    // reload, the test puts the earlier design's weights over them.
    SetCont(v, 1, 4, 0, 0);
    v.numdatapts = 7;
    v.tot_ht_trs_SA = 120.0;
    v.numExchinParallel = 1;
    v.ExchWidth = 2.0;
    v.EffectWidth = 1.8;
    v.ExchDepth = 3.0;
    v.Exch1EffectLength = 2.0;
    v.maxLen = 3.0;
    v.maxWidth = 2.5;
    v.maxDepth = 3.5;
    v.ExchLength = 2.5;
    // 2.5 * 2.0 * 3.0 * 1 in parallel, using the full length 2.5 rather than the effective 2.0.
    v.ExchVolume = 15.0;
    return v;
}

}  // namespace readquib_test

#endif
