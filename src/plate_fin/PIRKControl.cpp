// CONT section: error, warning and convergence counts and the best design.
#include "ReadQUIBUtil.h"
#include "catalogue/SectionLoad.h"

using namespace readquib;

// Zero in all four fields is what a caller sees until a load stores something.
CQUIBPIRKINTOUTObj_CONT::CQUIBPIRKINTOUTObj_CONT()
    : numoferrors(0), numofwarnings(0), convdesignflags(0), bestdesignnumber(0)
{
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
