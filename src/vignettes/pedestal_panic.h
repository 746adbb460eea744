#pragma once
// Kind 4, "PedestalPanic": three pedestals on five height steps and three sockets below
// them that take the three skull discs. A press raises a pedestal one step and lowers its
// right-hand neighbour (the right one's neighbour is the left one); a disc in a socket
// lowers the pedestal above it, taking it out raises it. Heights 4, 2, 3 with disc i in
// socket i solve it: the middle pedestal shatters, the outer ones are pushed apart, a
// phoenix flares and the close-up closes for good. The chamber also holds the chisel and
// one loose disc, which can be taken only while the middle pedestal is at its lowest.
//
// The frame's inside is the background picture, hit pixel by pixel, and a stencil of that
// picture clips everything drawn on it; a press on a pedestal where the background is
// clear counts as a click outside.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/records/underground_records.h"
#include "scene/nodes/base_scene_node.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TAnimationPath;
class TDelayAnim;
class TLinePathTimeAnim;
class TRotateByAnim;
class TSceneNode;
class TShakeAnim;
class TStencilSceneNode;
class TPedestalPanicVignette;

class TPedestalPanicPedestal : public TBaseSceneNode {
 public:
  // id 0 left, 1 middle, 2 right; (x, y) is its place at step 0; prefix names its pictures.
  TPedestalPanicPedestal(TPedestalPanicVignette* vignette, int32_t id, float x, float y, const std::string& prefix);
  ~TPedestalPanicPedestal() override;

  // Shown at the step: animated, a 1000 ms straight move and a 150 ms pause.
  void MoveTo(int32_t step, bool animate);
  // The moss goes (faded over half a second, or at once); only the first time.
  void DeSlime(bool animate);
  // The picture of the pedestal with the disc in its socket ("-1": none).
  void ChangeTexture(TWisp disc);
  void EnableMouse(bool flag);
  void SetPedCursor(int32_t cursor);
  void OnMoveStart() { m_moving = true; }
  void OnMoveStop() { m_moving = false; }

  int32_t m_id;
  TPedestalPanicVignette* m_vignette;
  float m_yInit;
  int32_t m_currHeightID = 0;
  std::unique_ptr<TAnimationPath> m_movePath;
  TLinePathTimeAnim* m_moveAnim = nullptr;  // the path's
  TDelayAnim* m_moveDelay = nullptr;        // the path's
  std::array<float, TPedestalPanicSaveState::kSteps> m_heightOffset = {0.0f, -89.0f, -184.0f, -278.0f, -369.0f};
  TSceneNode* m_slime = nullptr;
  std::unique_ptr<TAlphaAnim> m_slimeAnim;
  bool m_hasSlime = true;
  TSceneNode* m_pedestal = nullptr;
  bool m_moving = false;
  TSceneNode* m_glisten = nullptr;
  TSceneNode* m_glistenLeft = nullptr;
};

class TPedestalPanicWisp : public TBaseSceneNode {
 public:
  TPedestalPanicWisp(TPedestalPanicVignette* vignette, int32_t id);
  ~TPedestalPanicWisp() override;

  // Shows the disc, hand cursor, glint off, a flash of the ring.
  void AddWeight(TWisp disc);
  // Hides the disc, puzzle cursor, glint on.
  void RemoveWeight();

  int32_t m_id;
  TPedestalPanicVignette* m_vignette;
  TSceneNode* m_wisp = nullptr;
  TSceneNode* m_glow = nullptr;
  std::unique_ptr<TAnimationPath> m_glowPath;
  TAlphaAnim* m_glowFadeIn = nullptr;   // the path's
  TDelayAnim* m_glowHold = nullptr;     // the path's
  TAlphaAnim* m_glowFadeOut = nullptr;  // the path's
};

class TPedestalPanicVignette : public TCustomCollisionVignette {
 public:
  explicit TPedestalPanicVignette(TPedestalPanicSaveState* saveState);
  ~TPedestalPanicVignette() override;

  bool Update(float frameTime) override;
  void OnVignetteOpened() override;
  void OnSkip() override;

  void OnPedestalPressed(int32_t id);
  void OnPedestalMouseOver(int32_t id);
  void OnWispPressed(int32_t id);
  void OnWeightPressed();
  void OnChiselPress();
  void AddWeight(int32_t socket, TWisp disc);
  void RemoveWeight(int32_t socket);
  void UpdatePedestals(bool animate);
  void CheckCompleted();
  void InitiateFinalSequence();
  void ForceComplete();
  void EnableMouse(bool flag);
  void OnFinalSequenceComplete();

  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TPedestalPanicSaveState* m_saveState;
  TSceneNode* m_bottomMask = nullptr;
  std::array<TPedestalPanicPedestal*, 3> m_pedestal{};
  std::array<TPedestalPanicWisp*, 3> m_wisps{};
  TSceneNode* m_lightLayer = nullptr;
  TStencilSceneNode* m_stencil = nullptr;
  std::array<TSceneNode*, 3> m_shadow{};
  TSceneNode* m_weight = nullptr;
  TSceneNode* m_chisel = nullptr;
  TSceneNode* m_crack = nullptr;
  TSceneNode* m_crackedMiddle = nullptr;
  TSceneNode* m_phoenix = nullptr;
  std::unique_ptr<TShakeAnim> m_shakeAnim;
  std::unique_ptr<TAnimationPath> m_finalAnim;
  // The final path's.
  TAlphaAnim* m_crackFadeIn = nullptr;
  TAlphaAnim* m_crackFadeOut = nullptr;
  TAlphaAnim* m_middleFadeOut = nullptr;
  TAlphaAnim* m_crackMiddleFadeIn = nullptr;
  TRotateByAnim* m_pedLeftRotate = nullptr;
  TLinePathTimeAnim* m_pedLeftMove = nullptr;
  TRotateByAnim* m_pedRightRotate = nullptr;
  TLinePathTimeAnim* m_pedRightMove = nullptr;
  TAlphaAnim* m_phoenixFadeIn = nullptr;
  TShakeAnim* m_violentShake = nullptr;
  TDelayAnim* m_phoenixHang = nullptr;
  TAlphaAnim* m_phoenixFadeOut = nullptr;
  TDelayAnim* m_finalDelay = nullptr;
  bool m_isMoving = false;

 private:
  TPedestalPanicVignette(TPedestalPanicSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreatePedestals();
  void CreateWisps();
  void CreateAnimations();
  void ApplySaveState();
  void PlaceShadows();
  bool MouseOverBackground();
  std::unique_ptr<TPedestalPanicSaveState> m_ownRecord;
};
