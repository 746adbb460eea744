#pragma once
// The records of the first chapter's item close-ups: what has been taken out of each or
// placed in it. Each writes the 11 base bytes of every close-up record, then one flag byte
// per field in the order declared here, and reads them back in the same order.
#include "core/save_state_registries.h"

class TScarfSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;
  bool NoteTaken() const { return m_noteTaken; }

  bool m_noteTaken = false;
};

class TLionMouthSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;
  bool PhoenixTaken() const { return m_phoenixTaken; }
  bool NoteTaken() const { return m_noteTaken; }

  bool m_phoenixTaken = false;
  bool m_noteTaken = false;
};

class TU2DragonCarvingSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;
  bool DragonTaken() const { return m_dragonTaken; }

  bool m_dragonTaken = false;
};

class TFanSchematicSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;
  bool PiecePlaced() const { return m_piecePlaced; }
  bool BeltTaken() const { return m_beltTaken; }

  bool m_piecePlaced = false;
  bool m_beltTaken = false;
};

class TTFRabbinetSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;
  bool NoteTaken() const { return m_noteTaken; }
  bool LeverTaken() const { return m_LeverTaken; }
  bool OrangeSketchTaken() const { return m_OrangeSketchTaken; }

  bool m_noteTaken = false;
  bool m_LeverTaken = false;
  bool m_OrangeSketchTaken = false;
};
