/*
 * Builds the table by running product, so entry 0 comes first.
 */
#include "platform/factorials.h"

double FactorialArray[FactorialCount];

void InitFactorialArray() {
  FactorialArray[0] = 1.0;
  for (int i = 1; i < FactorialCount; ++i) FactorialArray[i] = i * FactorialArray[i - 1];
}
