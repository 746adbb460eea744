#pragma once
// Kind 52, "StainedGlassWindow": a full-screen empty window frame with its front panel,
// and an exit strip along the bottom. The player drops stacks of glass pieces and red
// stars from the inventory onto the window (they scatter beside the frame), then drags
// each of the 46 pieces (window_glass.h) onto its place and turns it upright; in place it
// snaps in behind the front panel. With every piece in place the finished window lights
// up and, 3.6 s later, the game goes on to the crypt interior. The close-up never
// completes its record: a finished window shows only the final picture.
//
// Placed pieces always form a prefix of each kind's indexes (nine glass pieces lie there
// from the start; drops add from the first missing index on), so the number placed is the
// next index to add.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/records/window_records.h"
#include "platform/vectors.h"
#include "scene/collision/bounding_volume.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TDelayAnim;
class TFadeHoldFadeAnim;
class TSceneNode;
class TWindowPiece;

class TWindowPuzzleVignette : public TPersistentVignette {
 public:
  static constexpr int32_t kGlass = TWindowPuzzleSaveState::kGlass;
  static constexpr int32_t kStars = TWindowPuzzleSaveState::kStars;

  explicit TWindowPuzzleVignette(TWindowPuzzleSaveState* saveState);
  ~TWindowPuzzleVignette() override;

  bool Update(float frameTime) override;
  void OnVignetteOpened() override;
  void OnVignetteClosed() override;
  void OnSkip() override;

  void EnableClicks();
  void DisableClicks();
  void OnWindowClick();
  static bool ItemIsPiece(const std::string& item);
  void AddPieceToWindow(const std::string& item, bool animate);
  void AddGlassPiecesToWindow(int32_t count, bool animate);
  void AddStarPiecesToWindow(int32_t count, bool animate);
  void CheckDropBoxCursor();
  // Pulls the square of side size around pos inside the drop area; true when it moved.
  bool AdjustPos(TVec3& pos, float size) const;
  void CheckWinState();
  void StartWinState();
  void FadeFinal(bool animate);
  void OnFinalFadeInStop();
  void OnFinalDelayStop();
  void OnExitPress();

  // What the pieces report, each with its kind and index.
  void OnAddToWindow(EWindowPieceType type, int32_t index);
  void OnPieceDragRelease(EWindowPieceType type, int32_t index);
  void OnPieceRotateRelease(EWindowPieceType type, int32_t index);
  void OnPieceMoveFrame(EWindowPieceType type, int32_t index);
  void OnSnapToFinal(EWindowPieceType type, int32_t index);
  bool IsPieceComplete(EWindowPieceType type, int32_t index) const;
  // The target place; the origin for a kind or index out of range.
  TVec3 GetPieceDesiredPos(EWindowPieceType type, int32_t index) const;
  TVec3 StoredPos(EWindowPieceType type, int32_t index) const;
  static TVec3 GetGlassDesiredPos(int32_t index);
  static TVec3 GetStarDesiredPos(int32_t index);
  bool IsGlassDesiredPos(int32_t index) const;
  bool IsGlassDesiredAngle(int32_t index) const;
  bool IsGlassComplete(int32_t index) const;
  bool IsStarDesiredPos(int32_t index) const;
  bool IsStarDesiredAngle(int32_t index) const;
  bool IsStarComplete(int32_t index) const;

  TWindowPuzzleSaveState* SaveState() const { return m_saveState; }
  TWindowPiece* CurrDragPiece() const { return m_currDragPiece; }
  void SetCurrDragPiece(TWindowPiece* piece) { m_currDragPiece = piece; }
  TWindowPiece* Piece(EWindowPieceType type, int32_t index) const;
  TBaseSceneNode* Exit() const { return m_Exit; }
  TBaseSceneNode* DropBox() const { return m_DropBox; }
  TBaseSceneNode* BehindPanel() const { return m_behindPanel; }
  TSceneNode* Background() const { return m_Background; }
  TSceneNode* Foreground() const { return m_foreground; }
  TSceneNode* Final() const { return m_final; }
  TSceneNode* FinalGlow() const { return m_finalGlow; }

 private:
  void CreateObjects();
  void CreateAnimations();
  void ApplySaveState();
  void AddPiecesToWindow(EWindowPieceType type, int32_t count, bool animate);

  TBaseSceneNode* m_root = nullptr;
  TWindowPuzzleSaveState* m_saveState;
  std::unique_ptr<TWindowPuzzleSaveState> m_ownRecord;
  TSceneNode* m_Background = nullptr;
  TSceneNode* m_foreground = nullptr;
  TBaseSceneNode* m_Exit = nullptr;
  TBaseSceneNode* m_DropBox = nullptr;
  TBoundingBox* m_dropVolume = nullptr;  // the drop area's
  TBaseSceneNode* m_behindPanel = nullptr;
  std::array<TWindowPiece*, kGlass> m_glassPieces{};
  std::array<TWindowPiece*, kStars> m_starPieces{};
  TSceneNode* m_final = nullptr;
  std::unique_ptr<TAlphaAnim> m_finalFadeIn;
  TSceneNode* m_finalGlow = nullptr;
  std::unique_ptr<TFadeHoldFadeAnim> m_finalGlowFade;
  TBaseSceneNode* m_bgRoot = nullptr;
  std::unique_ptr<TDelayAnim> m_finalDelay;
  TWindowPiece* m_currDragPiece = nullptr;
  TBaseSceneNode* m_emitterFinal = nullptr;
};
