#pragma once
// Kind 10, "LionEye": a carved lion's head with a closed eye and two empty tear holes. A
// crystal tear goes into each hole; with both in, the eye's cover opens on a canvas piece
// to take. The close-up keeps the lion of the screen set behind in step (its tears and its
// eyelids) and never completes; taking the canvas ends its sparkle.
#include <memory>

#include "core/records/chapter1_more_records.h"
#include "scene/nodes/scene_node.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TAlphaPulsateAnim;
class TLionEyeVignette;

// The eye's cover; it fades out at 3 per second when it opens.
class TLionEyeCover : public TSceneNode {
 public:
  TLionEyeCover(const std::string& path, float x, float y);
  ~TLionEyeCover() override;
  // The cover stops taking the mouse; animated, it plays its sound and fades, otherwise its
  // alpha is 0 at once. With hideLids the eyelids of the scene behind go too (a restore
  // leaves them: the screen set has saved them already).
  void Open(bool animate, bool hideLids);

  std::unique_ptr<TAlphaAnim> m_FadeAnim;
};

// A tear hole (0 left, 1 right), and the tear once placed.
class TLionEyeTear : public TSceneNode {
 public:
  TLionEyeTear(TLionEyeVignette* vignette, int32_t id, const std::string& path, float x, float y);
  ~TLionEyeTear() override;
  // The tear shows; the hole stops taking the mouse and its glint goes out.
  void PlaceTear();

  TLionEyeVignette* m_vignette;
  int32_t m_id;
};

class TLionEyeVignette : public TCircleVignette {
 public:
  explicit TLionEyeVignette(TLionEyeSaveState* saveState);
  ~TLionEyeVignette() override;

  void OnTearPress(int32_t id);
  void PlaceTear(int32_t id, bool withSound);
  void CheckTearsPlaced();
  void PlaceCanvas();
  void TakeCanvas();
  void OnCanvasPress();
  static std::string TearGlint(int32_t id) { return "Tear" + std::to_string(id); }

  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TLionEyeSaveState* m_saveState;
  TLionEyeCover* m_eyeCover = nullptr;
  TSceneNode* m_canvas = nullptr;
  TLionEyeTear* m_leftTear = nullptr;
  TLionEyeTear* m_rightTear = nullptr;
  TSceneNode* m_light = nullptr;
  std::unique_ptr<TAlphaPulsateAnim> m_lightAnim;

 private:
  TLionEyeVignette(TLionEyeSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreateAnimation();
  void ApplySaveState();
  std::unique_ptr<TLionEyeSaveState> m_ownRecord;
};
