/*
 * Small scalar helpers with no shared state, written as plain comparisons and one interpolation.
 */
#include "platform/math_utils.h"

#include <cmath>

float Clamp(float value, float min, float max) {
  // The lower bound is tested first, so Clamp(5, 8, 2) gives 8 although min exceeds max.
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

int32_t Clamp(int32_t value, int32_t min, int32_t max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

float GetLerp(float a, float b, float t) {
  // The difference is formed in double, so b - a cannot overflow float.
  return static_cast<float>(a + (static_cast<double>(b) - a) * t);
}

bool Equals(float a, float b, float epsilon) {
  return std::fabs(static_cast<double>(a) - b) < epsilon;
}

bool Within(float value, float low, float high) { return low < value && value < high; }
