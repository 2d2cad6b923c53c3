// CONT section: error, warning and convergence counts and the best design.
#include "ReadQUIBUtil.h"
#include "catalogue/SectionLoad.h"

using namespace readquib;

CQUIBPIRKINTOUTObj_CONT::CQUIBPIRKINTOUTObj_CONT()
{
    // Every field the catalogue names starts at 0.
    [](auto& self) {
#include "catalogue/ZeroFields.inc"
    }(*this);
}
CQUIBPIRKINTOUTObj_CONT::CQUIBPIRKINTOUTObj_CONT(const CQUIBPIRKINTOUTObj_CONT&) = default;
CQUIBPIRKINTOUTObj_CONT::~CQUIBPIRKINTOUTObj_CONT() = default;
CQUIBPIRKINTOUTObj_CONT& CQUIBPIRKINTOUTObj_CONT::operator=(const CQUIBPIRKINTOUTObj_CONT&) = default;

bool CQUIBPIRKINTOUTObj_CONT::LoadQUIBPIRKData(FILE* stream)
{
    // The included text is the lambda's whole body; with nothing captured, it can reach the object
    // only through self.
    return LoadSection(stream, *this, [](auto& self, const TokenArray& tokens) {
#include "catalogue/StoreFields.inc"
    });
}
