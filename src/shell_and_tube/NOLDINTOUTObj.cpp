// Result of a shell-and-tube INTOUT file: DIAGNOSTICS, then GEOM, on one
// forward stream.
#include "ReadQUIBUtil.h"
#include "intout/ResultFile.h"

CQUIBNOLDINTOUTObj::CQUIBNOLDINTOUTObj(const CQUIBNOLDINTOUTObj&) = default;

CQUIBNOLDINTOUTObj::CQUIBNOLDINTOUTObj(char* path)
{
    LoadQUIBNOLDData(path);
}

CQUIBNOLDINTOUTObj::~CQUIBNOLDINTOUTObj() = default;
CQUIBNOLDINTOUTObj& CQUIBNOLDINTOUTObj::operator=(const CQUIBNOLDINTOUTObj&) = default;

bool CQUIBNOLDINTOUTObj::LoadQUIBNOLDData(char* path)
{
    readquib::ResultFile file(path);
    if (!file.IsOpen()) {
        return false;
    }
    diag.LoadQUIBNOLDData(file.Stream());
    geox.LoadQUIBNOLDData(file.Stream());
    return true;
}
