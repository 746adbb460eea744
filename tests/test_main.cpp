#include <cstdio>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Line by line even into CTest's pipe: a test that CTest stops at its time-out still
  // shows the failures it had printed by then.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
