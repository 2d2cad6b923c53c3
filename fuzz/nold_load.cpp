// A whole shell-and-tube load from arbitrary file contents: no crash, no file
// left open, every getter true with its unit, a second load and a copy give
// the same values, and the counts and two geometry values match the framing
// model (the DIAGNOSTICS section, then GEOM from where it stopped).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FramingModel.h"
#include "FuzzSupport.h"
#include "LoadChecks.h"
#include "ReadQUIBUtil.h"
#include "intout/Conversions.h"

using namespace readquib_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SilenceStdout();
    std::vector<char> path = MutablePath(WriteScratch(data, size));

    const long openFiles = OpenFileCount();
    CQUIBNOLDINTOUTObj result(path.data());
    FUZZ_CHECK_EQ(OpenFileCount(), openFiles);
    const Values values = Collect(result);

    const Delivered text = Deliver(data, size);
    const SectionRead diag = ReadSection(text, 0, "DIAGNOSTICS");
    const SectionRead geom = ReadSection(text, diag.next, "GEOM");
    auto token = [](const SectionRead& read, std::size_t position) {
        return position < read.tokens.size() ? read.tokens[position] : std::string();
    };
    int value = 0;
    result.diag.Get_diag_numofwarnings(value);
    FUZZ_CHECK_EQ(value, readquib::ToInteger(token(diag, 1)));
    result.diag.Get_diag_numoffatalerrors(value);
    FUZZ_CHECK_EQ(value, readquib::ToInteger(token(diag, 2)));
    result.geox.Get_geox_numdatapts(value);
    FUZZ_CHECK_EQ(value, readquib::ToInteger(token(geom, 0)));
    result.geox.Get_geox_Bundle_numtubes(value);
    FUZZ_CHECK_EQ(value, readquib::ToTruncatedInteger(token(geom, 55)));

    CQUIBNOLDINTOUTObj again(path.data());
    FUZZ_CHECK_EQ(Collect(again), values);
    CQUIBNOLDINTOUTObj copy(result);
    FUZZ_CHECK_EQ(Collect(copy), values);
    return 0;
}
