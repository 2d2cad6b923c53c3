// Result of a plate-fin INTOUT file: CONT, GEOX and, for the best design,
// ALTD, on one forward stream.
#include "ReadQUIBUtil.h"
#include "read/ReadPath.h"

CQUIBPIRKINTOUTObj::CQUIBPIRKINTOUTObj(const CQUIBPIRKINTOUTObj&) = default;

CQUIBPIRKINTOUTObj::CQUIBPIRKINTOUTObj(char* path)
{
    LoadQUIBPIRKData(path);
}

CQUIBPIRKINTOUTObj::~CQUIBPIRKINTOUTObj() = default;
CQUIBPIRKINTOUTObj& CQUIBPIRKINTOUTObj::operator=(const CQUIBPIRKINTOUTObj&) = default;

bool CQUIBPIRKINTOUTObj::LoadQUIBPIRKData(char* path)
{
    return readquib::ReadPirkFile(path, cont, geox, altd);
}
