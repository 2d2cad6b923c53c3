// Result of a shell-and-tube INTOUT file: DIAGNOSTICS, then GEOM, on one
// forward stream.
#include "ReadQUIBUtil.h"
#include "read/ReadPath.h"

CQUIBNOLDINTOUTObj::CQUIBNOLDINTOUTObj(const CQUIBNOLDINTOUTObj&) = default;

CQUIBNOLDINTOUTObj::CQUIBNOLDINTOUTObj(char* path)
{
    LoadQUIBNOLDData(path);
}

CQUIBNOLDINTOUTObj::~CQUIBNOLDINTOUTObj() = default;
CQUIBNOLDINTOUTObj& CQUIBNOLDINTOUTObj::operator=(const CQUIBNOLDINTOUTObj&) = default;

bool CQUIBNOLDINTOUTObj::LoadQUIBNOLDData(char* path)
{
    return readquib::ReadNoldFile(path, diag, geox);
}
