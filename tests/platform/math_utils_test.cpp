/*
 * Checks the scalar helpers against fixed values, above all at their edges: GetLerp runs on past
 * its end point, and Within and Equals count a value exactly on the limit as outside.
 */
#include "platform/math_utils.h"

#include <gtest/gtest.h>

namespace {

TEST(MathUtilsTest, Table) {
  EXPECT_FLOAT_EQ(Clamp(15.0f, 0.0f, 10.0f), 10);
  EXPECT_FLOAT_EQ(Clamp(-1.0f, 0.0f, 10.0f), 0);
  EXPECT_FLOAT_EQ(Clamp(5.0f, 0.0f, 10.0f), 5);
  EXPECT_EQ(Clamp(15, 0, 10), 10);
  EXPECT_EQ(Clamp(-15, 0, 10), 0);
  EXPECT_FLOAT_EQ(GetLerp(2, 6, 0.25f), 3);
  EXPECT_FLOAT_EQ(GetLerp(2, 6, 1.5f), 8);
  EXPECT_FALSE(Within(5, 5, 10));
  EXPECT_FALSE(Within(10, 5, 10));
  EXPECT_TRUE(Within(7, 5, 10));
  EXPECT_FALSE(Equals(1.0f, 1.0f, 0.0f));
  EXPECT_TRUE(Equals(1.0f, 1.05f, 0.1f));
  EXPECT_FALSE(Equals(1.0f, 1.5f, 0.5f));
}

}  // namespace
