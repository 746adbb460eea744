#pragma once
// The library pop-up book's paper mechanisms worked by pull tabs: two bookcases whose
// panels slide apart over a note and a beacon, two book faces whose brows and mouth move,
// and the left-most bookcase whose tab uncovers the lever that opens the page's doors.
//
// All share one shape: a tab slides out of the page, the player drags it along a fixed
// line, and the drag's progress drives the mechanism's moves directly, so the mechanism
// follows the hand and stays where the tab is let go until the next drag or opening.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/vectors.h"
#include "scene/nodes/base_scene_node.h"

class TAlphaPulsateAnim;
class TAnimationPath;
class TBaseAnimation;
class TBaseTimeAnimation;
class TLBPopupBookHooks;
class TLinePathTimeAnim;
class TMouseDragOnLineAnim;
class TMouseDragProgressListener;
class TRotateByTimeAnim;
class TSceneNode;

// The shared shape: the tab, its reveal, its drag and the listener that turns the drag's
// progress into the mechanism's moves.
class TLBPopupPullTabNode : public TBaseSceneNode {
 public:
  ~TLBPopupPullTabNode() override;

  virtual void OnTabPress();
  virtual void OnTabRelease();
  void StartTabDrag();
  void StopTabDrag();
  // Animate: the tab slides out, taking presses at the end. Otherwise it is out at once.
  virtual void EnableTab(bool animate);
  virtual void EnableMouse(bool enabled);
  virtual void Reset();
  // The drag's progress along the tab's line, 0..1.
  float TabProgress() const;

  TLBPopupBookHooks* m_vignette;  // not owned
  TSceneNode* m_tab = nullptr;
  std::unique_ptr<TLinePathTimeAnim> m_tabReveal;
  std::unique_ptr<TMouseDragOnLineAnim> m_tabDrag;
  TMouseDragProgressListener* m_tabDragListener = nullptr;  // owned by the drag

 protected:
  // Positions in the node's own space.
  struct TTabLine {
    TVec3 revealFrom, revealTo;  // the tab's reveal; the drag starts at revealTo
    TVec3 dragEnd;
    bool followMouseX;
  };
  TLBPopupPullTabNode(TLBPopupBookHooks* vignette, const std::string& name, const TVec3& at);
  // The tab picture at the reveal's start, taking presses and releases.
  void CreateTab(const std::string& name, const TTabLine& line, bool anchorAtCentre, const TVec3& anchor);
  // The reveal and the drag; the drag drives the moves in the order given.
  void CreateTabAnimations(const std::vector<TBaseTimeAnimation*>& driven);
  // Puts a driven move back at its start (progress 0).
  static void Rewind(TBaseTimeAnimation* animation);
  // Drops the stop listeners and stops each of them.
  static void Quiet(std::initializer_list<TBaseAnimation*> animations);

  TTabLine m_line{};
  std::vector<TBaseTimeAnimation*> m_driven;  // not owned
};

class TLBPopupMidRightBookCase : public TLBPopupPullTabNode {
 public:
  explicit TLBPopupMidRightBookCase(TLBPopupBookHooks* vignette);
  ~TLBPopupMidRightBookCase() override;

  void Reset() override;
  bool CanReachNote() const;
  void ActivateNote(bool active);
  void OnNoteMouseOver();
  void OnNotePress();

  TSceneNode* m_case = nullptr;
  TSceneNode* m_upperPanel = nullptr;
  TSceneNode* m_lowerPanel = nullptr;
  TBaseSceneNode* m_note = nullptr;
  std::unique_ptr<TLinePathTimeAnim> m_upperPanelMove;
  std::unique_ptr<TLinePathTimeAnim> m_lowerPanelMove;
};

class TLBPopupMidLeftBookCase : public TLBPopupPullTabNode {
 public:
  explicit TLBPopupMidLeftBookCase(TLBPopupBookHooks* vignette);
  ~TLBPopupMidLeftBookCase() override;

  void Reset() override;
  bool CanReachBeacon() const;
  void ActivateBeacon(bool active);
  void OnBeaconMouseOver();
  void OnBeaconPress();
  void TakeBeacon();
  void ApplySaveState();

  TSceneNode* m_case = nullptr;
  TSceneNode* m_leftPanel = nullptr;
  TSceneNode* m_rightPanel = nullptr;
  TSceneNode* m_beacon = nullptr;
  std::unique_ptr<TLinePathTimeAnim> m_leftPanelMove;
  std::unique_ptr<TLinePathTimeAnim> m_rightPanelMove;
};

// The two faces differ only in their pictures and numbers.
class TLBPopupBookFace : public TLBPopupPullTabNode {
 public:
  ~TLBPopupBookFace() override;
  void Reset() override;

  TSceneNode* m_face = nullptr;
  TSceneNode* m_leftBrow = nullptr;
  TSceneNode* m_rightBrow = nullptr;
  TSceneNode* m_mouth = nullptr;
  TSceneNode* m_leftBrowShadow = nullptr;
  TSceneNode* m_rightBrowShadow = nullptr;
  std::unique_ptr<TLinePathTimeAnim> m_leftBrowMove, m_rightBrowMove, m_mouthMove, m_leftBrowShadowMove,
      m_rightBrowShadowMove;
  std::unique_ptr<TRotateByTimeAnim> m_leftBrowRotate, m_rightBrowRotate, m_mouthRotate, m_leftBrowShadowRotate,
      m_rightBrowShadowRotate;

  // One moving part: its picture name (also its file name with ".png"), start, end of
  // its move and its turn.
  struct TFacePart {
    const char* name;
    TVec3 start, end;
    float turn;
  };
  // Parts in creation order: left brow shadow, right brow shadow, left brow, right brow,
  // mouth.
  struct TFaceLayout {
    const char* nodeName;
    TVec3 at;
    const char* tabName;
    TVec3 tabStart, tabOut, dragEnd;
    const char* faceName;
    const char* faceImage;
    TFacePart parts[5];
  };

 protected:
  TLBPopupBookFace(TLBPopupBookHooks* vignette, const TFaceLayout& layout);

 private:
  const TFaceLayout& m_layout;
};

class TLBPopupRightBookFace : public TLBPopupBookFace {
 public:
  explicit TLBPopupRightBookFace(TLBPopupBookHooks* vignette);
};

class TLBPopupLeftBookFace : public TLBPopupBookFace {
 public:
  explicit TLBPopupLeftBookFace(TLBPopupBookHooks* vignette);
};

class TLBPopupLeftBookCase : public TLBPopupPullTabNode {
 public:
  explicit TLBPopupLeftBookCase(TLBPopupBookHooks* vignette);
  ~TLBPopupLeftBookCase() override;

  void EnableTab(bool animate) override { EnableTab(animate, false); }
  void EnableTab(bool animate, bool startEmitter);
  void OnTabRevealStop();
  void OnTabMoveStop();
  void OnLeverRevealStop();
  void OnTabRelease() override;
  bool IsTabComplete() const;
  void RevealLever(bool animate);
  void OnLeverPress();
  void EnableMouse(bool enabled) override;
  void ApplySaveState();
  void Reset() override;

  TSceneNode* m_bookCase = nullptr;
  TSceneNode* m_leftCover = nullptr;
  TSceneNode* m_rightPanel = nullptr;
  TSceneNode* m_lever = nullptr;
  TSceneNode* m_tabGlow = nullptr;
  TBaseSceneNode* m_tabEmitter = nullptr;
  std::unique_ptr<TLinePathTimeAnim> m_tabMove;
  std::unique_ptr<TLinePathTimeAnim> m_rightPanelMove;
  std::unique_ptr<TLinePathTimeAnim> m_leverReveal;
  std::unique_ptr<TAlphaPulsateAnim> m_tabGlowPulse;
  std::unique_ptr<TAnimationPath> m_leverPullPath;
  TRotateByTimeAnim* m_leverPull = nullptr;  // both owned by the path
  TRotateByTimeAnim* m_leverPullReturn = nullptr;
};
