#include "scene/animation/animation_engine.h"

#include <algorithm>

#include "platform/main_thread.h"

TAnimationEngine* ActiveAnimationEngine = nullptr;

void TAnimationEngine::AddAnimation(TBaseAnimation* animation) {
  std::lock_guard<std::recursive_mutex> lock(AnimationCS);
  m_AnimationStartStopQueue.push_back({animation, TAddAnimation});
}

void TAnimationEngine::RemoveAnimation(TBaseAnimation* animation) {
  std::lock_guard<std::recursive_mutex> lock(AnimationCS);
  m_AnimationStartStopQueue.push_back({animation, TRemoveAnimation});
}

size_t TAnimationEngine::QueuedCount() {
  std::lock_guard<std::recursive_mutex> lock(AnimationCS);
  return m_AnimationStartStopQueue.size();
}

void TAnimationEngine::ApplyQueue() {
  std::lock_guard<std::recursive_mutex> lock(AnimationCS);
  // Only pointers are compared here: an animation freed after queuing its removal is
  // never touched.
  for (const TAnimationQueueObject& request : m_AnimationStartStopQueue) {
    if (request.m_Type == TAddAnimation) {
      m_Animations.push_back(request.m_BaseAnimation);
    } else {
      auto it = std::find(m_Animations.begin(), m_Animations.end(), request.m_BaseAnimation);
      if (it != m_Animations.end()) m_Animations.erase(it);
    }
  }
  m_AnimationStartStopQueue.clear();
}

void TAnimationEngine::Step(bool allKinds, EAnimType kind, float dt) {
  AssertMainThread();
  ApplyQueue();
  // Only ApplyQueue changes the list, so starts and stops made during the walk take
  // effect at the next pass; an animation freed during the walk is blanked out.
  const bool outerWalk = !m_Walking;
  m_Walking = true;
  m_WalkThread = std::this_thread::get_id();
  const size_t n = m_Animations.size();
  try {
    for (size_t i = 0; i < n && i < m_Animations.size(); ++i) {
      TBaseAnimation* a = m_Animations[i];
      if (a == nullptr || a->m_IsPaused) continue;
      if (!allKinds && a->m_Type != kind) continue;
      a->ExecuteOnFrameListeners();
      if (m_Animations[i] == nullptr) continue;  // freed by a frame listener
      if (a->Run(dt)) {
        if (m_Animations[i] != nullptr) a->StopAnimation();
      }
    }
  } catch (...) {
    if (outerWalk) {
      m_Walking = false;
      std::erase(m_Animations, nullptr);
    }
    throw;
  }
  if (outerWalk) {
    m_Walking = false;
    std::erase(m_Animations, nullptr);
  }
}

void TAnimationEngine::Update(float dt) { Step(true, EAnimNotDefined, dt); }

void TAnimationEngine::Run(EAnimType kind, float dt) { Step(false, kind, dt); }

std::vector<TBaseAnimation*> TAnimationEngine::GetAnimations(EAnimType kind) const {
  std::vector<TBaseAnimation*> result;
  for (TBaseAnimation* a : m_Animations) {
    if (a != nullptr && a->m_Type == kind) result.push_back(a);
  }
  return result;
}

void TAnimationEngine::PrepDestroy() {
  while (!m_Animations.empty() || QueuedCount() != 0) {
    // Only the running list is stopped: an animation whose start is still queued enters
    // the list at the Update below and gets its one step before the next round stops it.
    // An entry whose last queued request is its removal has been stopped already (and
    // may have been freed since), so it is not touched.
    std::vector<TBaseAnimation*> leaving;
    {
      std::lock_guard<std::recursive_mutex> lock(AnimationCS);
      for (const TAnimationQueueObject& request : m_AnimationStartStopQueue) {
        if (request.m_Type == TRemoveAnimation) {
          leaving.push_back(request.m_BaseAnimation);
        } else {
          std::erase(leaving, request.m_BaseAnimation);
        }
      }
    }
    // Stopping only queues removals, so the list stays as it is; a stop listener that
    // frees a later animation blanks its entry.
    m_Walking = true;
    m_WalkThread = std::this_thread::get_id();
    for (size_t i = 0; i < m_Animations.size(); ++i) {
      TBaseAnimation* a = m_Animations[i];
      if (a != nullptr && std::find(leaving.begin(), leaving.end(), a) == leaving.end()) a->StopAnimation();
    }
    m_Walking = false;
    std::erase(m_Animations, nullptr);
    Update(0);
  }
}

void TAnimationEngine::AnimationDestroyed(TBaseAnimation* animation) {
  if (!m_Walking || m_WalkThread != std::this_thread::get_id()) return;
  for (auto& entry : m_Animations) {
    if (entry == animation) entry = nullptr;
  }
}
