#pragma once
// Kind 47, "BeaconGate": a two-leaved metal gate with a keyhole. The key completes the
// record at once, shows itself in the lock, lights two blue lights (0.5 s), slides the
// leaves apart (1 s) and the close-up closes by itself.
#include <memory>

#include "core/records/closeups_three_records.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TBaseSceneNode;
class TLinePathTimeAnim;
class TSceneNode;
class TStencilSceneNode;

class TBeaconGateVignette : public TCircleVignette {
 public:
  // Without a record (none from the profile) the close-up keeps one of its own.
  explicit TBeaconGateVignette(TBeaconGateSaveState* saveState);
  ~TBeaconGateVignette() override;

  void OnKeyHoleClick();
  void OnLightFadeIn();
  void OnDoorOpen();
  void ShowKey();

  TBaseSceneNode* m_root = nullptr;  // the tree's, from here down
  TSceneNode* m_Background = nullptr;
  TBeaconGateSaveState* m_SaveState;
  TSceneNode* m_Light = nullptr;
  TSceneNode* m_LeftDoor = nullptr;
  TSceneNode* m_RightDoor = nullptr;
  TBaseSceneNode* m_Doors = nullptr;  // shown through the stencil, which owns it
  TSceneNode* m_Light1Left = nullptr;
  std::unique_ptr<TAlphaAnim> m_Light1LeftFadeIn;
  TSceneNode* m_Light1Right = nullptr;
  std::unique_ptr<TAlphaAnim> m_Light1RightFadeIn;
  TBaseSceneNode* m_KeyHole = nullptr;
  TStencilSceneNode* m_Stencil = nullptr;
  TSceneNode* m_Outline = nullptr;
  std::unique_ptr<TLinePathTimeAnim> m_LeftDoorPath;
  std::unique_ptr<TLinePathTimeAnim> m_RightDoorPath;
  TSceneNode* m_key = nullptr;

 private:
  TBeaconGateVignette(TBeaconGateSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreateAnimation();
  void ApplySaveState();
  std::unique_ptr<TBeaconGateSaveState> m_ownRecord;
};
