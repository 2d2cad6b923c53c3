// DIAGNOSTICS section: the warning and fatal-error counts.
#include "ReadQUIBUtil.h"
#include "catalogue/SectionLoad.h"

using namespace readquib;

CQUIBNOLDINTOUTObj_DIAG::CQUIBNOLDINTOUTObj_DIAG()
{
    // Every field the catalogue names starts at 0.
    [](auto& self) {
#include "catalogue/ZeroFields.inc"
    }(*this);
}
CQUIBNOLDINTOUTObj_DIAG::CQUIBNOLDINTOUTObj_DIAG(const CQUIBNOLDINTOUTObj_DIAG&) = default;
CQUIBNOLDINTOUTObj_DIAG::~CQUIBNOLDINTOUTObj_DIAG() = default;
CQUIBNOLDINTOUTObj_DIAG& CQUIBNOLDINTOUTObj_DIAG::operator=(const CQUIBNOLDINTOUTObj_DIAG&) = default;

bool CQUIBNOLDINTOUTObj_DIAG::LoadQUIBNOLDData(FILE* stream)
{
    return LoadSection(stream, *this, [](auto& self, const TokenArray& tokens) {
#include "catalogue/StoreFields.inc"
    });
}
