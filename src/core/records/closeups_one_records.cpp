/*
 * Saves and loads the two statue layouts; the blue, green and red classes inherit the three-flag
 * codec, so two expansions serve all four statues.
 */
#include "core/records/closeups_one_records.h"

#include "core/records/closeup_record_codec.h"

namespace {

template <class IO, class R>
void StatueFields(IO& io, R& r) {
  io.Bool(r.m_ClefPlaced);
  io.Bool(r.m_ToolTaken);
  io.Bool(r.m_PlanePlaced);
}
template <class IO, class R>
void OrangeStatueFields(IO& io, R& r) {
  io.Bool(r.m_ClefPlaced);
  io.Bool(r.m_PlanePlaced);
}

}  // namespace

CLOSEUP_RECORD_CODEC(TChildStatueSaveState, StatueFields, "statue record")
CLOSEUP_RECORD_CODEC(TOrangeChildSaveState, OrangeStatueFields, "statue record")
#undef CLOSEUP_RECORD_CODEC
