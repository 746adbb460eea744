#pragma once
// The engine's animation engine for the animation tests, and a stepper for tables of moves.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/vectors.h"
#include "scene/animation/animation_engine.h"

class AnimationEngineScope {
 public:
  AnimationEngineScope() {
    saved_ = ActiveAnimationEngine;
    ActiveAnimationEngine = &animations_;
  }
  ~AnimationEngineScope() { ActiveAnimationEngine = saved_; }
  TAnimationEngine& animations() { return animations_; }

 private:
  TAnimationEngine animations_;
  TAnimationEngine* saved_;
};

// One engine step of a motion table: the frame time, the driven value after it, and
// whether the animation still runs.
struct MotionStep {
  float dt;
  TVec3 value;
  bool running;
};

// Starts the animation and checks every step of the table.
inline void ExpectMotion(TAnimationEngine& engine, TBaseAnimation& animation, const std::function<TVec3()>& value,
                         const std::vector<MotionStep>& steps, float tolerance) {
  animation.StartAnimation();
  int step = 0;
  for (const MotionStep& s : steps) {
    SCOPED_TRACE(++step);
    engine.Update(s.dt);
    const TVec3 v = value();
    EXPECT_NEAR(v.m_X, s.value.m_X, tolerance);
    EXPECT_NEAR(v.m_Y, s.value.m_Y, tolerance);
    EXPECT_NEAR(v.m_Z, s.value.m_Z, tolerance);
    EXPECT_EQ(animation.IsRunning(), s.running);
  }
}
