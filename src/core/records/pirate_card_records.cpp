/*
 * Writes and reads the pirate card's flags and guards access to its sharks. Both directions run
 * through one field template, which alone sets the stored order, and there are no base bytes in
 * front.
 */
#include "core/records/pirate_card_records.h"

#include "platform/binary_codec.h"

namespace {

template <class IO, class R>
void PirateCardFields(IO& io, R& record) {
  io.Bool(record.m_CannonPlaced);
  io.Bool(record.m_CoconutPlaced);
  io.Bool(record.m_IsMastUp);
  io.Bool(record.m_SailScrivel);
  io.Bool(record.m_CloudPlaced);
  io.Bool(record.m_IslandReached);
  io.Bool(record.m_AnchorPlaced);
  // The sharks take offsets 7 to 9, after seven single flags, and the scurvey flag follows at 10.
  for (auto& killed : record.m_SharkKilled) io.Bool(killed);
  io.Bool(record.m_ScurveyCured);
  io.Bool(record.m_FrontBushWacked);
  io.Bool(record.m_BackBushWacked);
  io.Bool(record.m_TreasureDugUp);
  io.Bool(record.m_TearTaken);
  io.Bool(record.m_SailTried);
}

}  // namespace

void TPirateCardLevelSaveState::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "pirate card record");
  PirateCardFields(out, *this);
}

void TPirateCardLevelSaveState::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  PirateCardFields(in, *this);
}

bool TPirateCardLevelSaveState::GetSharkKilled(int32_t index) const {
  if (index < 1 || index > 3) return false;
  // Shark numbers start at 1 and the array at 0, so shark 3 is element 2. The check above keeps
  // index - 1 within 0..2.
  return m_SharkKilled[static_cast<size_t>(index - 1)];
}

void TPirateCardLevelSaveState::SetSharkKilled(int32_t index, bool value) {
  if (index < 1 || index > 3) return;
  m_SharkKilled[static_cast<size_t>(index - 1)] = value;
}

bool TPirateCardLevelSaveState::GetAllSharksKilled() const {
  return m_SharkKilled[0] && m_SharkKilled[1] && m_SharkKilled[2];
}
