// A whole shell-and-tube load from arbitrary file contents: no crash, every
// getter true with its unit, a second load and a copy give the same values,
// and the counts and two geometry values match the framing model (the
// DIAGNOSTICS section, then GEOM from where it stopped).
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

Values Collect(CQUIBNOLDINTOUTObj& result)
{
    Values values;
    int i = 0;
    double d = 0.0;
    char unit[8] = {};
    CQUIBNOLDINTOUTObj_DIAG& diag = result.diag;
    CQUIBNOLDINTOUTObj_GEOX& geox = result.geox;
    values.Add(diag.Get_diag_numofwarnings(i), i);
    values.Add(diag.Get_diag_numoffatalerrors(i), i);
    values.Add(geox.Get_geox_numdatapts(i), i);
    values.Add(geox.Get_geox_Shell_type_frontendhead(i), i);
    values.Add(geox.Get_geox_Shell_type_shell(i), i);
    values.Add(geox.Get_geox_Shell_type_rearendhead(i), i);
    values.Add(geox.Get_geox_Shell_numExch_series(i), i);
    values.Add(geox.Get_geox_Shell_numExch_parallel(i), i);
    values.Add(geox.Get_geox_Shell_dia(d, unit), d, unit, "M");
    values.Add(geox.Get_geox_Shell_LargeKShelldia(d, unit), d, unit, "M");
    values.Add(geox.Get_geox_Tube_outsidedia_lowfinrootdia(d, unit), d, unit, "M");
    values.Add(geox.Get_geox_Tube_wallthick(d, unit), d, unit, "M");
    values.Add(geox.Get_geox_Tube_pitch(d, unit), d, unit, "M");
    values.Add(geox.Get_geox_Tube_outsidedia(d, unit), d, unit, "M");
    values.Add(geox.Get_geox_Tube_length(d, unit), d, unit, "M");
    values.Add(geox.Get_geox_Tube_lengtheffect(d, unit), d, unit, "M");
    values.Add(geox.Get_geox_Bundle_numtubepasses(i), i);
    values.Add(geox.Get_geox_Bundle_numtubes(i), i);
    char letter[2] = {'?', '?'};
    values.AddText(geox.Get_geox_Shell_type_frontendhead(letter), letter);
    FUZZ_CHECK(letter[1] == '\0');
    values.AddText(geox.Get_geox_Shell_type_shell(letter), letter);
    FUZZ_CHECK(letter[1] == '\0');
    values.AddText(geox.Get_geox_Shell_type_rearendhead(letter), letter);
    FUZZ_CHECK(letter[1] == '\0');
    char designation[4] = {'?', '?', '?', '?'};
    values.AddText(geox.Get_geox_Shell_type_TEMA(designation), designation);
    FUZZ_CHECK(designation[3] == '\0');
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SilenceStdout();
    std::vector<char> path = MutablePath(WriteScratch(data, size));

    CQUIBNOLDINTOUTObj result(path.data());
    const Values values = Collect(result);

    const Delivered text = Deliver(data, size);
    const SectionRead diag = ReadSection(text, 0, "DIAGNOSTICS");
    const SectionRead geom = ReadSection(text, diag.next, "GEOM");
    auto token = [](const SectionRead& read, std::size_t position) {
        return position < read.tokens.size() ? read.tokens[position] : std::string();
    };
    int value = 0;
    result.diag.Get_diag_numofwarnings(value);
    FUZZ_CHECK(value == readquib::ToInteger(token(diag, 1)));
    result.diag.Get_diag_numoffatalerrors(value);
    FUZZ_CHECK(value == readquib::ToInteger(token(diag, 2)));
    result.geox.Get_geox_numdatapts(value);
    FUZZ_CHECK(value == readquib::ToInteger(token(geom, 0)));
    result.geox.Get_geox_Bundle_numtubes(value);
    FUZZ_CHECK(value == readquib::ToTruncatedInteger(token(geom, 55)));

    CQUIBNOLDINTOUTObj again(path.data());
    FUZZ_CHECK(Collect(again) == values);
    CQUIBNOLDINTOUTObj copy(result);
    FUZZ_CHECK(Collect(copy) == values);
    return 0;
}
