#pragma once
// The pirate card's ship: the hull that takes the cannon and the coconuts, the coconut
// pile that loads the cannon, the mast that springs up once the sharks are dead, the sail
// the player sketches over a guide line, the flag, the anchor that drops at the island,
// and the holder in which the pirate rides.
//
// The sail sketch (TPirateCardSailOutline) is a small tracing game: brush stamps follow
// the mouse while the charcoal is pressed, are rendered into a texture, and at the end of
// each stroke the texture's alpha is compared with the guide line's. The comparison is
// the pure function EvaluateSailStroke, so it can be checked over small buffers.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vectors.h"
#include "scene/nodes/scene_node.h"

class TAlphaAnim;
class TAnimationPath;
class TBatchSpriteSceneNode;
class TLinePathTimeAnim;
class TPirateCardCannon;
class TPirateCardLevel;
class TPirateCardLevelSaveState;
class TPirateCardSailOutline;
class TRenderToTextureSceneNode;
class TRotateByTimeAnim;
class TSpringAnim;
class TStencilSceneNode;
class TVectorTimePathAnim;

// What one stroke scored: the share of all pixels where stroke and guide agree (both
// inked or both empty), and the share of the guide's pixels that the stroke covers.
struct TSailStrokeScore {
  float match = 0;
  float darkMatch = 0;
  int32_t guidePixels = 0;
};
// guide and canvas: count alpha bytes each. A guide without a single inked pixel gives a
// dark match of 0.
TSailStrokeScore EvaluateSailStroke(const uint8_t* guide, const uint8_t* canvas, size_t count);
// A good trace, or any stroke from the third on.
bool SailStrokeAccepted(const TSailStrokeScore& score, int32_t numTries);
// The brush stamps between last frame's point and this frame's: one per unit of travel,
// from the old point towards the new one, stopping short of the new point.
std::vector<TVec3> SailStampPoints(const TVec3& from, const TVec3& to);

class TPirateCardShip : public TBaseSceneNode {
 public:
  TPirateCardShip(TPirateCardLevel* level, const TVec3& position);
  ~TPirateCardShip() override;

  void AddPirate(TBaseSceneNode* pirate);
  void StartIdleAnimation();
  // Rebuilds what shows from the record (mast, hull, cannon, pile, sail, anchor, voyage).
  void ApplySaveState();
  void StopAllAnimation();
  void PauseAllAnimations();
  void UnPauseAllAnimations();
  // The scurvy is cured: the hull takes the tools, with a glint for each still missing.
  void EnableShipEvents();
  // The hull's press (also the pirate's hand-over): cannon, coconuts, a tip or a refusal.
  void OnShipPressed();
  void OnShipTipPressed();
  void RevealMast();
  void OnMastRevealed();
  void EnableSailDrawArea();
  void OnSailScrivelIn();
  void OnSailFadedIn();
  // The pile's press: a tip while the cannon is missing or already loaded, else the
  // coconut rolls in and the pile waits for it.
  void LoadCannon();
  void OnCannonLoaded();
  void EnableCannon();
  void OnTravelAnimStarted();
  void MoveShipForIsland();
  void OnIslandReached();
  void OnAnchorPressed();
  void OnAnchorDropped();
  void OnScreenEnter();
  void OnScreenExit();

  TPirateCardLevelSaveState* SaveState() const { return m_SaveState; }

  TPirateCardLevel* m_PirateCardLevel;
  TPirateCardLevelSaveState* m_SaveState;  // not owned
  TBaseSceneNode* m_Root;        // child; every node below hangs under it
  TSceneNode* m_Mast;
  TSceneNode* m_Flag;
  TBaseSceneNode* m_PirateRoot;
  TSceneNode* m_Ship;            // hull
  TStencilSceneNode* m_AnchorStencilSceneNode;
  TSceneNode* m_AnchorMask;
  TBaseSceneNode* m_AnchorChain;
  TSceneNode* m_Chain;
  TSceneNode* m_Anchor;
  TSceneNode* m_ChainMask;
  TSceneNode* m_Sail;
  TPirateCardSailOutline* m_SailGuide;
  TPirateCardCannon* m_Cannon;
  TSceneNode* m_Coconuts;

  TRotateByTimeAnim* m_IdleRotationAnim = nullptr;   // owned by the idle path
  TLinePathTimeAnim* m_IdleLinePathAnim = nullptr;   // owned by the idle path
  std::unique_ptr<TAnimationPath> m_IdleBounceAnim;
  std::unique_ptr<TSpringAnim> m_MastRevealAnim;
  std::unique_ptr<TVectorTimePathAnim> m_ShipMoveForIslandAnim;
  std::unique_ptr<TAlphaAnim> m_SailAlphaAnim;
  std::unique_ptr<TVectorTimePathAnim> m_AnchorDropAnim;

 private:
  void InitAnimations();
  void AddGlint(const char* name, const TVec3& at);
  void ShowDialog(const char* label);
  // The hull is armed once both tools are on board: it takes no more presses.
  void ArmedDialogOrNext(const char* missingDialog, bool otherPlaced);
  void SetFramesPlaying(bool playing);
};

class TPirateCardSailOutline : public TBaseSceneNode {
 public:
  explicit TPirateCardSailOutline(TPirateCardShip* ship);
  ~TPirateCardSailOutline() override;

  // Stamps the brush along the mouse's travel while a stroke is under way.
  void Update(TMatrixStack& stack, TCamera* camera, float frameTime) override;

  void EnableDrawArea();
  void OnDrawingAreaPressed();
  void OnDrawingAreaReleased();
  void StartDrawing();
  void StopDrawing();
  // Reads the canvas back, scores the stroke against the guide, accepts or rejects it.
  void Evaluate();
  // The canvas's alpha as last read back (width x height of the guide).
  TRenderToTextureSceneNode* Canvas() const { return m_Canvas; }

  TPirateCardShip* m_PirateCardShip;
  TSceneNode* m_SailOutline;
  TBatchSpriteSceneNode* m_BrushStroke;
  TRenderToTextureSceneNode* m_Canvas;
  bool m_CurrentlyDrawing = false;
  std::unique_ptr<TVec3> m_CurrentMousePos;
  std::unique_ptr<TVec3> m_OldMousePos;
  std::unique_ptr<TAlphaAnim> m_OutlineAlphaAnim;
  int32_t m_NumTries = 0;

 private:
  TVec3 MouseInBrushSpace() const;
};
