#pragma once
// The records of the shipwreck chest, the candle solution sketch and the theatre cart
// drawer. Each writes the 11 base bytes of every close-up record and then its own flags in
// the order declared here.
#include <cstdint>

#include "core/save_state_registries.h"

class TSIChestSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_CannonTaken = false;
  bool m_SundialTaken = false;
};

// A look-only sketch: the base record (its sparkle flag) is all it keeps.
class TLCandleSolutionSaveState : public TVignetteBaseSaveState {};

class TTheaterCartDrawerVignetteSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;
  bool AllTaken() const {
    return m_KnifeTaken && m_DragonHeadTaken && m_LanceTaken && m_DragonWingTaken && m_CrayonTaken;
  }

  bool m_KnifeTaken = false;
  bool m_DragonHeadTaken = false;
  bool m_LanceTaken = false;
  bool m_DragonWingTaken = false;
  bool m_CrayonTaken = false;
};
