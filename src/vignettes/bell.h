#pragma once
// Kind 0, "BellVignette": the phoenix dial goes into a hot spot on the bell; the phoenix
// shows and glows, three flames light one after the other, and each can then be taken.
// With all three taken the close-up completes and closes in the next frame. No screen set
// lists this kind, so in play it is never built; its record is kept all the same.
#include <array>
#include <memory>

#include "core/records/chapter1_more_records.h"
#include "scene/nodes/base_scene_node.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TAnimationPath;
class TDelayAnim;
class TSceneNode;
class TBellVignette;

// The phoenix on the bell: the hot spot (a circle of radius 79), the dial and its glow.
class TBellPhoenix : public TBaseSceneNode {
 public:
  TBellPhoenix(TBellVignette* vignette, float x, float y);
  ~TBellPhoenix() override;
  // The dial shows and the spot stops taking the mouse; animated, the glow comes after a
  // pause and a fade (then the flames), otherwise at once.
  void PlacePhoenix(bool animate);

  TSceneNode* m_phoenix = nullptr;
  TSceneNode* m_glow = nullptr;
  TBellVignette* m_vignette;
  std::unique_ptr<TAnimationPath> m_placePath;
  // The path's.
  TDelayAnim* m_placeDelay = nullptr;
  TAlphaAnim* m_glowFadeIn = nullptr;
};

// A flame (0..2) with its glow; taken with an empty hand once lit.
class TBellFlame : public TBaseSceneNode {
 public:
  TBellFlame(TBellVignette* vignette, int32_t id, float x, float y);
  ~TBellFlame() override;
  void FadeInFlame(bool animate);
  void FadeInGlow(bool animate);
  // The glow goes; the flame takes the mouse at once either way.
  void FadeOutGlow(bool animate);
  void EnableMouse(bool flag);
  void PickupFlame();

  TBellVignette* m_vignette;
  int32_t m_id;
  TSceneNode* m_glow = nullptr;
  TSceneNode* m_flame = nullptr;
  std::unique_ptr<TAnimationPath> m_fadeInPath;
  // The path's.
  TAlphaAnim* m_glowFadeIn = nullptr;
  TDelayAnim* m_glowDelay = nullptr;
  std::unique_ptr<TAlphaAnim> m_glowFadeOut;
  std::unique_ptr<TAlphaAnim> m_flameFadeIn;
};

class TBellVignette : public TEllipseVignette {
 public:
  explicit TBellVignette(TBellVignetteSaveState* saveState);
  ~TBellVignette() override;
  bool Update(float frameTime) override;

  void OnHotSpotPress();
  void OnFlamePress(int32_t id);
  void OnPhoenixFadeIn();
  void OnFlameFadeIn(int32_t id);

  TBellVignetteSaveState* m_SaveState;
  TBaseSceneNode* m_root = nullptr;  // the content root (m_Root is the frame's)
  TSceneNode* m_Background = nullptr;
  std::array<TBellFlame*, 3> m_bellFlame{};
  TBellPhoenix* m_phoenix = nullptr;

 private:
  TBellVignette(TBellVignetteSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void ApplySaveState();
  std::unique_ptr<TBellVignetteSaveState> m_ownRecord;
};
