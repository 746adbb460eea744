#pragma once
// A game engine object with an animation engine for the animation tests.
#include "core/game_engine.h"
#include "scene/animation/animation_engine.h"

class AnimationEngineScope {
 public:
  AnimationEngineScope() {
    saved_ = GameEngine;
    GameEngine = &engine_;
    engine_.m_AnimationEngine = &animations_;
  }
  ~AnimationEngineScope() { GameEngine = saved_; }
  TAnimationEngine& animations() { return animations_; }

 private:
  TGameEngine engine_;
  TAnimationEngine animations_;
  TGameEngine* saved_;
};
