#pragma once
// Kind 20, "U1Popup": the pop-up book, a full-screen persistent close-up. It opens on a
// video of the book unfolding behind a full-screen click shield; when the video ends the
// book is rebuilt from its record and the pop-ups spring up. Three stages are played on
// it: the sky and star discs (popup_book_sky.cpp), the three braziers, the phoenix and
// the stone (popup_book_braziers.cpp), and the two gardener discs, after which the book
// folds into a box holding a scroll (popup_book_discs.cpp). With both discs placed it
// opens directly as the box. The record is never completed, so the book is built with
// every load of its screen set; it has no skip gauge.
//
// A video that is missing or cannot play delivers its stop at once, so the shield (which
// also covers the exit strip) always drops, and a failed fold still shows the box.
// Animations whose acceptance compares exact values (the tabs' raised ends, the arm's
// limits) end exactly on them.
#include <memory>
#include <string>

#include "core/records/popup_book_records.h"
#include "scene/nodes/scene_node.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TAnimationPath;
class TDelayAnim;
class TInventoryItemSceneNode;
class TLinePathTimeAnim;
class TMouseDragOnLineAnim;
class TMouseDragProgressListener;
class TMouseRotationFixedPositionAnim;
class THorizontalMouseDragAnim;
class TPendulumAnim;
class TPendulumDiffEqAnim;
class TRotateByTimeAnim;
class TScaleJiggleAnim;
class TScaleTimeAnim;
class TSpringAnim;
class TStencilSceneNode;
class TVectorTimePathAnim;
class TVideoSceneNode;

class TU1PopupVignette : public TPersistentVignette {
 public:
  // record: the profile's (not owned); null builds over a private fresh one.
  explicit TU1PopupVignette(TU1PopupSaveState* saveState);
  ~TU1PopupVignette() override;

  void OnVignetteOpened() override;
  void OnVignetteClosed() override;
  // While the mouse is over a flame or the phoenix.
  bool GetIsMousedOver() const override;

  // The book as the opening video leaves it, from the record.
  void PrepItemsForVideo();
  void OnVideoFinished();
  void DropItemOnCursor();
  void OnExitPress();

  // Sky and stars.
  void OnSkyPress();
  void OnStarsPress();

  // Braziers (0 left, 1 middle, 2 right), phoenix and stone.
  void OnBrazierTabPress(int32_t brazier);
  void OnBrazierTabRelease(int32_t brazier);
  void OnBrazierTabDrag(int32_t brazier);
  void OnBrazierPress(int32_t brazier);
  void OnPhoenixHotSpotPress();
  void OnPhoenixHotSpotRelease();
  void OnPhoenixDragRotation();
  void RotatePhoenixBackToStart();
  void OnStonePress();

  // Gardener discs, box and scroll.
  void OnLeftBottomTabPress();
  void OnLeftBottomTabRelease();
  void OnRightBottomTabPress();
  void OnRightBottomTabRelease();
  void OnRightBottomTabDrag();
  void OnLeftTabPopupStop();
  void OnRightTabPopupStop();
  void OnLeftGardenerDiscPressed();
  void OnRightGardenerDiscPressed();
  void StartBoxVideo();
  void OnBoxVideoFinished();
  void OnScrollPressed();

  TU1PopupSaveState* SaveState() const { return m_saveState; }
  bool IsDay() const { return m_IsDay; }
  bool CloudsShowing() const { return m_CloudsShowing; }

  // One brazier's nodes and animations.
  struct TBrazier {
    TSceneNode* tab = nullptr;
    TSceneNode* bowl = nullptr;
    TSceneNode* flame = nullptr;
    TBaseSceneNode* emitter = nullptr;
    std::unique_ptr<TMouseDragOnLineAnim> drag;
    std::unique_ptr<TVectorTimePathAnim> tabPopup;
    std::unique_ptr<TAnimationPath> bowlPopupPath;
    TVectorTimePathAnim* bowlPopup = nullptr;  // the path's
    TAlphaAnim* flamePopup = nullptr;          // the path's
    std::unique_ptr<TAlphaAnim> flameFade;
  };

  TU1PopupSaveState* m_saveState;
  bool m_IsDay = false;
  bool m_CloudsShowing = false;
  float m_PrevPhoenixRotation = -64.0f;

  // Nodes belong to the tree.
  TBaseSceneNode* m_Root = nullptr;
  TBaseSceneNode* m_OpenBookRoot = nullptr;
  TBaseSceneNode* m_BoxRoot = nullptr;
  TSceneNode* m_Background = nullptr;
  TBaseSceneNode* m_Exit = nullptr;
  TBaseSceneNode* m_MouseClickShield = nullptr;
  TVideoSceneNode* m_Video = nullptr;
  TVideoSceneNode* m_BoxVideo = nullptr;
  TSceneNode* m_TopPages = nullptr;
  TSceneNode* m_PopUpTown = nullptr;
  TSceneNode* m_MiddleTowerMask = nullptr;

  TSceneNode* m_Sky = nullptr;
  TSceneNode* m_Moon = nullptr;
  TSceneNode* m_Sun = nullptr;
  TSceneNode* m_Stars = nullptr;

  TBrazier m_Braziers[3];
  TSceneNode* m_PhoenixArm = nullptr;
  TSceneNode* m_Phoenix = nullptr;
  TBaseSceneNode* m_PhoenixEmitter = nullptr;
  TSceneNode* m_StoneArm = nullptr;
  TSceneNode* m_Stone = nullptr;
  TSceneNode* m_StoneArmClip = nullptr;

  TSceneNode* m_LeftBottomPullTab = nullptr;
  TSceneNode* m_RightBottomPullTab = nullptr;
  TSceneNode* m_LeftSlider = nullptr;
  TSceneNode* m_RightSlider = nullptr;
  TSceneNode* m_LeftDiscMask = nullptr;
  TSceneNode* m_RightDiscMask = nullptr;
  TSceneNode* m_LeftSliderStencilMask = nullptr;
  TSceneNode* m_RightSliderStencilMask = nullptr;
  TStencilSceneNode* m_LeftSliderStencilSceneNode = nullptr;
  TStencilSceneNode* m_RightSliderStencilSceneNode = nullptr;
  TBaseSceneNode* m_LeftGardenerDiscHotSpot = nullptr;
  TBaseSceneNode* m_RightGardenerDiscHotSpot = nullptr;
  TSceneNode* m_LeftGardenerDisc = nullptr;
  TSceneNode* m_RightGardenerDisc = nullptr;
  TSceneNode* m_FinalBox = nullptr;
  TInventoryItemSceneNode* m_Scroll = nullptr;

  // Sky, stars, sun and moon. The paths own their steps; the raw pointers are theirs.
  std::unique_ptr<TAnimationPath> m_SkyRotationAnim;
  TRotateByTimeAnim* m_SkyRotateByAnim = nullptr;
  TPendulumAnim* m_SkyPendulumAnim = nullptr;
  std::unique_ptr<TAnimationPath> m_StarsRotationAnim;
  TRotateByTimeAnim* m_StarsRotateByAnim = nullptr;
  TPendulumAnim* m_StarsPendulumAnim = nullptr;
  std::unique_ptr<TAnimationPath> m_MoonMovementAnim;
  TLinePathTimeAnim* m_MoonLinePathAnim = nullptr;
  TSpringAnim* m_MoonSpringAnim = nullptr;
  TScaleJiggleAnim* m_MoonJiggleAnim = nullptr;
  std::unique_ptr<TAnimationPath> m_SunMovementAnim;
  TLinePathTimeAnim* m_SunLinePathAnim = nullptr;
  TSpringAnim* m_SunSpringAnim = nullptr;
  TScaleJiggleAnim* m_SunJiggleAnim = nullptr;
  std::unique_ptr<TAnimationPath> m_MoonPopupAnim;
  TLinePathTimeAnim* m_MoonPopupLinePathAnim = nullptr;  // the copy's line
  TSpringAnim* m_MoonPopupSpringAnim = nullptr;          // the copy's spring
  std::unique_ptr<TAnimationPath> m_StarsPopupAnim;

  // Phoenix and stone.
  std::unique_ptr<TAnimationPath> m_PhoenixRotateBackAnim;
  TRotateByTimeAnim* m_PhoenixRotateByAnim = nullptr;
  TPendulumAnim* m_PhoenixPendulumAnim = nullptr;
  std::unique_ptr<TMouseRotationFixedPositionAnim> m_PhoenixMouseRotationAnim;
  std::unique_ptr<TAlphaAnim> m_PhoenixFadeInAnim;
  std::unique_ptr<TPendulumDiffEqAnim> m_PhoenixPopUpAnim;
  std::unique_ptr<TPendulumDiffEqAnim> m_StoneArmAnim;

  // Discs, box and scroll.
  std::unique_ptr<TMouseDragOnLineAnim> m_LeftBottomPullTabMouseDragAnim;
  TMouseDragProgressListener* m_leftBottomPullTabMouseProgress = nullptr;  // the drag's
  std::unique_ptr<TLinePathTimeAnim> m_LeftSliderAnim;
  std::unique_ptr<TScaleTimeAnim> M_leftBottomPullTabScale;
  std::unique_ptr<THorizontalMouseDragAnim> m_RightBottomPullTabMouseDragAnim;
  std::unique_ptr<TVectorTimePathAnim> m_LeftBottomPullTabPopupAnim;
  std::unique_ptr<TVectorTimePathAnim> m_RightBottomPullTabPopupAnim;
  std::unique_ptr<TDelayAnim> m_StartBoxDelayAnim;
  std::unique_ptr<TAlphaAnim> m_ScrollAlphaAnim;

 private:
  void CreateObjects();
  void CreateSky();
  void CreatePhoenix();
  void CreateBottomTabs();
  void CreateSliders();
  void CreateBraziers();
  void CreateDiscHotSpots();
  void CreateBrazierEmitters();
  void CreateBox();
  void CreateAnimations();
  void CreateSkyAnimations();
  void CreateBrazierAnimations();
  void CreateDiscAnimations();
  void ApplySaveState();
  bool FlamePlaced(int32_t brazier) const;
  void SetFlamePlaced(int32_t brazier);
  // The pop-ups that stopped listeners may have been freed from: the record decides.
  void StopPopups();
  TSceneNode* NewPage(const std::string& name, const std::string& file, float x, float y);

  std::unique_ptr<TU1PopupSaveState> m_ownRecord;
  bool m_Built = false;  // the constructor has run
};
