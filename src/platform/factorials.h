#pragma once
// The shared table of factorials that curve evaluation reads (binomial coefficients of
// Bezier curves). Filled once at start-up, before any curve is evaluated.

// Entry i holds i!, for i = 0..69.
constexpr int FactorialCount = 70;
extern double FactorialArray[FactorialCount];

// Fills the table: entry 0 = 1, entry i = i * entry i - 1.
void InitFactorialArray();
