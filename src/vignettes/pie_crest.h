#pragma once
// Kind 12, "PieWhole": a round crest with three empty segments into which the dragon, the
// castle and the queen pie pieces fit, in any order. Each placed piece also lights its
// crest in the screen set behind. The third flares the crest up and hands the whole pie,
// the key disc of the pedestal puzzle, to the player; the close-up then closes as done.
#include <memory>

#include "core/records/underground_records.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TAnimationPath;
class TDelayAnim;
class TSceneNode;

class TPieWholeVignette : public TCircleVignette {
 public:
  explicit TPieWholeVignette(TPieWholeSaveState* saveState);
  ~TPieWholeVignette() override;

  void OnClickSpacePress();
  void PlaceCastle();
  void PlaceDragon();
  void PlaceQueen();
  void CheckComplete();
  void InitiateFinalSequence();
  void OnFinalSequenceStop();
  void OnFusedPress();
  // The pieces and the glow go, the crests behind go out, and the close-up closes.
  void TakeFused();
  void DisableMouse();

  TPieWholeSaveState* m_saveState;
  TBaseSceneNode* m_fused = nullptr;
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  TSceneNode* m_castle = nullptr;
  TSceneNode* m_dragon = nullptr;
  TSceneNode* m_queen = nullptr;
  TSceneNode* m_glow = nullptr;
  std::unique_ptr<TAnimationPath> m_glowPath;
  // The path's.
  TAlphaAnim* m_glowFadeIn = nullptr;
  TDelayAnim* m_glowDelay = nullptr;
  TAlphaAnim* m_glowFadeOut = nullptr;
  TBaseSceneNode* m_clickSpace = nullptr;

 private:
  TPieWholeVignette(TPieWholeSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreateAnimations();
  void ApplySaveState();
  // A piece shows and the scene item behind lights; restoring leaves the scene's items
  // alone (it runs on the loading thread, and the screen set's own data already shows them).
  void Place(TSceneNode* piece, const char* sceneItem, bool restoring);
  std::unique_ptr<TPieWholeSaveState> m_ownRecord;
  bool m_restoring = false;
};
