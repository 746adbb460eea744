/*
 * Saves and restores the tree room through a single ordered field list, used by both Encode and
 * Decode. The fields are packed one after another with no tags or padding, so a field's place in
 * the list alone decides its offset. Adding, removing or moving an entry shifts what follows it,
 * and progress files already written would then be read wrongly.
 */
#include "core/records/tree_room_records.h"

#include "platform/binary_codec.h"

namespace {

// The stored order, offsets in the comments.
template <class IO, class R>
void TreeRoomFields(IO& io, R& r) {
  io.Bool(r.m_SunFlowerOnBoard);    // 0
  io.Bool(r.m_LadybugOnBoard);      // 1
  io.Bool(r.m_TreeOnBoard);         // 2
  io.Bool(r.m_SpringDecalTaken);    // 3
  io.Bool(r.m_SummerDecalTaken);    // 4
  io.Bool(r.m_AutumnDecalTaken);    // 5
  io.Bool(r.m_WinterDecalTaken);    // 6
  // Each name takes 256 bytes whatever its length, so the next one starts at 7 + 256 = 263.
  io.Name(r.m_SpringBookSpot);      // 7
  io.Name(r.m_SummerBookSpot);      // 263
  io.Name(r.m_AutumnBookSpot);      // 519
  io.Name(r.m_WinterBookSpot);      // 775
  // The four names end at 7 + 4 * 256 = 1031; three floats of 4 bytes then bring the next flag to
  // 1043.
  io.F32(r.m_ThermostatX);          // 1031
  io.F32(r.m_ThermostatY);          // 1035
  io.F32(r.m_DialAngle);            // 1039
  io.Bool(r.m_TreeGrown);           // 1043
  io.Bool(r.m_FlowerOnBoard);       // 1044
  io.Bool(r.m_PumpkinOnBoard);      // 1045
  io.Bool(r.m_SpringDecalVisible);  // 1046
  io.Bool(r.m_SummerDecalVisible);  // 1047
  io.Bool(r.m_AutumnDecalVisible);  // 1048
  io.Bool(r.m_WinterDecalVisible);  // 1049
  io.Bool(r.m_KeySketchDone);       // 1050
  io.Name(r.m_CurrentBackdrop);     // 1051
  io.Bool(r.m_BoatArrived);         // 1307
  io.Bool(r.m_SnowmanOnBoard);      // 1308
  io.Bool(r.m_RabbitStuck);         // 1309
  io.Bool(r.m_SquirrelStuck);       // 1310
  io.Bool(r.m_SpringColor);         // 1311
  io.Bool(r.m_SummerColor);         // 1312
  io.Bool(r.m_AutumnColor);         // 1313
  io.Bool(r.m_WinterColor);         // 1314
  io.Bool(r.m_SpringDone);          // 1315
  io.Bool(r.m_SummerDone);          // 1316
  io.Bool(r.m_AutumnDone);          // 1317
  io.Bool(r.m_WinterDone);          // 1318
  // The last byte is at offset 1319, which makes the record 1,320 bytes long.
  io.Bool(r.m_CurtainUp);           // 1319
}

}  // namespace

void TLTreeRoomSaveState::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "tree room record");
  TreeRoomFields(out, *this);
}

void TLTreeRoomSaveState::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  TreeRoomFields(in, *this);
}
