// A whole plate-fin load from arbitrary file contents: no crash, every getter
// true with its unit, a reload and a copy give the same values, and the
// control values, two geometry values and the design search match the framing
// model (CONT, then GEOX from where it stopped, then ALTD sections until the
// best design's).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FramingModel.h"
#include "FuzzSupport.h"
#include "LoadChecks.h"
#include "ReadQUIBUtil.h"
#include "intout/Conversions.h"

using namespace readquib_fuzz;

namespace {

constexpr int kMostModelledSearches = 100000;

Values Collect(CQUIBPIRKINTOUTObj& result)
{
    Values values;
    int i = 0;
    double d = 0.0;
    char unit[8] = {};
    CQUIBPIRKINTOUTObj_CONT& cont = result.cont;
    CQUIBPIRKINTOUTObj_GEOX& geox = result.geox;
    CQUIBPIRKINTOUTObj_ALTD& altd = result.altd;
    values.Add(cont.Get_cont_numoferrors(i), i);
    values.Add(cont.Get_cont_numofwarnings(i), i);
    values.Add(cont.Get_cont_convdesignflags(i), i);
    values.Add(cont.Get_cont_bestdesignnumber(i), i);
    values.Add(geox.Get_geox_numdatapts(i), i);
    values.Add(geox.Get_geox_tot_ht_trs_SA(d, unit), d, unit, "M2");
    values.Add(geox.Get_geox_numExchinParallel(i), i);
    values.Add(geox.Get_geox_ExchWidth(d, unit), d, unit, "M");
    values.Add(geox.Get_geox_EffectWidth(d, unit), d, unit, "M");
    values.Add(geox.Get_geox_ExchDepth(d, unit), d, unit, "M");
    values.Add(geox.Get_geox_Exch1EffectLength(d, unit), d, unit, "M");
    values.Add(geox.Get_geox_maxLen(d, unit), d, unit, "M");
    values.Add(geox.Get_geox_maxWidth(d, unit), d, unit, "M");
    values.Add(geox.Get_geox_maxDepth(d, unit), d, unit, "M");
    values.Add(geox.Get_geox_ExchLength(d, unit), d, unit, "M");
    values.Add(geox.Get_geox_ExchVolume(d, unit), d, unit, "M3");
    values.Add(altd.Get_altd_designnum(i), i);
    values.Add(altd.Get_altd_ExchWt_empty(d, unit), d, unit, "kg");
    values.Add(altd.Get_altd_ExchWt_fullwater(d, unit), d, unit, "kg");
    values.Add(altd.Get_altd_ExchWt_oper(d, unit), d, unit, "kg");
    return values;
}

std::string Token(const SectionRead& read, std::size_t position)
{
    return position < read.tokens.size() ? read.tokens[position] : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SilenceStdout();
    std::vector<char> path = MutablePath(WriteScratch(data, size));

    CQUIBPIRKINTOUTObj result(path.data());
    const Values values = Collect(result);

    const Delivered text = Deliver(data, size);
    const SectionRead cont = ReadSection(text, 0, "CONT");
    const SectionRead geox = ReadSection(text, cont.next, "GEOX");
    int value = 0;
    double number = 0.0;
    char unit[4] = {};
    result.cont.Get_cont_numoferrors(value);
    FUZZ_CHECK(value == readquib::ToInteger(Token(cont, 18)));
    result.cont.Get_cont_numofwarnings(value);
    FUZZ_CHECK(value == readquib::ToInteger(Token(cont, 19)));
    result.cont.Get_cont_convdesignflags(value);
    FUZZ_CHECK(value == readquib::ToInteger(Token(cont, 20)));
    const int best = readquib::ToInteger(Token(cont, 21));
    result.cont.Get_cont_bestdesignnumber(value);
    FUZZ_CHECK(value == best);
    result.geox.Get_geox_numdatapts(value);
    FUZZ_CHECK(value == readquib::ToInteger(Token(geox, 0)));

    // The design search; a fresh object's fields read as 0 until a section
    // is read into them.
    int designnum = 0;
    std::string empty;
    std::size_t next = geox.next;
    for (int search = 0; best > 0 && search < kMostModelledSearches; ++search) {
        const SectionRead altd = ReadSection(text, next, "ALTD");
        if (!altd.found) {
            break;
        }
        next = altd.next;
        designnum = readquib::ToInteger(Token(altd, 1));
        empty = Token(altd, 18);
        if (designnum == best) {
            break;
        }
    }
    result.altd.Get_altd_designnum(value);
    FUZZ_CHECK(value == designnum);
    result.altd.Get_altd_ExchWt_empty(number, unit);
    const double expectedEmpty = readquib::ToFloating(empty);
    FUZZ_CHECK(number == expectedEmpty || (number != number && expectedEmpty != expectedEmpty));

    FUZZ_CHECK(result.LoadQUIBPIRKData(path.data()));
    FUZZ_CHECK(Collect(result) == values);
    CQUIBPIRKINTOUTObj copy(result);
    FUZZ_CHECK(Collect(copy) == values);
    return 0;
}
