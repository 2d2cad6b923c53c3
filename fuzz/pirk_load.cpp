// A whole plate-fin load from arbitrary file contents: no crash, no file left
// open, every getter true with its unit, a reload and a copy give the same
// values, and the control values, two geometry values and the design search
// match the framing model (CONT, then GEOX from where it stopped, then ALTD
// sections until the best design's).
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

namespace {

constexpr int kMostModelledSearches = 100000;

std::string Token(const SectionRead& read, std::size_t position)
{
    return position < read.tokens.size() ? read.tokens[position] : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SilenceStdout();
    std::vector<char> path = MutablePath(WriteScratch(data, size));

    const long openFiles = OpenFileCount();
    CQUIBPIRKINTOUTObj result(path.data());
    FUZZ_CHECK_EQ(OpenFileCount(), openFiles);
    const Values values = Collect(result);

    const Delivered text = Deliver(data, size);
    const SectionRead cont = ReadSection(text, 0, "CONT");
    const SectionRead geox = ReadSection(text, cont.next, "GEOX");
    int value = 0;
    double number = 0.0;
    char unit[4] = {};
    result.cont.Get_cont_numoferrors(value);
    FUZZ_CHECK_EQ(value, readquib::ToInteger(Token(cont, 18)));
    result.cont.Get_cont_numofwarnings(value);
    FUZZ_CHECK_EQ(value, readquib::ToInteger(Token(cont, 19)));
    result.cont.Get_cont_convdesignflags(value);
    FUZZ_CHECK_EQ(value, readquib::ToInteger(Token(cont, 20)));
    const int best = readquib::ToInteger(Token(cont, 21));
    result.cont.Get_cont_bestdesignnumber(value);
    FUZZ_CHECK_EQ(value, best);
    result.geox.Get_geox_numdatapts(value);
    FUZZ_CHECK_EQ(value, readquib::ToInteger(Token(geox, 0)));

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
    FUZZ_CHECK_EQ(value, designnum);
    result.altd.Get_altd_ExchWt_empty(number, unit);
    FUZZ_CHECK_EQ(number, readquib::ToFloating(empty));

    FUZZ_CHECK(result.LoadQUIBPIRKData(path.data()));
    FUZZ_CHECK_EQ(Collect(result), values);
    CQUIBPIRKINTOUTObj copy(result);
    FUZZ_CHECK_EQ(Collect(copy), values);
    return 0;
}
