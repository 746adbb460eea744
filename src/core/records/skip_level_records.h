#pragma once
// The records of the three levels whose puzzles carry a skip gauge of their own: the toad
// poster's signal game, the graveyard's hex door and the cell door. Each embeds the
// gauge's 9-byte charge (TSkipTimerSaveState), so the charge survives saving.
//
// Stored orders are not the field orders: the toad poster writes its completed flag first;
// the graveyard writes its stone count once in every slot group (seven copies, the last
// one read wins).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/save_state_registries.h"

// How long a signal of the memory game stays lit; -1 keeps the signal out of the stage.
// The value is handed to the signal and has no further effect.
enum EPsimonDuration : int16_t {
  ENotUsed = -1,
  EDurationShort = 4400,
  EDurationMid = 5600,
  EDurationLong = 8000
};

// One stage of the memory game: a duration per signal 0..3.
class TTPPSimonStage {
 public:
  TTPPSimonStage(EPsimonDuration d0, EPsimonDuration d1, EPsimonDuration d2, EPsimonDuration d3)
      : m_Durations{d0, d1, d2, d3} {}
  // ENotUsed outside 0..3.
  EPsimonDuration GetDurations(int32_t index) const {
    return index >= 0 && index < 4 ? m_Durations[static_cast<size_t>(index)] : ENotUsed;
  }

 private:
  std::array<EPsimonDuration, 4> m_Durations;
};

class TToadPosterSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  static constexpr int32_t kStageCount = 14;

  TToadPosterSaveState();
  // 12 bytes: completed, helmet opened, game started, then the gauge. The stage is not
  // stored: a game under way starts again at stage 0.
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  // Clears the flags, goes back to stage 0 and builds the stage table.
  void Init();
  // The stage at the current number; null once the last stage is done.
  const TTPPSimonStage* GetCurrentStage() const;
  // One stage on, at most to kStageCount (the game is then complete).
  void NextStage();
  void Reset() { m_currStageID = 0; }
  // Records and answers whether every stage is done.
  bool IsPsimonComplete();

  bool HelmetOpened() const { return m_helmetOpened; }
  bool PsimonStarted() const { return m_psimonStarted; }
  bool PsimonComplete() const { return m_psimonComplete; }
  int32_t CurrStageID() const { return m_currStageID; }
  TSkipTimerSaveState* SkipTimerSaveState() const { return m_skipTimerSaveState.get(); }

  bool m_helmetOpened = false;
  bool m_psimonStarted = false;
  bool m_psimonComplete = false;
  int32_t m_currStageID = 0;
  std::vector<TTPPSimonStage> m_stages;
  std::unique_ptr<TSkipTimerSaveState> m_skipTimerSaveState;
};

class TGraveyardSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  static constexpr int32_t kSlotCount = 7;

  TGraveyardSaveState();
  // 3,622 bytes: the door flag; per slot its visual, its item and the stone count; the
  // gauge. The sketch stone is stored as the seventh stone it stands for.
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  // Ids outside 0..6 read '' and write nothing.
  std::string GetSlot(int32_t id) const;
  void SetSlot(int32_t id, const std::string& visual);
  std::string GetCurrentPieces(int32_t id) const;
  void SetCurrentPieces(int32_t id, const std::string& item);
  TSkipTimerSaveState* SkipTimerSaveState() const { return m_SkipTimerSaveState.get(); }

  bool m_DoorOpened = false;
  int32_t m_hexesCollected = 0;
  std::array<std::string, kSlotCount> m_Slots;
  std::array<std::string, kSlotCount> m_CurrentPieces;
  std::unique_ptr<TSkipTimerSaveState> m_SkipTimerSaveState;
};

// The cell door keeps only its gauge: the 9 bytes of the charge.
class TCellDoorSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  TCellDoorSaveState() : m_SkipTimerSaveState(std::make_unique<TSkipTimerSaveState>()) {}
  void Encode(int32_t handle, int32_t& position) const override { m_SkipTimerSaveState->Encode(handle, position); }
  void Decode(int32_t handle, int32_t& position) override { m_SkipTimerSaveState->Decode(handle, position); }
  TSkipTimerSaveState* SkipTimerSaveState() const { return m_SkipTimerSaveState.get(); }

  std::unique_ptr<TSkipTimerSaveState> m_SkipTimerSaveState;
};
