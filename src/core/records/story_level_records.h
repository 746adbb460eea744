#pragma once
// The save records of the room, kite boy, book bridge and library alley levels. The room
// and the kite boy keep nothing (their slots add no bytes to the progress file); the
// book bridge keeps one flag, the alley two, one byte each.
#include "core/save_state_registries.h"

class TDozidazisRoomLevelSaveState : public TBaseLevelSceneGraphSaveState {};

class TKiteBoySaveState : public TBaseLevelSceneGraphSaveState {};

class TLBookBridgeSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_BridgeCreated = false;  // offset 0
};

class TLibraryAlleyLevelSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_SmokeEntered = false;     // offset 0
  bool m_SmokeExitPlayed = false;  // offset 1
};
