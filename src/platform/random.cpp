#include "platform/random.h"

#include <chrono>
#include <mutex>
#include <random>

namespace {

std::mutex RandomLock;
// mt19937 produces the same sequence on every standard library; the mapping to ranges
// below is our own, so a seed gives the same numbers everywhere.
std::mt19937 Generator(5489u);

}  // namespace

int32_t Random(int32_t n) {
  if (n <= 0) return 0;
  uint32_t bits;
  {
    std::lock_guard<std::mutex> lock(RandomLock);
    bits = Generator();
  }
  // The high bits scaled to the range: 0 .. n - 1 without a division's bias towards
  // small values beyond one part in 2^32.
  return static_cast<int32_t>((static_cast<uint64_t>(bits) * static_cast<uint32_t>(n)) >> 32);
}

float Random() {
  uint32_t bits;
  {
    std::lock_guard<std::mutex> lock(RandomLock);
    bits = Generator();
  }
  // 24 bits fill a float's mantissa exactly, so the result is below 1.
  return static_cast<float>(bits >> 8) * (1.0f / 16777216.0f);
}

void RandSeed(uint32_t seed) {
  std::lock_guard<std::mutex> lock(RandomLock);
  Generator.seed(seed);
}

void Randomize() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^
                   std::chrono::system_clock::now().time_since_epoch().count();
  RandSeed(static_cast<uint32_t>(now ^ (now >> 32)));
}
