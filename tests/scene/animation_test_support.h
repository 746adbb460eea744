#pragma once
// The engine's animation engine for the animation tests.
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
