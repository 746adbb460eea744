#pragma once
// The tree room's progress: the felt pieces on the backdrops, the books on the four
// shelf spots, the thermometer and the food dial, the unfurled backdrop, the finished
// seasons, the released and caught decals and the curtain. The level, its nodes and the
// boards of the room read and write the fields directly.
//
// Stored as 1,320 bytes. The stored order is not the field order (see the .cpp); every
// string takes its whole 256-byte buffer, its tail zero-filled on write.
#include <cstdint>
#include <string>

#include "core/save_state_registries.h"

class TLTreeRoomSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_SunFlowerOnBoard = false;
  bool m_LadybugOnBoard = false;
  bool m_TreeOnBoard = false;
  bool m_SpringDecalTaken = false;
  bool m_SummerDecalTaken = false;
  bool m_AutumnDecalTaken = false;
  bool m_WinterDecalTaken = false;
  bool m_FlowerOnBoard = false;
  bool m_PumpkinOnBoard = false;
  bool m_SnowmanOnBoard = false;
  bool m_TreeGrown = false;
  bool m_SpringDecalVisible = false;
  bool m_SummerDecalVisible = false;
  bool m_AutumnDecalVisible = false;
  bool m_WinterDecalVisible = false;
  std::string m_SpringBookSpot;
  std::string m_SummerBookSpot;
  std::string m_AutumnBookSpot;
  std::string m_WinterBookSpot;
  bool m_SpringDone = false;
  bool m_SummerDone = false;
  bool m_AutumnDone = false;
  bool m_WinterDone = false;
  bool m_SpringColor = true;
  bool m_SummerColor = true;
  bool m_AutumnColor = true;
  bool m_WinterColor = true;
  float m_ThermostatX = 133.0f;
  float m_ThermostatY = 268.0f;
  float m_DialAngle = -120.0f;
  bool m_KeySketchDone = false;
  bool m_BoatArrived = false;
  std::string m_CurrentBackdrop = "Spring";
  bool m_RabbitStuck = false;
  bool m_SquirrelStuck = false;
  bool m_CurtainUp = false;
};
