/*
 * Defines a zero global, a function returning a constant, and defaulted members, emitted here
 * because they're out of line.
 */
#include "ReadQUIBUtil.h"

int nReadQUIBUtil = 0;

int fnReadQUIBUtil(char*)
{
    return 42;
}

CReadQUIBUtil::CReadQUIBUtil() = default;
CReadQUIBUtil& CReadQUIBUtil::operator=(const CReadQUIBUtil&) = default;
CReadQUIBUtil& CReadQUIBUtil::operator=(CReadQUIBUtil&&) = default;
