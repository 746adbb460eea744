#pragma once
// The records of the attic lamp, the pirate card note, the hoop net, the beacon gate and the
// hanging sign. Each writes the 11 base bytes of every close-up record and then its own
// flags, one byte each, in the order declared here.
#include <cstdint>

#include "core/save_state_registries.h"

// The attic never sets m_lampTaken itself; a stored record with it set hides the sketch.
class TCRAtticSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_lampPlaced = false;
  bool m_lampTaken = false;
};

class TPirateCardNoteVignetteSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_TearTaken = false;
};

// m_SketchTaken is kept in the stored form but nothing in play sets it.
class TLNetSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_NetTaken = false;
  bool m_SketchTaken = false;
};

// The key completes the record; m_Opened stays as stored (false in play).
class TBeaconGateSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_Opened = false;
};

// The torch completes the record; m_RopeBurned stays as stored (false in play).
class TSignSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_RopeBurned = false;
};
