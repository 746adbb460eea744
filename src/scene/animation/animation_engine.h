#pragma once
// The one scheduler of running animations. Starts and stops are queued under a lock
// (the loading thread may start and stop animations) and applied at the next Update or
// Run on the main thread; stepping happens outside the lock. The engine never frees an
// animation: animations belong to their creators.
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "scene/animation/base_animation.h"

enum TAnimationQueueType : uint8_t { TAddAnimation = 0, TRemoveAnimation = 1 };

// One queued request.
struct TAnimationQueueObject {
  TBaseAnimation* m_BaseAnimation;  // not owned
  TAnimationQueueType m_Type;
};

class TAnimationEngine {
 public:
  TAnimationEngine() = default;
  TAnimationEngine(const TAnimationEngine&) = delete;
  TAnimationEngine& operator=(const TAnimationEngine&) = delete;

  // Queue a start or a stop (StartAnimation and StopAnimation call these).
  void AddAnimation(TBaseAnimation* animation);
  void RemoveAnimation(TBaseAnimation* animation);
  // Applies the queue, then gives every running, unpaused animation its frame event and
  // one step; an animation whose step reports the end is stopped at once.
  void Update(float dt);
  // The same, stepping only the animations of that kind (the queue is applied in full).
  void Run(EAnimType kind, float dt);
  // The running animations of that kind, in running-list order.
  std::vector<TBaseAnimation*> GetAnimations(EAnimType kind) const;
  // Stops every animation and updates until nothing runs and nothing is queued.
  void PrepDestroy();
  // Called by an animation that is being freed: while the engine's own walk runs on this
  // thread, the animation's entries are skipped from then on.
  void AnimationDestroyed(TBaseAnimation* animation);

  const std::vector<TBaseAnimation*>& Animations() const { return m_Animations; }
  size_t QueuedCount();

 private:
  void ApplyQueue();
  void Step(bool allKinds, EAnimType kind, float dt);

  std::vector<TBaseAnimation*> m_Animations;  // running, in the order the starts were applied
  std::vector<TAnimationQueueObject> m_AnimationStartStopQueue;
  std::recursive_mutex AnimationCS;  // guards the queue only
  bool m_Walking = false;
  std::thread::id m_WalkThread;
};

// The engine's one animation engine, which StartAnimation and StopAnimation queue into;
// the engine's assembly sets it when it creates the animation engine (null until then).
extern TAnimationEngine* ActiveAnimationEngine;
