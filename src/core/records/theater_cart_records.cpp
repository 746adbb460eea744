/*
 * Saves and restores the theater cart's progress through one field list that serves both
 * directions. Encode runs it with a writer and a const record, Decode with a reader and a mutable
 * one, so the two orders cannot drift apart.
 */
#include "core/records/theater_cart_records.h"

#include "platform/binary_codec.h"

namespace {

template <class IO, class R>
void TheaterCartFields(IO& io, R& r) {
  io.Bool(r.m_BackgroundPlaced);
  io.Bool(r.m_DragonHeadPlaced);
  io.Bool(r.m_DragonWingPlaced);
  io.Bool(r.m_SpearPlaced);
  io.Name(r.m_CurrentLevel);
  io.Bool(r.m_CityDestroyed);
  io.Bool(r.m_SunScrivel);
  io.Bool(r.m_MoonScrivel);
  io.Bool(r.m_TowerScrivel);
  io.Bool(r.m_IrisPlaced);
  // The whole lantern array, nine times in a row; reading keeps the last copy.
  for (int32_t copy = 0; copy < TTheaterCartLevelSaveState::kTargetCopies; ++copy)
    for (auto& target : r.m_Targets) io.Bool(target);
  // The fields before these take 4 + 256 + 5 + 81 = 346 bytes, which puts the three flags at
  // offsets 346 to 348.
  io.Bool(r.m_SunTried);
  io.Bool(r.m_MoonTried);
  io.Bool(r.m_TowerTried);
}

}  // namespace

void TTheaterCartLevelSaveState::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "theater cart record");
  TheaterCartFields(out, *this);
}

void TTheaterCartLevelSaveState::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  TheaterCartFields(in, *this);
}
