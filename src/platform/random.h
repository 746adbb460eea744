#pragma once
// The one pseudo-random source of the program. Everything that draws random numbers
// (particles, glints, sweeteners, screen shakes, the start states of records) draws them
// here and nowhere else, so that one seed repeats a whole run: tests seed it with
// RandSeed, start-up seeds it from the clock with Randomize.
//
// The generator is guarded by a lock, so the loading thread may draw as well; the order
// of draws across threads is then whatever the threads make it.
#include <cstdint>

// A uniformly distributed integer 0 .. n - 1; 0 when n is 0 or negative.
int32_t Random(int32_t n);
// A uniformly distributed float in [0, 1).
float Random();
// Restarts the sequence from the seed: the same seed gives the same draws.
void RandSeed(uint32_t seed);
// Seeds from the clock (start-up does this once).
void Randomize();
