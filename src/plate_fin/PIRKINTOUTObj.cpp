// Result of a plate-fin INTOUT file: CONT, GEOX and, for the best design,
// ALTD, on one forward stream.
#include "ReadQUIBUtil.h"
#include "intout/ResultFile.h"

CQUIBPIRKINTOUTObj::CQUIBPIRKINTOUTObj(const CQUIBPIRKINTOUTObj&) = default;

CQUIBPIRKINTOUTObj::CQUIBPIRKINTOUTObj(char* path)
{
    LoadQUIBPIRKData(path);
}

CQUIBPIRKINTOUTObj::~CQUIBPIRKINTOUTObj() = default;
CQUIBPIRKINTOUTObj& CQUIBPIRKINTOUTObj::operator=(const CQUIBPIRKINTOUTObj&) = default;

bool CQUIBPIRKINTOUTObj::LoadQUIBPIRKData(char* path)
{
    readquib::ResultFile file(path);
    if (!file.IsOpen()) {
        return false;
    }
    cont.LoadQUIBPIRKData(file.Stream());
    geox.LoadQUIBPIRKData(file.Stream());
    int bestDesign = 0;
    cont.Get_cont_bestdesignnumber(bestDesign);
    // Design 0 or below: altd keeps what it held.
    if (bestDesign > 0) {
        altd.LoadQUIBPIRKData(file.Stream(), bestDesign);
    }
    return true;
}
