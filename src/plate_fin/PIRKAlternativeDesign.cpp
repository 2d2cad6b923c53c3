// ALTD sections: the search for the section of one design and its weights.
#include "ReadQUIBUtil.h"
#include "catalogue/SectionLoad.h"

using namespace readquib;

CQUIBPIRKINTOUTObj_ALTD::CQUIBPIRKINTOUTObj_ALTD()
{
    // Every field the catalogue names starts at 0.
    [](auto& self) {
#include "catalogue/ZeroFields.inc"
    }(*this);
}
CQUIBPIRKINTOUTObj_ALTD::CQUIBPIRKINTOUTObj_ALTD(const CQUIBPIRKINTOUTObj_ALTD&) = default;
CQUIBPIRKINTOUTObj_ALTD::~CQUIBPIRKINTOUTObj_ALTD() = default;
CQUIBPIRKINTOUTObj_ALTD& CQUIBPIRKINTOUTObj_ALTD::operator=(const CQUIBPIRKINTOUTObj_ALTD&) = default;

// Every section read overwrites all four fields, so after a failed search
// they hold the last section read.
bool CQUIBPIRKINTOUTObj_ALTD::LoadQUIBPIRKData(FILE* stream, int designnumber)
{
    return SearchDesign(stream, *this, designnumber, [](auto& self, const TokenArray& tokens) {
#include "catalogue/StoreFields.inc"
    });
}
