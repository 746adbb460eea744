/*
 * Keeps the toad poster's signal game and the graveyard's hex door across saves. Each record
 * handles its own fields first, then passes the same handle and position to its gauge, whose
 * charge ends the record. The signal game's stage number and stage table are not saved; Init sets
 * them up, and the game then moves through them with NextStage.
 */
#include "core/records/skip_level_records.h"

#include "platform/binary_codec.h"

namespace {

// The record keeps the seventh stone where the sketch stone was placed: handing the
// sketch back after a reload would give the player the wrong item.
constexpr const char* kSketchStone = "TOOL_HexSketch";
constexpr const char* kSeventhStone = "TOOL_Hex7";

}  // namespace

// ---------------------------------------------------------------------------------------
// Toad poster

TToadPosterSaveState::TToadPosterSaveState() : m_skipTimerSaveState(std::make_unique<TSkipTimerSaveState>()) {
  Init();
}

void TToadPosterSaveState::Init() {
  m_helmetOpened = false;
  m_psimonStarted = false;
  m_psimonComplete = false;
  m_currStageID = 0;
  constexpr EPsimonDuration N = ENotUsed, M = EDurationMid, L = EDurationLong, S = EDurationShort;
  // Each row is a stage and each column a signal: row 4, {M, N, N, M}, uses signals 0 and 3 at
  // 5600 and leaves out 1 and 2. The number of rows must equal kStageCount, because
  // GetCurrentStage checks the table's size while NextStage and IsPsimonComplete count to the
  // constant.
  m_stages = {{L, N, N, N}, {N, L, N, N}, {N, N, L, N}, {N, N, N, L}, {M, N, N, M}, {M, N, M, N}, {N, S, N, N},
              {M, N, N, N}, {N, N, N, M}, {N, M, M, N}, {N, M, M, N}, {M, N, N, N}, {N, N, N, M}, {N, N, M, N}};
}

void TToadPosterSaveState::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "toad poster record");
  out.Bool(m_psimonComplete);
  out.Bool(m_helmetOpened);
  out.Bool(m_psimonStarted);
  m_skipTimerSaveState->Encode(handle, position);
}

void TToadPosterSaveState::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  in.Bool(m_psimonComplete);
  in.Bool(m_helmetOpened);
  in.Bool(m_psimonStarted);
  m_skipTimerSaveState->Decode(handle, position);
}

const TTPPSimonStage* TToadPosterSaveState::GetCurrentStage() const {
  if (m_currStageID < 0 || m_currStageID >= static_cast<int32_t>(m_stages.size())) return nullptr;
  return &m_stages[static_cast<size_t>(m_currStageID)];
}

void TToadPosterSaveState::NextStage() {
  // The number may reach 14, one past the last row; that value is what marks the game as complete.
  if (m_currStageID < kStageCount) ++m_currStageID;
}

bool TToadPosterSaveState::IsPsimonComplete() {
  // This overwrites the flag from the stage number. Decode restores the flag but not the stage, so
  // calling this on a freshly loaded record at stage 0 turns a loaded true into false;
  // PsimonComplete() reads the flag without changing it.
  m_psimonComplete = m_currStageID == kStageCount;
  return m_psimonComplete;
}

// ---------------------------------------------------------------------------------------
// Graveyard

TGraveyardSaveState::TGraveyardSaveState() : m_SkipTimerSaveState(std::make_unique<TSkipTimerSaveState>()) {}

void TGraveyardSaveState::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "graveyard record");
  out.Bool(m_DoorOpened);
  // A slot group takes 256 + 256 + 4 = 516 bytes, so group i starts at byte 1 + 516 * i and the
  // gauge at 3,613.
  for (size_t i = 0; i < kSlotCount; ++i) {
    out.Name(m_Slots[i]);
    out.Name(m_CurrentPieces[i]);
    out.I32(m_hexesCollected);
  }
  m_SkipTimerSaveState->Encode(handle, position);
}

void TGraveyardSaveState::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  in.Bool(m_DoorOpened);
  for (size_t i = 0; i < kSlotCount; ++i) {
    in.Name(m_Slots[i]);
    in.Name(m_CurrentPieces[i]);
    // The exchange is made while reading, so no slot holds the sketch stone right after a load.
    if (m_CurrentPieces[i] == kSketchStone) m_CurrentPieces[i] = kSeventhStone;
    in.I32(m_hexesCollected);
  }
  m_SkipTimerSaveState->Decode(handle, position);
}

std::string TGraveyardSaveState::GetSlot(int32_t id) const {
  return id >= 0 && id < kSlotCount ? m_Slots[static_cast<size_t>(id)] : std::string();
}

void TGraveyardSaveState::SetSlot(int32_t id, const std::string& visual) {
  if (id >= 0 && id < kSlotCount) m_Slots[static_cast<size_t>(id)] = visual;
}

std::string TGraveyardSaveState::GetCurrentPieces(int32_t id) const {
  return id >= 0 && id < kSlotCount ? m_CurrentPieces[static_cast<size_t>(id)] : std::string();
}

void TGraveyardSaveState::SetCurrentPieces(int32_t id, const std::string& item) {
  if (id >= 0 && id < kSlotCount) m_CurrentPieces[static_cast<size_t>(id)] = item;
}
