// GEOM section: type codes, counts, shell and tube dimensions.
#include "ReadQUIBUtil.h"
#include "catalogue/SectionLoad.h"

using namespace readquib;

CQUIBNOLDINTOUTObj_GEOX::CQUIBNOLDINTOUTObj_GEOX()
{
    // Every field the catalogue names starts at 0.
    [](auto& self) {
#include "catalogue/ZeroFields.inc"
    }(*this);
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

