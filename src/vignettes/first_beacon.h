#pragma once
// The first beacon's lamp: a full-screen close-up beside the living scene. The lamp is a
// hexagon of six triangular pieces; a peg between two places swings both pieces half a
// turn around itself so they trade places, and a peg on the top place turns its piece by
// 120 degrees. Five glyph letters light as the places from the lower left to the upper
// right hold their own piece at its own angle; when all six do, the beacon is lit: task
// step, cut-scene of the flame and the beacon's screen set.
//
// Every move is written to the record when it starts. The first build of a profile
// shuffles the pieces over the places (each place keeps its angle). A build runs on the
// loading thread: it lights the letters of right places at once, silently, and a lamp
// that is already solved owes its win, which runs at the first update after opening.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/deferred_effects.h"
#include "core/records/beacon_staff_records.h"
#include "platform/vectors.h"
#include "scene/nodes/scene_node.h"
#include "vignettes/vignette_frames.h"

class TAlphaAnim;
class TCirclePathAnim;
class TRotateByAnim;
class TFirstBeaconVignette;

// One triangular piece of the lamp.
class TBeaconPiece : public TSceneNode {
 public:
  TBeaconPiece(const std::string& name, const std::string& path, int32_t pieceID, int32_t slotID);

  int32_t m_PieceID;
  int32_t m_SlotID;
  float m_EndAngle = 0.0f;  // the rotation the current move ends on
};

// A peg between the places m_LeftShape and m_RightShape: a press swaps their pieces.
class TPivotPoint : public TSceneNode {
 public:
  explicit TPivotPoint(TFirstBeaconVignette* parent);
  ~TPivotPoint() override;

  void SetLeftShape(int32_t slot) { m_LeftShape = slot; }
  void SetRightShape(int32_t slot) { m_RightShape = slot; }
  void AddAdjacent(TBaseSceneNode* peg) { m_Adjacents.push_back(peg); }
  void TurnOffAdjacent();
  void TurnOnAdjacent();
  void OnPress();
  void OnPathEndLeft();
  void OnPathEndRight();
  // Where on its circle around the peg a piece starts (0 straight above, clockwise): the
  // angle of the cosine, mirrored when the piece lies left of the peg (crossZ > 0).
  static float CircleStartDegree(float cosine, float crossZ);

  int32_t m_LeftShape = 0;
  int32_t m_RightShape = 0;
  TFirstBeaconVignette* m_Parent;
  std::unique_ptr<TCirclePathAnim> m_CircleAnim1;
  std::unique_ptr<TCirclePathAnim> m_CircleAnim2;
  std::unique_ptr<TRotateByAnim> m_RotateAnim1;
  std::unique_ptr<TRotateByAnim> m_RotateAnim2;
  TVec3 m_rightPos;
  TVec3 m_leftPos;
  std::vector<TBaseSceneNode*> m_Adjacents;
};

// The peg on the top place: a press turns its piece by 120 degrees.
class TPivotPointOne : public TSceneNode {
 public:
  explicit TPivotPointOne(TFirstBeaconVignette* parent);
  ~TPivotPointOne() override;

  void SetShape(int32_t slot) { m_Shape = slot; }
  void AddAdjacent(TBaseSceneNode* peg) { m_Adjacents.push_back(peg); }
  void TurnOffAdjacent();
  void TurnOnAdjacent();
  void OnPress();
  void OnAnimEnd();

  int32_t m_Shape = 0;
  TFirstBeaconVignette* m_Parent;
  std::unique_ptr<TRotateByAnim> m_RotateAnim;
  std::vector<TBaseSceneNode*> m_Adjacents;
};

// Kind 17, "FirstBeacon".
class TFirstBeaconVignette : public TPersistentVignette {
 public:
  static constexpr int32_t kNumSlots = 6;

  explicit TFirstBeaconVignette(TFirstBeaconSaveState* saveState);
  ~TFirstBeaconVignette() override;

  // Runs a win still owed by the build, then the base's update.
  bool Update(float frameTime) override;
  void OnSkip() override;

  // The place's position relative to m_base.
  static TVec3 GetPosition(int32_t slot);
  TBeaconPiece* GetInnerIndex(int32_t slot) const;
  void SetInnerIndex(int32_t slot, TBeaconPiece* piece);
  void DisablePivots();
  void EnablePivots();
  void RandomizePieces();
  // RandomizePieces until the lamp is not solved.
  void ShuffleUnsolved();
  // Lights and dims the letters; all six places right: the achievement flag and the win.
  void CheckWinState();
  void StartWinState();
  void OnExitPress();
  void OnTipBeaconPress();

  // Whether the place's piece and angle are right (angles in -180..180, bounds inclusive).
  static bool IsSlotRight(int32_t slot, const std::string& visualName, float rotation);
  bool AllSlotsRight() const;
  // Ends a move on its exact angle (wrapped) and, with the position, on its place.
  void LandPiece(TBeaconPiece* piece, bool position);

  TFirstBeaconSaveState* m_saveState;
  TBaseSceneNode* m_root = nullptr;
  TBaseSceneNode* m_base = nullptr;
  TSceneNode* m_Background = nullptr;
  TSceneNode* m_Mainground = nullptr;
  TSceneNode* m_Moonlight = nullptr;
  TBaseSceneNode* m_Exit = nullptr;
  TBaseSceneNode* m_tipBeacon = nullptr;
  std::array<TSceneNode*, 5> m_Letters{};  // m_Letter1 .. m_Letter5
  std::array<std::unique_ptr<TAlphaAnim>, 5> m_LetterFadeIns;
  std::array<std::unique_ptr<TAlphaAnim>, 5> m_LetterFadeOuts;
  std::vector<TPivotPoint*> m_PivotPoints;  // the tree's
  TPivotPointOne* m_PivotPointOne = nullptr;  // the tree's
  std::array<TBeaconPiece*, kNumSlots> m_InnerPieces{};  // by place; the tree's
  bool m_WinStarted = false;
  TDeferredEffects m_Deferred;

 private:
  void CheckLetters(bool restoring);
  void LightLetter(int32_t letter, bool restoring);
  std::unique_ptr<TFirstBeaconSaveState> m_ownRecord;
};
