#pragma once
// The scroll game's record: how many words are spelt (5 after a skip) and whether the close
// after the win has happened. The base's 11 bytes, then the count (i32) and the flag: 16.
#include <cstdint>

#include "core/save_state_registries.h"

class TLBScrollsSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  int32_t m_NumWordsDone = 0;
  bool m_Done = false;
};
