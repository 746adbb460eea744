#pragma once
// The tree room's curtain, pull rope and the two animals' holders. The curtain rolls up
// once all four books are in place and then disappears; pulling the rope rolls up the
// shown backdrop (which unfurls the next) and puts the felt pieces and the tree back.
// The running animals are scene items of the screen set moved along their paths; the
// holders keep the steps of their little sequences.
#include <memory>

#include "scene/nodes/scene_node.h"

class TDelayAnim;
class TLinePathTimeAnim;
class TLTreeRoomSaveState;
class TLTreeRoomVignette;
class TStencilSceneNode;

class TTRCurtain : public TBaseSceneNode {
 public:
  explicit TTRCurtain(TLTreeRoomVignette* level);
  ~TTRCurtain() override;

  void RollUp();
  void OnClick();
  void UpdateBackdropRollUp();
  void OnBackdropRollUpDone();
  void OnDone();
  // Hidden and deaf to the mouse, with its children.
  void HideForGood();
  void ReleaseAnimations();

  TSceneNode* m_Curtain;
  TStencilSceneNode* m_Stencil;
  std::unique_ptr<TDelayAnim> m_RollUpDelay;
  std::unique_ptr<TLinePathTimeAnim> m_RollKeepUp;
  TLTreeRoomVignette* m_Vignette;
  TSceneNode* m_Roll;
};

class TTRRope : public TSceneNode {
 public:
  explicit TTRRope(TLTreeRoomVignette* level);
  ~TTRRope() override;

  void Enable();
  void Disable();
  void OnClick();
  void OnDownDone();
  // Where the appear move leaves it (the restored form of the appear move).
  void PlaceAppeared();
  void ReleaseAnimations();

  TLinePathTimeAnim* Appear() const { return m_Appear.get(); }

  TLTreeRoomVignette* m_Vignette;
  std::unique_ptr<TLinePathTimeAnim> m_BounceDown;
  std::unique_ptr<TLinePathTimeAnim> m_BounceUp;
  std::unique_ptr<TLinePathTimeAnim> m_Appear;
};

class TRabbit : public TSceneNode {
 public:
  explicit TRabbit(TLTreeRoomVignette* level);
  void GetCarrot();
  void CheckRabbit();
  void OnGetEnd();
  void Reset() {}
  bool IsStuck() const { return m_IsStuck; }

  TLTreeRoomVignette* m_Vignette;
  bool m_IsStuck = false;
};

class TSquirrel : public TSceneNode {
 public:
  explicit TSquirrel(TLTreeRoomVignette* level);
  void GetAcorn();
  void CheckSquirrel();
  void OnGetEnd();
  void Reset() {}
  bool IsStuck() const { return m_IsStuck; }

  TLTreeRoomVignette* m_Vignette;
  bool m_IsStuck = false;
};
