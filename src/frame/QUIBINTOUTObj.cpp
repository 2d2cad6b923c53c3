#include "ReadQUIBUtil.h"

// Defined out of line so that every member is emitted and exported.
CQUIBINTOUTObj::CQUIBINTOUTObj() = default;
CQUIBINTOUTObj::CQUIBINTOUTObj(const CQUIBINTOUTObj&) = default;
CQUIBINTOUTObj::~CQUIBINTOUTObj() = default;
CQUIBINTOUTObj& CQUIBINTOUTObj::operator=(const CQUIBINTOUTObj&) = default;
