#pragma once
// Kind 40, "WCSundial": the city's sundial in a rectangle frame. An eye disc lies over the
// second piece slot; once it is taken the two sundial pieces go in (either order), a glow
// brings up four concentric rings, and the rings are dragged round until each is upright
// (within 8 degrees, where it snaps and locks). With all four upright the dial lights, the
// city turns to day and the close-up closes itself. The skip gauge runs once both pieces
// are in; a skip locks the rings where they stand.
#include <array>
#include <memory>

#include "core/records/closeups_two_records.h"
#include "scene/nodes/scene_node.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TAnimationPath;
class TInventoryItemSceneNode;
class TMouseRotationFixedPositionAnim;
class TWCSundialVignette;

// A piece slot (1 or 2): the dark piece shows until the piece is placed, then the normal
// one fades in over it. The node itself is transparent until placed.
class TWCSundialVignettePiece : public TBaseSceneNode {
 public:
  TWCSundialVignettePiece(int32_t id, TWCSundialVignette* vignette);
  ~TWCSundialVignettePiece() override;
  void FadeIn();
  void ShowNormal();
  void OnFadedIn();
  int32_t ID() const { return m_ID; }

  TWCSundialVignette* m_WCSundialVignette;  // owner
  int32_t m_ID;
  TSceneNode* m_DarkPiece = nullptr;  // children
  TSceneNode* m_NormalPiece = nullptr;
  std::unique_ptr<TAlphaAnim> m_AlphaAnim;
};

// A ring (0 innermost, on top) turned by dragging about its centre.
class TWCSundialRing : public TSceneNode {
 public:
  TWCSundialRing(TWCSundialVignette* vignette, int32_t id, const TVec3& position);
  ~TWCSundialRing() override;
  void FadeIn();
  void OnPress();
  void OnRotateFrame();
  void OnRelease();
  void OnFadeInFinished();
  int32_t ID() const { return m_ID; }

  int32_t m_ID;
  TWCSundialVignette* m_SundialVignette;  // owner
  std::unique_ptr<TMouseRotationFixedPositionAnim> m_RotationAnim;
  std::unique_ptr<TAlphaAnim> m_AlphaAnim;
};

class TWCSundialVignette : public TRectangleVignette {
 public:
  // Without a record (none from the profile) the close-up keeps one of its own.
  explicit TWCSundialVignette(TWCSundialSaveState* saveState);
  ~TWCSundialVignette() override;

  void OnVignetteOpened() override;
  void OnVignetteClosed() override;
  void OnSkip() override;

  void OnSymbolClick();
  void OnPuzzlePiecePressed(TWCSundialVignettePiece* sender);
  void Show3PieceGlow();
  void FadeInRings();
  void HidePuzzlePieces();
  void OnRingPieceCompleted(int32_t ringID);
  void OnSolvedAnimFinished();

  TWCSundialSaveState* SaveState() const { return m_SaveState; }
  TWCSundialVignettePiece* Piece(int32_t id) const { return m_PuzzlePiece[static_cast<size_t>(id - 1)]; }
  TWCSundialRing* Ring(int32_t id) const { return m_Rings[static_cast<size_t>(id)]; }

  TBaseSceneNode* m_Root = nullptr;  // the tree's, from here down
  TSceneNode* m_Background = nullptr;
  TSceneNode* m_LitBackground = nullptr;
  TWCSundialSaveState* m_SaveState;
  TInventoryItemSceneNode* m_Symbol = nullptr;
  std::array<TWCSundialVignettePiece*, 2> m_PuzzlePiece{};
  std::array<TWCSundialRing*, 4> m_Rings{};
  TSceneNode* m_3PieceGlow = nullptr;
  TSceneNode* m_SolvedLightGlow = nullptr;
  TSceneNode* m_SolvedFireGlow = nullptr;
  std::unique_ptr<TAnimationPath> m_3PieceGlowAnim;  // owns its two fades
  TAlphaAnim* m_3PieceGlowFadeInAnim = nullptr;
  TAlphaAnim* m_3PieceGlowFadeOutAnim = nullptr;
  std::unique_ptr<TAnimationPath> m_SolvedAnim;  // owns its fades and the pause
  // The names are crossed over: the first fades the fire in, the second the light.
  TAlphaAnim* m_SolvedLightAlphaAnim = nullptr;
  TAlphaAnim* m_SolvedLightFireAnim = nullptr;

 private:
  TWCSundialVignette(TWCSundialSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void ApplySaveState();
  std::unique_ptr<TWCSundialSaveState> m_ownRecord;
};
