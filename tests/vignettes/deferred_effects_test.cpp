#include "core/deferred_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(DeferredEffects, RunOnceInOrderAndWhatAnEffectAddsWaitsForTheNextRun) {
  TDeferredEffects effects;
  std::vector<std::string> ran;
  EXPECT_FALSE(effects.Pending());
  // Added on another thread, as a constructor on the loading thread does.
  std::thread loader([&] {
    effects.Add([&] { ran.push_back("finale"); });
    effects.Add([&] {
      ran.push_back("win");
      effects.Add([&] { ran.push_back("later"); });
    });
  });
  loader.join();
  EXPECT_TRUE(effects.Pending());
  effects.Run();
  EXPECT_EQ(ran, (std::vector<std::string>{"finale", "win"}));
  EXPECT_TRUE(effects.Pending());
  effects.Run();
  effects.Run();  // nothing left: nothing runs twice
  EXPECT_EQ(ran, (std::vector<std::string>{"finale", "win", "later"}));
  EXPECT_FALSE(effects.Pending());
}

}  // namespace
