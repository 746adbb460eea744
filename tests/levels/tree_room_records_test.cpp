/*
 * Pins the stored layout of a saved tree room record, 1320 bytes in all, through the record's own
 * Encode and Decode. The fixture wraps both calls with helpers that work in a temporary directory
 * and turns records into plain byte strings, so a layout check is a string comparison. A default
 * record gives the baseline, one changed field at a time must alter that field's slot and nothing
 * else, and a filled record must survive encoding, decoding and encoding again. A record cut short
 * must throw.
 */
#include "core/records/tree_room_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/record_table.h"
#include "platform/os/content_path.h"
#include "stored_bytes.h"
#include "test_support.h"

namespace {

using content_test::HexBytes;

class TreeRoomRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir_.path()); }
  // Runs before dir_ is destroyed, so the content root stops pointing at the temporary directory
  // while that directory still exists.
  void TearDown() override { SetContentRoot(""); }

  std::string Encode(const TLTreeRoomSaveState& record) {
    return WrittenBytes(dir_, [&](int32_t handle, int32_t& position) { record.Encode(handle, position); });
  }
  // The result is where reading ended, 1320 for a whole record. The test of a cut record relies on
  // an exception from the record's Decode passing through here to the caller.
  int32_t Decode(TLTreeRoomSaveState& record, const std::string& bytes) {
    return ReadBytes(dir_, bytes, [&](int32_t handle, int32_t& position) { record.Decode(handle, position); });
  }

  TempDir dir_;
};

// Copies the bits with memcpy because reading a float through an int32_t pointer would break the
// aliasing rules. LE32 then gives the four bytes that a float field occupies in the record.
std::string F32(float value) {
  int32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return LE32(bits);
}

// Every field set to a value other than its default, strings of different lengths.
void FillRecord(TLTreeRoomSaveState& r) {
  r.m_SunFlowerOnBoard = r.m_LadybugOnBoard = r.m_TreeOnBoard = true;
  r.m_SpringDecalTaken = r.m_SummerDecalTaken = r.m_AutumnDecalTaken = r.m_WinterDecalTaken = true;
  r.m_FlowerOnBoard = r.m_PumpkinOnBoard = r.m_SnowmanOnBoard = r.m_TreeGrown = true;
  r.m_SpringDecalVisible = r.m_SummerDecalVisible = r.m_AutumnDecalVisible = r.m_WinterDecalVisible = true;
  r.m_SpringBookSpot = "CRSpringBook";
  r.m_SummerBookSpot = "CRFallBook";
  // 255 characters leave one byte of the 256-byte slot, which makes this the longest text the
  // tests store.
  r.m_AutumnBookSpot = std::string(255, 'x');
  r.m_WinterBookSpot = "";
  r.m_SpringDone = r.m_SummerDone = r.m_AutumnDone = r.m_WinterDone = true;
  // The colour flags are true in a fresh record, so here false is the value that differs.
  r.m_SpringColor = r.m_SummerColor = r.m_AutumnColor = r.m_WinterColor = false;
  r.m_ThermostatX = 101.5f;
  r.m_ThermostatY = 150.25f;
  r.m_DialAngle = 63.0f;
  r.m_KeySketchDone = r.m_BoatArrived = true;
  r.m_CurrentBackdrop = "Autumn";
  r.m_RabbitStuck = r.m_SquirrelStuck = r.m_CurtainUp = true;
}

TEST_F(TreeRoomRecordTest, AFreshRecordIsWrittenInTheStoredOrder) {
  const std::string bytes = Encode(TLTreeRoomSaveState());
  ASSERT_EQ(bytes.size(), 1320u);
  const std::string zero = Byte(0), one = Byte(1);
  // The zero runs use the counted string constructor, because a literal of zero bytes would
  // convert to an empty string. The three numbers are spelled out as raw bytes, so their byte
  // order is checked without going through F32.
  ExpectFields(bytes, {{"felt and decal-taken flags", std::string(7, '\0')},
                       {"first spot", Str256("")},
                       {"second spot", Str256("")},
                       {"third spot", Str256("")},
                       {"fourth spot", Str256("")},
                       {"thermostat x", HexBytes("00 00 05 43")},
                       {"thermostat y", HexBytes("00 00 86 43")},
                       {"dial angle", HexBytes("00 00 F0 C2")},
                       {"tree grown .. key sketch", std::string(8, '\0')},
                       {"current backdrop", Str256("Spring")},
                       {"boat .. squirrel", std::string(4, '\0')},
                       {"colour flags", std::string(4, '\1')},
                       {"done flags and curtain", std::string(5, '\0')}});
}

TEST_F(TreeRoomRecordTest, EachFieldLandsAtItsOwnOffset) {
  struct Row {
    const char* field;
    void (*set)(TLTreeRoomSaveState&);
    size_t offset;
    std::string bytes;
  };
  // Offsets are running sums: seven flags fill bytes 0 to 6, the four 256-byte spots start at 7,
  // 263, 519 and 775, and the first number follows at 775 + 256 = 1031. The snowman flag is stored
  // at 1308, away from the other board flags.
  const std::vector<Row> rows = {
      {"sunflower", [](TLTreeRoomSaveState& r) { r.m_SunFlowerOnBoard = true; }, 0, "\1"},
      {"ladybug", [](TLTreeRoomSaveState& r) { r.m_LadybugOnBoard = true; }, 1, "\1"},
      {"tree", [](TLTreeRoomSaveState& r) { r.m_TreeOnBoard = true; }, 2, "\1"},
      {"spring decal taken", [](TLTreeRoomSaveState& r) { r.m_SpringDecalTaken = true; }, 3, "\1"},
      {"winter decal taken", [](TLTreeRoomSaveState& r) { r.m_WinterDecalTaken = true; }, 6, "\1"},
      {"first spot", [](TLTreeRoomSaveState& r) { r.m_SpringBookSpot = "CRSpringBook"; }, 7, Str256("CRSpringBook")},
      {"second spot", [](TLTreeRoomSaveState& r) { r.m_SummerBookSpot = "ab"; }, 263, Str256("ab")},
      {"third spot", [](TLTreeRoomSaveState& r) { r.m_AutumnBookSpot = "CRFallBook"; }, 519, Str256("CRFallBook")},
      {"fourth spot", [](TLTreeRoomSaveState& r) { r.m_WinterBookSpot = "c"; }, 775, Str256("c")},
      {"thermostat x", [](TLTreeRoomSaveState& r) { r.m_ThermostatX = 75.0f; }, 1031, F32(75.0f)},
      {"thermostat y", [](TLTreeRoomSaveState& r) { r.m_ThermostatY = 38.0f; }, 1035, F32(38.0f)},
      {"dial", [](TLTreeRoomSaveState& r) { r.m_DialAngle = 0.0f; }, 1039, F32(0.0f)},
      {"tree grown", [](TLTreeRoomSaveState& r) { r.m_TreeGrown = true; }, 1043, "\1"},
      {"flower", [](TLTreeRoomSaveState& r) { r.m_FlowerOnBoard = true; }, 1044, "\1"},
      {"pumpkin", [](TLTreeRoomSaveState& r) { r.m_PumpkinOnBoard = true; }, 1045, "\1"},
      {"spring decal visible", [](TLTreeRoomSaveState& r) { r.m_SpringDecalVisible = true; }, 1046, "\1"},
      {"winter decal visible", [](TLTreeRoomSaveState& r) { r.m_WinterDecalVisible = true; }, 1049, "\1"},
      {"key sketch", [](TLTreeRoomSaveState& r) { r.m_KeySketchDone = true; }, 1050, "\1"},
      {"backdrop", [](TLTreeRoomSaveState& r) { r.m_CurrentBackdrop = "Autumn"; }, 1051, Str256("Autumn")},
      {"boat", [](TLTreeRoomSaveState& r) { r.m_BoatArrived = true; }, 1307, "\1"},
      {"snowman", [](TLTreeRoomSaveState& r) { r.m_SnowmanOnBoard = true; }, 1308, "\1"},
      {"rabbit", [](TLTreeRoomSaveState& r) { r.m_RabbitStuck = true; }, 1309, "\1"},
      {"squirrel", [](TLTreeRoomSaveState& r) { r.m_SquirrelStuck = true; }, 1310, "\1"},
      {"spring colour", [](TLTreeRoomSaveState& r) { r.m_SpringColor = false; }, 1311, std::string(1, '\0')},
      {"winter colour", [](TLTreeRoomSaveState& r) { r.m_WinterColor = false; }, 1314, std::string(1, '\0')},
      {"spring done", [](TLTreeRoomSaveState& r) { r.m_SpringDone = true; }, 1315, "\1"},
      {"winter done", [](TLTreeRoomSaveState& r) { r.m_WinterDone = true; }, 1318, "\1"},
      {"curtain", [](TLTreeRoomSaveState& r) { r.m_CurtainUp = true; }, 1319, "\1"},
  };
  const std::string fresh = Encode(TLTreeRoomSaveState());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    TLTreeRoomSaveState record;
    row.set(record);
    const std::string bytes = Encode(record);
    ASSERT_EQ(bytes.size(), 1320u);
    // The row's bytes are patched over the fresh record and the whole 1320 bytes compared, so a
    // field that spills into its neighbour or shifts later ones fails too.
    std::string expected = fresh;
    expected.replace(row.offset, row.bytes.size(), row.bytes);
    EXPECT_EQ(bytes, expected);
  }
}

TEST_F(TreeRoomRecordTest, AFullRecordReadsBackFieldForField) {
  TLTreeRoomSaveState full;
  FillRecord(full);
  const std::string bytes = Encode(full);
  ASSERT_EQ(bytes.size(), 1320u);
  TLTreeRoomSaveState back;
  EXPECT_EQ(Decode(back, bytes), 1320);
  // A changed field that Decode skipped would keep its default and encode differently here, so
  // this one comparison covers fields that the checks below don't name.
  EXPECT_EQ(Encode(back), bytes);
  EXPECT_TRUE(back.m_SunFlowerOnBoard && back.m_TreeGrown && back.m_CurtainUp && back.m_WinterDone);
  EXPECT_FALSE(back.m_SpringColor || back.m_WinterColor);
  EXPECT_EQ(back.m_SummerBookSpot, "CRFallBook");
  EXPECT_EQ(back.m_AutumnBookSpot, std::string(255, 'x'));
  EXPECT_EQ(back.m_WinterBookSpot, "");
  EXPECT_EQ(back.m_CurrentBackdrop, "Autumn");
  EXPECT_EQ(back.m_ThermostatX, 101.5f);
  EXPECT_EQ(back.m_ThermostatY, 150.25f);
  EXPECT_EQ(back.m_DialAngle, 63.0f);
}

TEST_F(TreeRoomRecordTest, ACutRecordIsRefused) {
  TLTreeRoomSaveState full;
  FillRecord(full);
  const std::string bytes = Encode(full);
  TLTreeRoomSaveState back;
  // The backdrop slot runs from 1051 to 1306, so a cut at 1300 falls inside it, well past the six
  // characters of its text. Decode has to notice missing bytes even where the text itself is
  // complete.
  EXPECT_ANY_THROW(Decode(back, bytes.substr(0, 1300)));
}

}  // namespace
