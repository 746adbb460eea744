#pragma once
// Kind 2, "CompassVignette": a compass face of 18 triangular pieces on 18 places that form
// three rings of six. A press swaps a piece with the piece in the next place of its ring;
// the pointer over a piece lights it and the one it would swap with. There is no
// completion test and no skip action. No screen set lists this kind, so in play it is
// never built; its record is kept all the same.
#include <array>
#include <memory>

#include "core/records/chapter1_more_records.h"
#include "scene/nodes/scene_node.h"
#include "vignettes/vignette_frames.h"

class TAlphaPulsateAnim;
class TCompassVignette;

class TCompassPiece : public TSceneNode {
 public:
  TCompassPiece(TCompassVignette* vignette, int32_t id, const std::string& path);
  ~TCompassPiece() override;
  void StartGlow();
  void StopGlow();
  void FadeIn() {}

  TCompassVignette* m_vignette;
  int32_t m_id;
  std::unique_ptr<TAlphaPulsateAnim> m_glowAnim;  // never started
};

class TCompassVignette : public TCircleVignette {
 public:
  static constexpr int32_t kPlaces = TCompassVignetteSaveState::kPieces;
  explicit TCompassVignette(TCompassVignetteSaveState* saveState);
  ~TCompassVignette() override;

  void PlacePiece(int32_t place, int32_t piece, bool animate);
  void RemovePiece(int32_t piece);
  void SwapPieces(int32_t placeA, int32_t placeB, bool animate);
  void OnPiecePressed(int32_t id);
  void OnPieceMouseOver(int32_t id);
  void OnPieceMouseOut(int32_t id);

  TCompassVignetteSaveState* m_saveState;
  TBaseSceneNode* m_root = nullptr;
  TSceneNode* m_background = nullptr;
  std::array<float, kPlaces> m_posRot{};
  std::array<TBaseSceneNode*, kPlaces> m_posNode{};
  std::array<TCompassPiece*, kPlaces> m_pieces{};
  TSceneNode* m_outerRing = nullptr;
  TSceneNode* m_innerRing = nullptr;

 private:
  TCompassVignette(TCompassVignetteSaveState* saveState, TSceneNode* background);
  void CreateObjects();
  void CreatePosNodes();
  void CreatePieces();
  void CreateAnimations() {}
  void ApplySaveState();
  TCompassPiece* Piece(int32_t piece) const;
  std::unique_ptr<TCompassVignetteSaveState> m_ownRecord;
};
