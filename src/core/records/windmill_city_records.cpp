/*
 * Saves and restores the progress flags of two windmill city levels as plain bytes with no field
 * names or sizes. Each Decode therefore reads in exactly the order its Encode writes, and a flag
 * added or moved in one must change in the other. The door's record goes on with its skip gauge,
 * which encodes itself from the shared position.
 */
#include "core/records/windmill_city_records.h"

#include "platform/binary_codec.h"

void TWindmillCityGardenerLevelSaveState::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "gardener record");
  out.Bool(m_WindowOpened);
  out.Bool(m_SunDoorPieceTaken);
  out.Bool(m_DiscPiecesGiven);
}

void TWindmillCityGardenerLevelSaveState::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  in.Bool(m_WindowOpened);
  in.Bool(m_SunDoorPieceTaken);
  in.Bool(m_DiscPiecesGiven);
}

void TWCSunMoonDoorLevelSaveState::Encode(int32_t handle, int32_t& position) const {
  {
    TBinaryWriter out(handle, position, "sun and moon door record");
    out.Bool(m_SunRotateFinished);
    for (bool placed : m_DiscPiecePlaced) out.Bool(placed);
    out.Bool(m_AllDiscPiecesRotated);
    out.Bool(m_ConstellationPuzzleFinished);
    out.Bool(m_DragonPiecePickedUp);
  }
  // Position now stands 7 bytes on (1 + 3 + 1 + 1 + 1), where the gauge's own bytes begin.
  m_SkipTimerSaveState->Encode(handle, position);
}

void TWCSunMoonDoorLevelSaveState::Decode(int32_t handle, int32_t& position) {
  {
    TBinaryReader in(handle, position);
    in.Bool(m_SunRotateFinished);
    for (bool& placed : m_DiscPiecePlaced) in.Bool(placed);
    in.Bool(m_AllDiscPiecesRotated);
    in.Bool(m_ConstellationPuzzleFinished);
    in.Bool(m_DragonPiecePickedUp);
  }
  m_SkipTimerSaveState->Decode(handle, position);
}

void TWCSunMoonDoorLevelSaveState::SetDiscPiecePlaced(int32_t index, bool value) {
  if (index < 0 || index > 2) return;
  m_DiscPiecePlaced[static_cast<size_t>(index)] = value;
}

bool TWCSunMoonDoorLevelSaveState::GetDiscPiecePlaced(int32_t index) const {
  // The range tests come first and short-circuit, so a bad index never reaches the array.
  return index >= 0 && index <= 2 && m_DiscPiecePlaced[static_cast<size_t>(index)];
}

bool TWCSunMoonDoorLevelSaveState::GetAreAllDiscPiecesPlaced() const {
  return m_DiscPiecePlaced[0] && m_DiscPiecePlaced[1] && m_DiscPiecePlaced[2];
}
