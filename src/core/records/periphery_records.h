#pragma once
// The records of the smaller chapter-3 screens: the statue base's band of marionettes
// (12 one-byte flags), the violin door (one flag), and the crypt exterior and Windmill
// City, which keep their state in the scene items and store nothing.
#include <cstdint>

#include "core/save_state_registries.h"

// The four marionettes of the statue base's band.
enum EMuppet : int32_t { EViolin = 0, ETimpani = 1, ECello = 2, EHorn = 3, ENumMuppets = 4 };

class TStatueBaseSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  TStatueBaseSaveState() { Init(); }
  // All flags off, then the violinist, timpanist and cellist placed: only the horn player
  // waits to be placed by the script.
  void Init();
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  // Out-of-range ids read as false and are not written.
  bool GetInstrumentPlaced(EMuppet id) const;
  void SetInstrumentPlaced(EMuppet id, bool value);
  bool GetMuppetDropped(EMuppet id) const;
  void SetMuppetDropped(EMuppet id, bool value);
  bool GetMuppetPlaced(EMuppet id) const;
  void SetMuppetPlaced(EMuppet id, bool value);

  bool m_instrumentPlaced[ENumMuppets] = {};
  bool m_muppetDropped[ENumMuppets] = {};
  bool m_muppetPlaced[ENumMuppets] = {};
};

class TViolinDoorSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;
  bool DoorOpened() const { return m_DoorOpened; }
  void SetDoorOpened(bool value) { m_DoorOpened = value; }

  bool m_DoorOpened = false;
};

class TCryptExtLevelSaveState : public TBaseLevelSceneGraphSaveState {};

class TWindmillCityLevelSaveState : public TBaseLevelSceneGraphSaveState {};
