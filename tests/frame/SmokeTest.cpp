/*
 * Calls the stub function once, which proves that the library links and runs.
 */
#include <gtest/gtest.h>
#include "ReadQUIBUtil.h"
TEST(Smoke, Builds) { EXPECT_EQ(fnReadQUIBUtil(nullptr), 42); }
