// CONT section: error, warning and convergence counts and the best design.
#include "ReadQUIBUtil.h"
#include "frame/HandOut.h"
#include "intout/Conversions.h"
#include "intout/LoadBlockArray.h"

using namespace readquib;

namespace {

constexpr uint64_t kErrors = 18;
constexpr uint64_t kWarnings = 19;
constexpr uint64_t kConvergenceFlags = 20;
constexpr uint64_t kBestDesign = 21;

}  // namespace

CQUIBPIRKINTOUTObj_CONT::CQUIBPIRKINTOUTObj_CONT()
    : numoferrors(0), numofwarnings(0), convdesignflags(0), bestdesignnumber(0)
{
}
CQUIBPIRKINTOUTObj_CONT::CQUIBPIRKINTOUTObj_CONT(const CQUIBPIRKINTOUTObj_CONT&) = default;
CQUIBPIRKINTOUTObj_CONT::~CQUIBPIRKINTOUTObj_CONT() = default;
CQUIBPIRKINTOUTObj_CONT& CQUIBPIRKINTOUTObj_CONT::operator=(const CQUIBPIRKINTOUTObj_CONT&) = default;

bool CQUIBPIRKINTOUTObj_CONT::LoadQUIBPIRKData(FILE* stream)
{
    TokenArray tokens(kBestDesign + 1);
    const bool found = LoadBlockArray(stream, "CONT", tokens);
    numoferrors = ToInteger(tokens.At(kErrors));
    numofwarnings = ToInteger(tokens.At(kWarnings));
    convdesignflags = ToInteger(tokens.At(kConvergenceFlags));
    bestdesignnumber = ToInteger(tokens.At(kBestDesign));
    return found;
}

bool CQUIBPIRKINTOUTObj_CONT::Get_cont_numoferrors(int& value) { return HandOut(numoferrors, value); }
bool CQUIBPIRKINTOUTObj_CONT::Get_cont_numofwarnings(int& value) { return HandOut(numofwarnings, value); }
bool CQUIBPIRKINTOUTObj_CONT::Get_cont_convdesignflags(int& value) { return HandOut(convdesignflags, value); }
bool CQUIBPIRKINTOUTObj_CONT::Get_cont_bestdesignnumber(int& value) { return HandOut(bestdesignnumber, value); }
