#pragma once
// Kind 54, "Sign": a sign hanging on two ropes. The lit torch on the left rope completes the
// record at once; the rope fades away in smoke and fire (0.5 s), the sign swings down on its
// right rope (0.5 s), falls out of the picture (0.2 s) and the close-up closes by itself.
#include <memory>

#include "core/records/closeups_three_records.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TBaseSceneNode;
class TLinePathTimeAnim;
class TRotateByTimeAnim;
class TSceneNode;
class TStencilSceneNode;

class TSignVignette : public TCustomCollisionVignette {
 public:
  // Without a record (none from the profile) the close-up keeps one of its own.
  explicit TSignVignette(TSignSaveState* saveState);
  ~TSignVignette() override;
  // The sign has no glints: nothing to step.
  bool Update(float frameTime) override;

  void OnLeftRopeClick();
  void OnRopeFadeOut();
  void OnSignRotateDone();
  void OnSignFallDone();

  TBaseSceneNode* m_root = nullptr;  // the tree's, from here down
  TSceneNode* m_Background = nullptr;
  TSignSaveState* m_SaveState;
  TSceneNode* m_Sign = nullptr;
  TSceneNode* m_LeftRope = nullptr;
  TSceneNode* m_RightRope = nullptr;
  TStencilSceneNode* m_Stencil = nullptr;
  std::unique_ptr<TAlphaAnim> m_LeftRopeFadeOut;
  std::unique_ptr<TRotateByTimeAnim> m_SignRotate;
  std::unique_ptr<TLinePathTimeAnim> m_SignFall;
  TBaseSceneNode* m_Emitter_TorchSmoke = nullptr;
  TBaseSceneNode* m_Emitter_TorchFire = nullptr;

 private:
  TSignVignette(TSignSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreateAnimation();
  void ApplySaveState() {}
  std::unique_ptr<TSignSaveState> m_ownRecord;
};
