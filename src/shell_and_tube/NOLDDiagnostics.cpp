// DIAGNOSTICS section: the warning and fatal-error counts.
#include "ReadQUIBUtil.h"
#include "frame/HandOut.h"
#include "intout/Conversions.h"
#include "intout/LoadBlockArray.h"

using namespace readquib;

namespace {

constexpr uint64_t kWarnings = 1;
constexpr uint64_t kFatalErrors = 2;

}  // namespace

CQUIBNOLDINTOUTObj_DIAG::CQUIBNOLDINTOUTObj_DIAG() : numofwarnings(0), numoffatalerrors(0) {}
CQUIBNOLDINTOUTObj_DIAG::CQUIBNOLDINTOUTObj_DIAG(const CQUIBNOLDINTOUTObj_DIAG&) = default;
CQUIBNOLDINTOUTObj_DIAG::~CQUIBNOLDINTOUTObj_DIAG() = default;
CQUIBNOLDINTOUTObj_DIAG& CQUIBNOLDINTOUTObj_DIAG::operator=(const CQUIBNOLDINTOUTObj_DIAG&) = default;

bool CQUIBNOLDINTOUTObj_DIAG::LoadQUIBNOLDData(FILE* stream)
{
    TokenArray tokens(kFatalErrors + 1);
    const bool found = LoadBlockArray(stream, "DIAGNOSTICS", tokens);
    numofwarnings = ToInteger(tokens.At(kWarnings));
    numoffatalerrors = ToInteger(tokens.At(kFatalErrors));
    return found;
}

bool CQUIBNOLDINTOUTObj_DIAG::Get_diag_numofwarnings(int& value) { return HandOut(numofwarnings, value); }
bool CQUIBNOLDINTOUTObj_DIAG::Get_diag_numoffatalerrors(int& value) { return HandOut(numoffatalerrors, value); }
