#pragma once
// The two controls of the tree room's theatre. The thermometer's indicator is dragged
// along a slanted scale; its height on release is the room's temperature, whose band
// (hot, mild, cold) moves a felt sun and cloud and starts a fire or ice effect once the
// curtain is up. The food dial's arrow turns about its centre; two angle bands drop an
// acorn or a carrot on a spring, which sends the squirrel or the rabbit.
#include <memory>

#include "scene/nodes/scene_node.h"

class TAnimationPath;
class TLinePathTimeAnim;
class TLTreeRoomSaveState;
class TLTreeRoomVignette;
class TMouseDragOnLineAnim;
class TMouseRotationFixedPositionAnim;
class TSpringAnim;
class TStencilSceneNode;

class TThermometer : public TBaseSceneNode {
 public:
  explicit TThermometer(TLTreeRoomVignette* level);
  ~TThermometer() override;

  void OnTempIndicatorDown();
  void OnTempIndicatorRelease();
  // The restored form of the release: the temperature and the sun and cloud as the band
  // says, without sound, emitter or check.
  void RestoreFromIndicator();
  // The band emitter of the current temperature (hot: fire, cold: ice), with the curtain
  // up; the level runs it on its first frame after a restore.
  void StartBandEmitter();
  void ReleaseAnimations();

  float Temperature() const { return m_Temperature; }
  TSceneNode* TempIndicator() const { return m_TempIndicator; }

  TLTreeRoomVignette* m_Vignette;
  float m_Temperature = 0;
  TSceneNode* m_TempIndicator;
  std::unique_ptr<TMouseDragOnLineAnim> m_TempPathAnim;
  TSceneNode* m_Sun;
  TStencilSceneNode* m_SunStencil;
  TSceneNode* m_Cloud;
  TStencilSceneNode* m_CloudStencil;
  std::unique_ptr<TAnimationPath> m_SunDown;
  TLinePathTimeAnim* m_SunDownLinePath;  // owned by m_SunDown
  TSpringAnim* m_SunDownSpringAnim;      // owned by m_SunDown
  std::unique_ptr<TLinePathTimeAnim> m_SunUp;
  std::unique_ptr<TAnimationPath> m_CloudDown;
  TLinePathTimeAnim* m_CloudDownLinePath;
  TSpringAnim* m_CloudDownSpringAnim;
  std::unique_ptr<TLinePathTimeAnim> m_CloudUp;
  TBaseSceneNode* m_fireEmitter;
  TBaseSceneNode* m_iceEmitter;

 private:
  TLTreeRoomSaveState& Record() const;
  // Moves the sun and cloud for the band; animated (with the move sound) or, restoring,
  // put at their resting places.
  void MoveSunAndCloud(bool animate);
};

class TFoodDial : public TBaseSceneNode {
 public:
  explicit TFoodDial(TLTreeRoomVignette* level);
  ~TFoodDial() override;

  void OnArrowDown();
  void OnArrowRelease();
  void ApplySaveState();
  void ShowAcorn();
  void HideAcorn();
  void ShowCarrot();
  void HideCarrot();
  void SendRabbit();
  void SendSquirrel();
  void ReleaseAnimations();

  TSceneNode* Arrow() const { return m_Arrow; }

  bool m_acornHidden = true;
  bool m_carrotHidden = true;
  TLTreeRoomVignette* m_Vignette;
  TSceneNode* m_Acorn;
  TStencilSceneNode* m_AcornStencil;
  TSceneNode* m_Carrot;
  TStencilSceneNode* m_CarrotStencil;
  std::unique_ptr<TAnimationPath> m_AcornDown;
  TLinePathTimeAnim* m_AcornDownLinePath;
  TSpringAnim* m_AcornDownSpringAnim;
  std::unique_ptr<TLinePathTimeAnim> m_AcornUp;
  std::unique_ptr<TAnimationPath> m_CarrotDown;
  TLinePathTimeAnim* m_CarrotDownLinePath;
  TSpringAnim* m_CarrotDownSpringAnim;
  std::unique_ptr<TLinePathTimeAnim> m_CarrotUp;
  TSceneNode* m_Arrow;
  std::unique_ptr<TMouseRotationFixedPositionAnim> m_ArrowPathAnim;
  TSceneNode* m_ArrowMask;

 private:
  TLTreeRoomSaveState& Record() const;
  // While a falling food is withdrawn: its spring's stop sends no animal.
  bool m_Withdrawing = false;
};
