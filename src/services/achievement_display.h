#pragma once
// The achievement pop-up: a banner at the top centre of the screen (a background, the
// localised title "UI_AchievementComplete" and the achievement's own text) that fades in
// for 0.5 s, stays 2.5 s and fades out in 0.5 s, with the sound "SFX_AchievementGET" as it
// starts. Achievements completed while a banner shows wait in a queue and follow one
// after another.
//
// The queue holds the achievements' names (their label keys), never the objects: the
// achievements belong to the current profile, which a profile load replaces while
// banners may still wait.
//
// The banner hangs in the engine's achievement layer, which must outlive the manager.
// Its show sequence is one animation path (fade in, hold, fade out): the path's start
// shows the banner, its stop hides it and hands over to the next queued banner, whatever
// stopped it. When the animation engine stops everything at shut-down, the queued
// banners therefore pass one after another (each with its sound) until none is left.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class TAchievement;
class TAlphaAnim;
class TAnimationPath;
class TBaseSceneNode;
class TDelayAnim;
class TSceneNode;
class TTextSceneNode;

class TAchievementDisplayManager {
 public:
  static constexpr float kFadeRatePerSec = 2.0f;
  static constexpr float kHoldMs = 2500.0f;

  explicit TAchievementDisplayManager(TBaseSceneNode* layer);
  virtual ~TAchievementDisplayManager();
  TAchievementDisplayManager(const TAchievementDisplayManager&) = delete;
  TAchievementDisplayManager& operator=(const TAchievementDisplayManager&) = delete;

  // Shows the achievement's banner now, or queues its name while a banner shows.
  void ShowAchievement(const TAchievement& achievement);
  // Shows the next queued banner, if any.
  void OnAchievementAnimationFinished();
  // The title again in the new language and fonts; a banner on screen keeps its text.
  virtual void OnLanguageChanged();

  bool IsShowing() const;
  const std::deque<std::string>& Queue() const { return m_AchievementQueue; }

  TBaseSceneNode* m_Root;  // owned; a child of the layer
  TSceneNode* m_Background;
  TTextSceneNode* m_AchievementComplete;
  TTextSceneNode* m_AchievementLabel;
  std::deque<std::string> m_AchievementQueue;
  std::unique_ptr<TAnimationPath> m_ShowAnim;
  // The sequence's three steps, owned by its nodes.
  TAlphaAnim* m_FadeIn;
  TDelayAnim* m_PathDelayAnim;
  TAlphaAnim* m_FadeOut;

 private:
  // Shows or queues the banner of the achievement with that name.
  void ShowNamed(const std::string& name);
};

// The engine's pop-up manager while the engine holds one (set and cleared by the engine).
extern TAchievementDisplayManager* ActiveAchievementDisplayManager;
