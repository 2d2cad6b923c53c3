// GEOM section: type codes, counts, shell and tube dimensions.
#include "ReadQUIBUtil.h"
#include "catalogue/SectionLoad.h"

using namespace readquib;

// Zeroes the fields on construction and fills them through LoadSection with a storing callback.
// The zero type codes lie below code 1, so before a load the letter getters give the letter of
// code 1 and false.
CQUIBNOLDINTOUTObj_GEOX::CQUIBNOLDINTOUTObj_GEOX()
    : numdatapts(0), Shell_type_frontendhead(0), Shell_type_shell(0), Shell_type_rearendhead(0),
      Shell_numExch_series(0), Shell_numExch_parallel(0), Shell_dia(0.0), Shell_LargeKShelldia(0.0),
      Tube_outsidedia_lowfinrootdia(0.0), Tube_wallthick(0.0), Tube_pitch(0.0), Tube_outsidedia(0.0),
      Tube_length(0.0), Tube_lengtheffect(0.0), Bundle_numtubepasses(0), Bundle_numtubes(0)
{
}
CQUIBNOLDINTOUTObj_GEOX::CQUIBNOLDINTOUTObj_GEOX(const CQUIBNOLDINTOUTObj_GEOX&) = default;
CQUIBNOLDINTOUTObj_GEOX::~CQUIBNOLDINTOUTObj_GEOX() = default;
CQUIBNOLDINTOUTObj_GEOX& CQUIBNOLDINTOUTObj_GEOX::operator=(const CQUIBNOLDINTOUTObj_GEOX&) = default;

bool CQUIBNOLDINTOUTObj_GEOX::LoadQUIBNOLDData(FILE* stream)
{
    // `self` is generic: the DIAGNOSTICS load includes this same text for another class.
    return LoadSection(stream, *this, [](auto& self, const TokenArray& tokens) {
#include "catalogue/StoreFields.inc"
    });
}

