#pragma once
// Kind 43, "EFBoat": a boat with two sketched animals whose lower halves are missing. The
// half acorn sketch and the half carrot sketch complete them, in either order; each sends
// an animal of the scene behind along its path. With both in the record completes and the
// close-up closes a second later.
#include <memory>
#include <string>

#include "core/records/closeups_two_records.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TBaseSceneNode;
class TDelayAnim;
class TSceneNode;

class TEFBoatVignette : public TCircleVignette {
 public:
  // Without a record (none from the profile) the close-up keeps one of its own.
  explicit TEFBoatVignette(TEFBoatSaveState* saveState);
  ~TEFBoatVignette() override;

  void OnAcornSketchLowerPress();
  void OnCarrotSketchLowerPress();
  void OnAcornSketchLowerFadeInStop();
  void OnCarrotSketchLowerFadeInStop();
  void OnCloseDelayStop();
  void PlaceAcornSketchLower(bool animate);
  void PlaceCarrotSketchLower(bool animate);
  void ShowAcorn(bool animate);
  void ShowCarrot(bool animate);
  void ShowAcornSketchLower(bool animate);
  void ShowCarrotSketchLower(bool animate);
  void CheckWin();

  TBaseSceneNode* m_root = nullptr;  // the tree's, from here down
  TSceneNode* m_background = nullptr;
  TEFBoatSaveState* m_saveState;
  TSceneNode* m_acorn = nullptr;
  TSceneNode* m_acornSketchLower = nullptr;
  TSceneNode* m_carrot = nullptr;
  TSceneNode* m_carrotSketchLower = nullptr;
  std::unique_ptr<TAlphaAnim> m_acornFadeIn;
  std::unique_ptr<TAlphaAnim> m_acornSketchLowerFadeIn;
  std::unique_ptr<TAlphaAnim> m_carrotFadeIn;
  std::unique_ptr<TAlphaAnim> m_carrotSketchLowerFadeIn;
  std::unique_ptr<TDelayAnim> m_closeDelay;
  TBaseSceneNode* m_AcornPoof = nullptr;
  TBaseSceneNode* m_CarrotPoof = nullptr;

 private:
  TEFBoatVignette(TEFBoatSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreateAnimations();
  void ApplySaveState();
  // One target's press: the item or "debug" places it, otherwise a tip.
  void OnTargetPress(bool acorn);
  std::unique_ptr<TEFBoatSaveState> m_ownRecord;
};
