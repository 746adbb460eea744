#pragma once
// The last stage of the cart's play, which asks nothing of the player: after a pause the
// iris rises on the tower top while the clouds part, then sweeps her brush across the sky
// and a picture of the sky shows behind it in a half-circle sweep. A second after the
// sweep the curtain falls and the play is over for good ("G_TCSequenceDone" = 1.0). Its
// progress is not saved: a new entry starts the show again.
#include <memory>

#include "levels/theater_cart_nodes.h"

class TDelayAnim;
class TLinePathTimeAnim;
class TRotateByAnim;
class TSceneNode;
class TStencilSceneNode;
class TTheaterCartTowerTopClouds;
class TTheaterCartTowerTopLevel;
class TTriggerListenerListener;
class TWarbleSceneNode;

class TTheaterCartTowerTopIris : public TBaseSceneNode {
 public:
  explicit TTheaterCartTowerTopIris(TTheaterCartTowerTopLevel* stage);
  ~TTheaterCartTowerTopIris() override;

  // Arms or disarms the four links of the show.
  void ArmLinks(bool armed);
  // Hides the exit and starts the 4 s wait.
  void Show();
  void OnDelayDone();
  void OnShowDone();
  void OnDelayDrawDone();
  void OnRotateFrame();
  void OnRotateDone();

  TTheaterCartTowerTopLevel* m_TheaterCartTowerTopLevel;
  TBaseSceneNode* m_Root;
  TSceneNode* m_Iris;
  TSceneNode* m_BrushArm;
  TWarbleSceneNode* m_Scarf;
  TSceneNode* m_Shadow;
  std::unique_ptr<TLinePathTimeAnim> m_IrisUp;
  std::unique_ptr<TRotateByAnim> m_RotateArm;
  std::unique_ptr<TRotateByAnim> m_RotateStencil;
  std::unique_ptr<TDelayAnim> m_Delay;
  std::unique_ptr<TDelayAnim> m_DelayDraw;
  TWarbleSceneNode* m_SkyImage;
  TStencilSceneNode* m_Stencil;
  TBaseSceneNode* m_DrawEmitter;
  // Each owned by the animation it listens to.
  TTriggerListenerListener* m_TLL;
  TTriggerListenerListener* m_Delay1TLL;
  TTriggerListenerListener* m_ShowTLL;
  TTriggerListenerListener* m_DelayDrawTLL;
};

class TTheaterCartTowerTopLevel : public TTheaterCartStage {
 public:
  explicit TTheaterCartTowerTopLevel(TTheaterCartLevel* cartLevel);
  ~TTheaterCartTowerTopLevel() override;

  // Arms the show; while the play is not over the gears turn, and a fresh play shows.
  void OnScreenEnter() override;
  void OnScreenExit() override;
  // The sweep is over: the images float and the finish timer starts.
  void OnTowerTopComplete();
  // The curtain sent down here also ends the play for good.
  bool OnDelayDone() override;

  TTheaterCartTowerTopClouds* Clouds() const { return m_Clouds; }
  TTheaterCartTowerTopIris* Iris() const { return m_Iris; }

 private:
  TSceneNode* m_Background = nullptr;
  TTheaterCartTowerTopClouds* m_Clouds = nullptr;
  TTheaterCartTowerTopIris* m_Iris = nullptr;
  TSceneNode* m_Mask = nullptr;
};
