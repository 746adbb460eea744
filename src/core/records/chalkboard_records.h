#pragma once
// The chalkboard world's record (27 bytes): the 11 base bytes, then one byte per scene
// 0..10 saying it is finished, then one byte per piece slot 0..4 of the current scene
// (255 not used, 0 not placed, 1 placed). Slot i is the i-th outline the scene registers.
#include <array>
#include <cstdint>

#include "core/save_state_registries.h"

constexpr int32_t kChalkboardSceneCount = 11;
constexpr int32_t kChalkboardSlotCount = 5;

enum EThoughtNodeState : int8_t { EThoughtNodeNotUsed = -1, EThoughtNodeNotPlaced = 0, EThoughtNodePlaced = 1 };

class TLChalkboardSaveState : public TVignetteBaseSaveState {
 public:
  TLChalkboardSaveState();
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  // Out-of-range indices read as not complete / not used and write nothing.
  void SetSceneComplete(int32_t scene, bool value);
  bool GetSceneComplete(int32_t scene) const;
  void SetThoughtNodeState(int32_t slot, EThoughtNodeState state);
  EThoughtNodeState GetThoughtNodeState(int32_t slot) const;
  void SetThoughtNodePlaced(int32_t slot) { SetThoughtNodeState(slot, EThoughtNodePlaced); }
  bool GetThoughtNodePlaced(int32_t slot) const { return GetThoughtNodeState(slot) == EThoughtNodePlaced; }
  void ResetSceneComplete();
  void ResetThoughtNodeStates();
  // Scenes 0 .. n - 1 finished, the rest not.
  void SetToLevel(int32_t n);
  // Every slot in use is placed (a record with no slot in use answers true).
  bool AreThoughtNodesPlaced() const;

  std::array<bool, kChalkboardSceneCount> m_sceneComplete{};
  // Raw bytes as stored: 255 is "not used".
  std::array<uint8_t, kChalkboardSlotCount> m_thoughtNodeStates{};

 private:
  void Init();
};
