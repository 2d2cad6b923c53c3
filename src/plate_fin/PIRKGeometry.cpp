// GEOX section: widths, depth, exchanger lengths and maxima, and the overall
// length and volume computed from them.
#include "ReadQUIBUtil.h"
#include "catalogue/SectionLoad.h"

using namespace readquib;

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
    const bool found = LoadSection(stream, *this, [](auto& self, const TokenArray& tokens) {
#include "catalogue/StoreFields.inc"
    });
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

