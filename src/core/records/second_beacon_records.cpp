/*
 * Saves and restores the second beacon's puzzle and the art alley beast's flag. Reservoir colours
 * are held in memory as names, the same form they take on disk, and the setter and getter convert
 * them from and to TColorType. No field carries a tag, so each Decode has to read in exactly the
 * order its Encode writes.
 */
#include "core/records/second_beacon_records.h"

#include "platform/binary_codec.h"

namespace {

// Stored names by colour value; ENone has none.
const char* const kColorNames[] = {"Red", "Yellow", "Blue", "Green", "Purple", "Orange", "Grey", "", "Empty"};

}  // namespace

std::string ColorTypeName(TColorType color) {
  const auto index = static_cast<size_t>(color);
  // The enum value is the table index, so the table must keep the enum's order; a value past
  // EEmpty gives an empty string.
  return index < std::size(kColorNames) ? kColorNames[index] : std::string();
}

TColorType ColorTypeFromName(const std::string& name) {
  for (size_t i = 0; i < std::size(kColorNames); ++i)
    if (!name.empty() && name == kColorNames[i]) return static_cast<TColorType>(i);
  return TColorType::EEmpty;
}

// ---------------------------------------------------------------------------------------
// Second beacon

TSecondBeaconSaveState::TSecondBeaconSaveState() : m_SkipTimerSaveState(std::make_unique<TSkipTimerSaveState>()) {
  m_ReservoirColor.fill(ColorTypeName(TColorType::EEmpty));
}

void TSecondBeaconSaveState::Encode(int32_t handle, int32_t& position) const {
  {
    TBinaryWriter out(handle, position, "second beacon record");
    out.Bool(m_Opened);
    out.Bool(m_GuidePlaced);
    out.Bool(m_RedPlaced);
    out.Bool(m_YellowPlaced);
    out.Bool(m_BluePlaced);
    out.Bool(m_PosterPickedUp);
    // Slot i starts at byte 6 + 256 * i: slot 47 at 12,038, and the gauge after it at 12,294.
    for (const std::string& color : m_ReservoirColor) out.Name(color);
  }
  m_SkipTimerSaveState->Encode(handle, position);
}

void TSecondBeaconSaveState::Decode(int32_t handle, int32_t& position) {
  {
    TBinaryReader in(handle, position);
    in.Bool(m_Opened);
    in.Bool(m_GuidePlaced);
    in.Bool(m_RedPlaced);
    in.Bool(m_YellowPlaced);
    in.Bool(m_BluePlaced);
    in.Bool(m_PosterPickedUp);
    // Names are not checked here: unknown text stays in the slot and becomes EEmpty only when
    // GetReservoirColor converts it.
    for (std::string& color : m_ReservoirColor) in.Name(color);
  }
  m_SkipTimerSaveState->Decode(handle, position);
}

void TSecondBeaconSaveState::SetReservoirColor(int32_t reservoirID, TColorType color) {
  if (color == TColorType::ENone || reservoirID < 1 || reservoirID > kReservoirCount) return;
  // Ids count from 1 and slots from 0, so the colour set for id 48 is read back with
  // GetReservoirColor(47).
  m_ReservoirColor[static_cast<size_t>(reservoirID - 1)] = ColorTypeName(color);
}

TColorType TSecondBeaconSaveState::GetReservoirColor(int32_t index) const {
  if (index < 0 || index >= kReservoirCount) return TColorType::EEmpty;
  return ColorTypeFromName(m_ReservoirColor[static_cast<size_t>(index)]);
}

// ---------------------------------------------------------------------------------------
// Art alley beast

void TArtAlleyBeastLevelSaveState::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "art alley beast record");
  out.Bool(m_ExitVideoPlayed);
}

void TArtAlleyBeastLevelSaveState::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  in.Bool(m_ExitVideoPlayed);
}
