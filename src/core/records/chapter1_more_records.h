#pragma once
// The records of the journal, the lion eye, the foyer wall sketches, the bell, the compass
// ring and the hex aim. Each writes the 11 base bytes of every close-up record and then its
// own fields in the order declared here; the compass keeps its arrangement only in memory.
#include <array>
#include <cstdint>

#include "core/save_state_registries.h"

class TFrankJournalSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_comboTaken = false;
  int32_t m_pageNumber = 0;  // the page shown; not written
};

class TLionEyeSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_leftTearPlaced = false;
  bool m_rightTearPlaced = false;
  bool m_canvasTaken = false;
};

class TTFSketchesSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_lampTaken = false;
  bool m_noteTaken = false;
  bool m_shovelTaken = false;
};

class TBellVignetteSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;
  // Indexes outside 0..2 read false and write nothing.
  bool GetFlameGrabbed(int32_t index) const;
  void SetFlameGrabbed(int32_t index, bool flag);

  bool m_phoenixPlaced = false;
  std::array<bool, 3> m_flameGrabbed{};
};

// The compass: 18 pieces on 18 places in three rings of six. A new record has every piece
// in its own place; nothing beyond the base is written, so a loaded profile starts solved.
class TCompassVignetteSaveState : public TVignetteBaseSaveState {
 public:
  static constexpr int32_t kPieces = 18;
  TCompassVignetteSaveState();

  int32_t GetPosID(int32_t piece) const;
  void SetPosID(int32_t piece, int32_t place);
  // The piece in the place; -1 when none.
  int32_t GetPieceID(int32_t place) const;
  // The place after this one in its ring (the sixth wraps to the first); -1 for a place in
  // no ring.
  int32_t NextPos(int32_t place) const;
  // The piece in the place after the piece's place.
  int32_t GetNextPieceID(int32_t piece) const;
  void CompletePosID();
  void ResetPosID();
  void InitSeq();
  void InitSolution();

  std::array<int32_t, kPieces> m_posID{};
  std::array<std::array<int32_t, 6>, 3> m_seq{};
  std::array<int32_t, kPieces> m_solution{};
};

// The seven places of the hex aim, one signed byte on disk.
enum EHexLocation : int8_t {
  HEX_NULL = -1,
  HEX_TopLeft = 0,
  HEX_TopCenter = 1,
  HEX_TopRight = 2,
  HEX_BottomLeft = 3,
  HEX_BottomCenter = 4,
  HEX_BottomRight = 5,
  HEX_Center = 6,
  NUM_HEXES = 7
};

// Whether two places neighbour each other: the centre every ring place, each ring place
// the two beside it; anything else nothing.
bool AreAdjacentLocations(EHexLocation a, EHexLocation b);

class THexAimSaveState : public TVignetteBaseSaveState {
 public:
  THexAimSaveState();
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  EHexLocation GetHexLocation(int32_t tile) const;
  void SetHexLocation(int32_t tile, EHexLocation place);
  void ConnectHex(int32_t a, int32_t b);
  void ConnectHexes(int32_t a, int32_t b);
  bool AreConnected(int32_t a, int32_t b) const;
  // Whether the two tiles' places neighbour each other.
  bool AreAdjacent(int32_t a, int32_t b) const;
  // Every linked pair on neighbouring places.
  bool IsComplete() const;
  void InitConnections();

  std::array<EHexLocation, NUM_HEXES> m_hexLocations{};
  std::array<std::array<bool, NUM_HEXES>, NUM_HEXES> m_connections{};
};
