#pragma once
// The records of the second beacon's dye puzzle and of the art alley's smoke beast.
//
// The beacon keeps its powder and poster flags, the colour name of each of its 48
// reservoirs (a 256-byte short string per reservoir, in reservoir order) and its skip
// gauge's charge: 12,303 bytes. The beast keeps one flag: its retreat has been started.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/save_state_registries.h"

// The colours a dye reservoir can hold. ENone is the grey of a base still waiting for its
// powder; EEmpty an empty reservoir. Scoped: the warble node's anchors own a plain ENone.
enum class TColorType : uint8_t {
  ERed = 0,
  EYellow = 1,
  EBlue = 2,
  EGreen = 3,
  EPurple = 4,
  EOrange = 5,
  EGrey = 6,
  ENone = 7,
  EEmpty = 8
};

// The stored name of a colour ("Red" .. "Grey", "Empty"); empty for ENone, which is never
// stored.
std::string ColorTypeName(TColorType color);
// The colour a stored name stands for; any other text is EEmpty.
TColorType ColorTypeFromName(const std::string& name);

class TSecondBeaconSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  static constexpr int32_t kReservoirCount = 48;

  TSecondBeaconSaveState();
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  // Reservoir ids run 1..48 and write slot id - 1; ENone and ids out of range write
  // nothing.
  void SetReservoirColor(int32_t reservoirID, TColorType color);
  // Slot index 0..47 (reservoir index + 1); EEmpty out of range.
  TColorType GetReservoirColor(int32_t index) const;
  TSkipTimerSaveState* SkipTimerSaveState() const { return m_SkipTimerSaveState.get(); }

  bool m_Opened = false;
  bool m_GuidePlaced = false;
  bool m_RedPlaced = false;
  bool m_YellowPlaced = false;
  bool m_BluePlaced = false;
  bool m_PosterPickedUp = false;
  std::unique_ptr<TSkipTimerSaveState> m_SkipTimerSaveState;
  std::array<std::string, kReservoirCount> m_ReservoirColor;
};

class TArtAlleyBeastLevelSaveState : public TBaseLevelSceneGraphSaveState {
 public:
  void Encode(int32_t handle, int32_t& position) const override;
  void Decode(int32_t handle, int32_t& position) override;

  bool m_ExitVideoPlayed = false;
};
