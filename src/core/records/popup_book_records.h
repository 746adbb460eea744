#pragma once
// The pop-up book's record (20 bytes): the 11 base bytes, then nine flags of one byte
// each. On disk the stone flag comes before the phoenix-positioned flag, the other way
// round from the order of the fields below; the reader follows the disk order too.
#include "core/save_state_registries.h"

class TU1PopupSaveState : public TVignetteBaseSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool LeftFlamePlaced() const { return m_leftFlamePlaced; }
  bool MidFlamePlaced() const { return m_midFlamePlaced; }
  bool RightFlamePlaced() const { return m_rightFlamePlaced; }
  bool PhoenixPlaced() const { return m_phoenixPlaced; }
  bool PhoenixPositioned() const { return m_PhoenixPositioned; }
  bool StoneTaken() const { return m_stoneTaken; }
  bool LeftGardenerDiscPlaced() const { return m_LeftGardenerDiscPlaced; }
  bool RightGardenerDiscPlaced() const { return m_RightGardenerDiscPlaced; }
  bool ScrollTaken() const { return m_ScrollTaken; }

  bool m_leftFlamePlaced = false;
  bool m_midFlamePlaced = false;
  bool m_rightFlamePlaced = false;
  bool m_phoenixPlaced = false;
  bool m_PhoenixPositioned = false;  // raised with everything right; the stone arm is out
  bool m_stoneTaken = false;
  bool m_LeftGardenerDiscPlaced = false;
  bool m_RightGardenerDiscPlaced = false;
  bool m_ScrollTaken = false;
};
