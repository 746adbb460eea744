#pragma once
// The pirate of the pirate card: a jointed cut-out figure that takes the tools the player
// hands him (orange sketch, cannon, coconuts, shovel), tells the next step when clicked
// with an empty cursor, blinks, walks ashore, swings his sword at the bushes, digs with
// the shovel and finally walks off the card. He rides on the ship until the anchor is
// dropped, then belongs to the level's disembark holder.
#include <memory>
#include <string>

#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TAnimationPath;
class TBezierPathAnim;
class TDelayAnim;
class TLinePathTimeAnim;
class TPirateCardLevel;
class TPirateCardLevelSaveState;
class TRotateByTimeAnim;
class TVectorTimePathAnim;

// The dialog a click with an empty cursor gives: the first step of the card not yet done.
std::string PirateNextStepDialog(const TPirateCardLevelSaveState& record);

class TPirateCardPirate : public TBaseSceneNode {
 public:
  explicit TPirateCardPirate(TPirateCardLevel* level);
  ~TPirateCardPirate() override;

  // Pose and face from the record: cured, ashore, holding the shovel, gone.
  void ApplySaveState();
  void StartBlink();
  void StopBlink();
  void OnPiratePressed();
  void CureScurvey();
  void OnScurveyCured();
  void StartDisembarkAnimation();
  void OnDisembarkAnimationFinished();
  void StartBushWackingAnim();
  void OnBushWackDownStroke();
  void OnWackAnimationFinished();
  void OnShovelEquiped();
  void StartExitAnim();
  void OnExitAnimFinished();
  // Keeps the pirate's own dialogs (wrong tool, sailing, cut the bushes) over his head.
  void OnUpdate(float frameTime) override;
  void OnScreenEnter() {}
  void OnScreenExit() {}
  void StopAllAnimation();
  void PauseAllAnimations();
  void UnpauseAllAnimations();

  TPirateCardLevel* m_PirateCardLevel;
  TPirateCardLevelSaveState* m_SaveState;  // not owned
  TSceneNode* m_LeftFoot;
  TSceneNode* m_RightFoot;
  TBaseSceneNode* m_Body;
  TSceneNode* m_LowerBody;
  TSceneNode* m_Coat;
  TSceneNode* m_LeftArm;
  TSceneNode* m_Rightarm;
  TSceneNode* m_Sword;
  TSceneNode* m_Shovel;
  TBaseSceneNode* m_Head;
  TSceneNode* m_Face;
  TSceneNode* m_LowerJaw;
  TSceneNode* m_Mustache;
  TSceneNode* m_Hat;
  TSceneNode* m_ScurveyFace;
  TSceneNode* m_ScurveyHat;
  TSceneNode* m_ScurveyLowerJaw;
  TSceneNode* m_EyeOpen;
  TSceneNode* m_EyeClosed;
  TBaseSceneNode* m_PoofEmitter;

  // Parts owned by their paths are plain pointers.
  std::unique_ptr<TAnimationPath> m_WalkAnimation;
  std::unique_ptr<TLinePathTimeAnim> m_JawTalkAnimation;
  std::unique_ptr<TAnimationPath> m_BlinkAnimationCycle;
  TDelayAnim* m_CloseEyeAnim = nullptr;
  TDelayAnim* m_OpenEyeAnim = nullptr;
  std::unique_ptr<TRotateByTimeAnim> m_LeftArmSwing;
  std::unique_ptr<TRotateByTimeAnim> m_RightArmSwing;
  std::unique_ptr<TLinePathTimeAnim> m_HatBounceAnim;
  std::unique_ptr<TLinePathTimeAnim> m_HeadBobAnim;
  TVectorTimePathAnim* m_MoveToFrontOfShipAnim = nullptr;
  TBezierPathAnim* m_JumpOffShipAnim = nullptr;
  std::unique_ptr<TAnimationPath> m_DisembarkShipAnim;
  TAlphaAnim* m_ScurveyHatAnim = nullptr;
  TAlphaAnim* m_ScurveyLowerJayAnim = nullptr;
  TAlphaAnim* m_ScurveyFaceAnim = nullptr;
  std::unique_ptr<TAnimationPath> m_CureScurveyAnimation;
  TRotateByTimeAnim* m_WackBushSetupAnim = nullptr;
  TRotateByTimeAnim* m_WackBushDownAnim = nullptr;
  TRotateByTimeAnim* m_WackBushResetAnim = nullptr;
  std::unique_ptr<TAnimationPath> m_WackBushAnimation;
  TAlphaAnim* m_ShovelAlphaAnim = nullptr;
  TAlphaAnim* m_SwordAlphaAnim = nullptr;
  std::unique_ptr<TAnimationPath> m_SwapInShovelAnim;
  std::unique_ptr<TLinePathTimeAnim> m_PirateExitAnim;

 private:
  void InitAnimations();
  void ShowDialog(const std::string& label, bool withSound);
  void ShowHealthyFace();
  void SetStrolling(bool on);
};
