#pragma once
// Kind 46, "CelloPuzzle": a torn billboard in the theatre alley, ten paper pieces lying
// scattered and turned by quarter turns. Piece 3 is missing until the player drops the
// billboard piece on the board. A piece drags by its middle (its picture less a 20-unit
// border) and turns a quarter by a click on that border; a piece dropped outside the
// board's box slides back in. When every piece lies within 80 units of its place and
// (nearly) upright, the pieces fade, a blank paper and a stone cello appear, and taking
// the cello completes the close-up. The skip gauge runs once the billboard piece lies on
// the board.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/records/window_records.h"
#include "platform/vectors.h"
#include "scene/nodes/scene_node.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TDelayAnim;
class TInventoryItemSceneNode;
class TLinePathAnim;
class TRotateByTimeAnim;
class TCelloPuzzleVignette;

class TCelloPuzzlePiece : public TSceneNode {
 public:
  TCelloPuzzlePiece(int32_t id, const std::string& name, const std::string& filePath, const TVec3& finalPos,
                    TCelloPuzzleVignette* vignette);
  ~TCelloPuzzlePiece() override;

  void StartPieceDrag();
  void StopPieceDrag();
  void OnRotateClick();
  void OnRotateDone();
  void OnMoveStop();
  void OnFadeOut();
  // Within 80 units of its place and turned less than 10 degrees either way.
  bool InCorrectPosition() const;

  TBaseSceneNode* DragCollision() const { return m_DragCollision; }
  TAlphaAnim* FadeOut() const { return m_FadeOut.get(); }
  TLinePathAnim* MoveOnScreen() const { return m_MoveOnScreen.get(); }
  TRotateByTimeAnim* RotateAnim() const { return m_RotateAnim.get(); }
  const TVec3& FinalPos() const { return m_FinalPos; }
  int32_t ID() const { return m_ID; }

 private:
  TBaseSceneNode* m_DragCollision = nullptr;
  TCelloPuzzleVignette* m_Vignette;
  TVec3 m_FinalPos;
  int32_t m_ID;
  std::unique_ptr<TLinePathAnim> m_MoveOnScreen;
  std::unique_ptr<TAlphaAnim> m_FadeOut;
  std::unique_ptr<TRotateByTimeAnim> m_RotateAnim;
};

class TCelloPuzzleVignette : public TRectangleVignette {
 public:
  static constexpr int32_t kPieces = TCelloPuzzleSaveState::kPieces;
  static constexpr int32_t kBillboardPiece = 3;

  explicit TCelloPuzzleVignette(TCelloPuzzleSaveState* saveState);
  ~TCelloPuzzleVignette() override;

  bool Update(float frameTime) override;
  void OnVignetteOpened() override;
  void OnSkip() override;

  // The place of piece i; the origin outside 0..9.
  static TVec3 GetFinalPos(int32_t i);
  void CheckWin(bool showHint);
  void SetWinState();
  void OnWinDelayDone();
  void OnBackgroundClick();
  void CelloClick();
  void OnCelloFadeIn();

  TCelloPuzzleSaveState* SaveState() const { return m_SaveState; }
  TSceneNode* Background() const { return m_Background; }
  TCelloPuzzlePiece* Piece(int32_t i) const { return m_Pieces[static_cast<size_t>(i)]; }
  TSceneNode* BlankPapers() const { return m_BlankPapers; }
  TInventoryItemSceneNode* Cello() const { return m_Cello; }
  TBaseSceneNode* CelloEmitter() const { return m_CelloEmitter; }

 private:
  TCelloPuzzleVignette(TCelloPuzzleSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreateAnimation();
  void ApplySaveState();
  void ShowBillboardPiece();

  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_Background = nullptr;
  TCelloPuzzleSaveState* m_SaveState;
  std::unique_ptr<TCelloPuzzleSaveState> m_ownRecord;
  std::array<TCelloPuzzlePiece*, kPieces> m_Pieces{};
  TSceneNode* m_BlankPapers = nullptr;
  TInventoryItemSceneNode* m_Cello = nullptr;
  std::unique_ptr<TAlphaAnim> m_PapersFadeIn;
  std::unique_ptr<TAlphaAnim> m_CelloFadeIn;
  TBaseSceneNode* m_CelloEmitter = nullptr;
  std::unique_ptr<TDelayAnim> m_WinDelay;
};
