// GEOX section: widths, depth, exchanger lengths and maxima, and the overall
// length and volume computed from them.
#include "ReadQUIBUtil.h"
#include "frame/HandOut.h"
#include "intout/Conversions.h"
#include "intout/LoadBlockArray.h"

using namespace readquib;

namespace {

// Token positions: 6 x data line + column.
constexpr uint64_t kNumDataPoints = 0;
constexpr uint64_t kSurfaceArea = 4;
constexpr uint64_t kInParallel = 12;
constexpr uint64_t kWidth = 13;
constexpr uint64_t kEffectiveWidth = 14;
constexpr uint64_t kDepth = 15;
constexpr uint64_t kInSeries = 20;
// Three lengths per exchanger: effective, first further, second further.
constexpr uint64_t kExchangerLengths = 21;
constexpr uint64_t kMaxLength = 30;
constexpr uint64_t kMaxWidth = 31;
constexpr uint64_t kMaxDepth = 32;

}  // namespace

CQUIBPIRKINTOUTObj_GEOX::CQUIBPIRKINTOUTObj_GEOX()
    : numdatapts(0), tot_ht_trs_SA(0.0), numExchinParallel(0), ExchWidth(0.0), EffectWidth(0.0),
      ExchDepth(0.0), numExchinSeries(0), Exch1EffectLength(0.0), Exch1ExtraLength1(0.0),
      Exch1ExtraLength2(0.0), Exch2EffectLength(0.0), Exch2ExtraLength1(0.0), Exch2ExtraLength2(0.0),
      Exch3EffectLength(0.0), Exch3ExtraLength1(0.0), Exch3ExtraLength2(0.0), maxLen(0.0),
      maxWidth(0.0), maxDepth(0.0), ExchLength(0.0), ExchVolume(0.0)
{
}
CQUIBPIRKINTOUTObj_GEOX::CQUIBPIRKINTOUTObj_GEOX(const CQUIBPIRKINTOUTObj_GEOX&) = default;
CQUIBPIRKINTOUTObj_GEOX::~CQUIBPIRKINTOUTObj_GEOX() = default;
CQUIBPIRKINTOUTObj_GEOX& CQUIBPIRKINTOUTObj_GEOX::operator=(const CQUIBPIRKINTOUTObj_GEOX&) = default;

bool CQUIBPIRKINTOUTObj_GEOX::LoadQUIBPIRKData(FILE* stream)
{
    TokenArray tokens(kMaxDepth + 1);
    const bool found = LoadBlockArray(stream, "GEOX", tokens);
    numdatapts = ToInteger(tokens.At(kNumDataPoints));
    tot_ht_trs_SA = ToFloating(tokens.At(kSurfaceArea));
    numExchinParallel = ToInteger(tokens.At(kInParallel));
    ExchWidth = ToFloating(tokens.At(kWidth));
    EffectWidth = ToFloating(tokens.At(kEffectiveWidth));
    ExchDepth = ToFloating(tokens.At(kDepth));
    numExchinSeries = ToInteger(tokens.At(kInSeries));
    Exch1EffectLength = ToFloating(tokens.At(kExchangerLengths + 0));
    Exch1ExtraLength1 = ToFloating(tokens.At(kExchangerLengths + 1));
    Exch1ExtraLength2 = ToFloating(tokens.At(kExchangerLengths + 2));
    Exch2EffectLength = ToFloating(tokens.At(kExchangerLengths + 3));
    Exch2ExtraLength1 = ToFloating(tokens.At(kExchangerLengths + 4));
    Exch2ExtraLength2 = ToFloating(tokens.At(kExchangerLengths + 5));
    Exch3EffectLength = ToFloating(tokens.At(kExchangerLengths + 6));
    Exch3ExtraLength1 = ToFloating(tokens.At(kExchangerLengths + 7));
    Exch3ExtraLength2 = ToFloating(tokens.At(kExchangerLengths + 8));
    maxLen = ToFloating(tokens.At(kMaxLength));
    maxWidth = ToFloating(tokens.At(kMaxWidth));
    maxDepth = ToFloating(tokens.At(kMaxDepth));
    CalculateExchLenVolume();
    return found;
}

// The order of the additions and products decides the last bits: each
// exchanger's lengths are summed before they join the total.
bool CQUIBPIRKINTOUTObj_GEOX::CalculateExchLenVolume()
{
    ExchLength = (Exch1EffectLength + Exch1ExtraLength1) + Exch1ExtraLength2;
    if (numExchinSeries > 1) {
        const double exchanger2 = (Exch2EffectLength + Exch2ExtraLength1) + Exch2ExtraLength2;
        ExchLength += exchanger2;
    }
    if (numExchinSeries > 2) {
        const double exchanger3 = (Exch3EffectLength + Exch3ExtraLength1) + Exch3ExtraLength2;
        ExchLength += exchanger3;
    }
    ExchVolume = ((static_cast<double>(numExchinParallel) * ExchLength) * ExchWidth) * ExchDepth;
    return true;
}

bool CQUIBPIRKINTOUTObj_GEOX::Get_geox_numdatapts(int& value) { return HandOut(numdatapts, value); }
bool CQUIBPIRKINTOUTObj_GEOX::Get_geox_tot_ht_trs_SA(double& value, char* unit) { return HandOut(tot_ht_trs_SA, value, unit, "M2"); }
bool CQUIBPIRKINTOUTObj_GEOX::Get_geox_numExchinParallel(int& value) { return HandOut(numExchinParallel, value); }
bool CQUIBPIRKINTOUTObj_GEOX::Get_geox_ExchWidth(double& value, char* unit) { return HandOut(ExchWidth, value, unit, "M"); }
bool CQUIBPIRKINTOUTObj_GEOX::Get_geox_EffectWidth(double& value, char* unit) { return HandOut(EffectWidth, value, unit, "M"); }
bool CQUIBPIRKINTOUTObj_GEOX::Get_geox_ExchDepth(double& value, char* unit) { return HandOut(ExchDepth, value, unit, "M"); }
bool CQUIBPIRKINTOUTObj_GEOX::Get_geox_Exch1EffectLength(double& value, char* unit) { return HandOut(Exch1EffectLength, value, unit, "M"); }
bool CQUIBPIRKINTOUTObj_GEOX::Get_geox_maxLen(double& value, char* unit) { return HandOut(maxLen, value, unit, "M"); }
bool CQUIBPIRKINTOUTObj_GEOX::Get_geox_maxWidth(double& value, char* unit) { return HandOut(maxWidth, value, unit, "M"); }
bool CQUIBPIRKINTOUTObj_GEOX::Get_geox_maxDepth(double& value, char* unit) { return HandOut(maxDepth, value, unit, "M"); }
bool CQUIBPIRKINTOUTObj_GEOX::Get_geox_ExchLength(double& value, char* unit) { return HandOut(ExchLength, value, unit, "M"); }
bool CQUIBPIRKINTOUTObj_GEOX::Get_geox_ExchVolume(double& value, char* unit) { return HandOut(ExchVolume, value, unit, "M3"); }
