// GEOX section: widths, depth, exchanger lengths and maxima, and the overall
// length and volume computed from them.
#include "ReadQUIBUtil.h"
#include "catalogue/SectionLoad.h"

using namespace readquib;

CQUIBPIRKINTOUTObj_GEOX::CQUIBPIRKINTOUTObj_GEOX()
{
    // Every field the catalogue names starts at 0.
    [](auto& self) {
#include "catalogue/ZeroFields.inc"
    }(*this);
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

