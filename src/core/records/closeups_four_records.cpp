/*
 * Saves and loads the chest and cart drawer records, each through a single field list that fixes
 * the flag order for both directions.
 */
#include "core/records/closeups_four_records.h"

#include "core/records/closeup_record_codec.h"

namespace {

template <class IO, class R>
void ChestFields(IO& io, R& r) {
  io.Bool(r.m_CannonTaken);
  io.Bool(r.m_SundialTaken);
}

template <class IO, class R>
void DrawerFields(IO& io, R& r) {
  // AllTaken ignores this order, but stored drawers depend on it.
  io.Bool(r.m_KnifeTaken);
  io.Bool(r.m_DragonHeadTaken);
  io.Bool(r.m_LanceTaken);
  io.Bool(r.m_DragonWingTaken);
  io.Bool(r.m_CrayonTaken);
}

}  // namespace

CLOSEUP_RECORD_CODEC(TSIChestSaveState, ChestFields, "shipwreck chest record")
CLOSEUP_RECORD_CODEC(TTheaterCartDrawerVignetteSaveState, DrawerFields, "cart drawer record")
#undef CLOSEUP_RECORD_CODEC
