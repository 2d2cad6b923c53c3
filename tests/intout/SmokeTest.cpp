/*
 * Checks that ToInteger passes over leading blanks: "  12" gives 12.
 */
#include <gtest/gtest.h>
#include "intout/Conversions.h"
TEST(SmokeI, Builds) { EXPECT_EQ(readquib::ToInteger("  12"), 12); }
