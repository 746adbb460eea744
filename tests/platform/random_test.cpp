// The program's one random source: seeding repeats a sequence exactly, ranges hold.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Reseeds first, so the result depends on the arguments alone and not on earlier draws.
std::vector<int32_t> Draws(uint32_t seed, int32_t n, int count) {
  RandSeed(seed);
  std::vector<int32_t> draws;
  for (int i = 0; i < count; ++i) draws.push_back(Random(n));
  return draws;
}

TEST(RandomSource, ASeedRepeatsTheMixedSequenceExactly) {
  // Integer and float draws alternate, so the two forms must share one state that the seed resets
  // completely.
  auto mixed = [] {
    std::vector<double> values;
    for (int i = 0; i < 50; ++i) {
      values.push_back(Random(1000));
      values.push_back(Random());
    }
    return values;
  };
  RandSeed(42);
  const std::vector<double> first = mixed();
  Randomize();
  // Moves the source to some other state, which the second RandSeed has to discard.
  Random(7);
  RandSeed(42);
  EXPECT_EQ(mixed(), first);
  EXPECT_NE(Draws(42, 1 << 30, 20), Draws(43, 1 << 30, 20));
}

TEST(RandomSource, IntegersStayBelowTheBoundAndCoverIt) {
  // (bound, draws): every value 0 .. n - 1 shows up, none outside.
  for (int32_t n : {1, 2, 3, 10, 4000}) {
    std::set<int32_t> seen;
    // With 40 draws per value a gap is very unlikely, and the fixed seed makes the outcome the
    // same on each run.
    for (int32_t v : Draws(7, n, n * 40)) {
      ASSERT_GE(v, 0) << n;
      ASSERT_LT(v, n) << n;
      seen.insert(v);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(n)) << n;
  }
  RandSeed(7);
  for (int i = 0; i < 100; ++i) {
    ASSERT_GE(Random(0x7FFFFFFF), 0);
  }
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
}

TEST(RandomSource, FloatsLieInZeroToOneAndSpreadOverIt) {
  RandSeed(99);
  int low = 0, high = 0;
  for (int i = 0; i < 10000; ++i) {
    const float v = Random();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    if (v < 0.1f) ++low;
    if (v >= 0.9f) ++high;
  }
  // An even spread puts about 1000 of the 10000 draws in each outer tenth; 800 leaves room for
  // chance.
  EXPECT_GT(low, 800);
  EXPECT_GT(high, 800);
}

}  // namespace
