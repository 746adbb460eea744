#pragma once
// Small scalar helpers used across the game.
#include <cstdint>

// min when value < min, else max when value > max, else value.
float Clamp(float value, float min, float max);
int32_t Clamp(int32_t value, int32_t min, int32_t max);
// a + (b - a) * t
float GetLerp(float a, float b, float t);
// True when |a - b| < epsilon (strictly), so epsilon 0 is never equal.
bool Equals(float a, float b, float epsilon);
// True when low < value < high (both strict).
bool Within(float value, float low, float high);
