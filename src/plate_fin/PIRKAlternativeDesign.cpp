// ALTD sections: the search for the section of one design and its weights.
#include "ReadQUIBUtil.h"
#include "frame/HandOut.h"
#include "intout/Conversions.h"
#include "intout/LoadBlockArray.h"

using namespace readquib;

namespace {

constexpr uint64_t kDesignNumber = 1;
constexpr uint64_t kWeightEmpty = 18;
constexpr uint64_t kWeightFullOfWater = 19;
constexpr uint64_t kWeightInOperation = 20;

}  // namespace

CQUIBPIRKINTOUTObj_ALTD::CQUIBPIRKINTOUTObj_ALTD()
    : designnum(0), ExchWt_empty(0.0), ExchWt_fullwater(0.0), ExchWt_oper(0.0)
{
}
CQUIBPIRKINTOUTObj_ALTD::CQUIBPIRKINTOUTObj_ALTD(const CQUIBPIRKINTOUTObj_ALTD&) = default;
CQUIBPIRKINTOUTObj_ALTD::~CQUIBPIRKINTOUTObj_ALTD() = default;
CQUIBPIRKINTOUTObj_ALTD& CQUIBPIRKINTOUTObj_ALTD::operator=(const CQUIBPIRKINTOUTObj_ALTD&) = default;

// Every section read overwrites all four fields, so after a failed search
// they hold the last section read.
bool CQUIBPIRKINTOUTObj_ALTD::LoadQUIBPIRKData(FILE* stream, int designnumber)
{
    TokenArray tokens(kWeightInOperation + 1);
    for (;;) {
        tokens.Clear();
        if (!LoadBlockArray(stream, "ALTD", tokens)) {
            return false;
        }
        designnum = ToInteger(tokens.At(kDesignNumber));
        ExchWt_empty = ToFloating(tokens.At(kWeightEmpty));
        ExchWt_fullwater = ToFloating(tokens.At(kWeightFullOfWater));
        ExchWt_oper = ToFloating(tokens.At(kWeightInOperation));
        if (designnum == designnumber) {
            return true;
        }
    }
}

bool CQUIBPIRKINTOUTObj_ALTD::Get_altd_designnum(int& value) { return HandOut(designnum, value); }
bool CQUIBPIRKINTOUTObj_ALTD::Get_altd_ExchWt_empty(double& value, char* unit) { return HandOut(ExchWt_empty, value, unit, "kg"); }
bool CQUIBPIRKINTOUTObj_ALTD::Get_altd_ExchWt_fullwater(double& value, char* unit) { return HandOut(ExchWt_fullwater, value, unit, "kg"); }
bool CQUIBPIRKINTOUTObj_ALTD::Get_altd_ExchWt_oper(double& value, char* unit) { return HandOut(ExchWt_oper, value, unit, "kg"); }
