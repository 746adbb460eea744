/*
 * Pins down the stored form of the pirate card's record, 16 bytes with one flag in each. The tests
 * set flags on a record, encode it through a temporary file and compare the raw bytes, then decode
 * bytes back and encode again to see which flags came through. The remaining tests cover the shark
 * numbering, a record cut short, and the same bytes reached through the level registry.
 */
#include "core/records/pirate_card_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/content_path.h"
#include "stored_bytes.h"
#include "test_support.h"

namespace {

// The content root is process-wide state, so it points at this test's own directory while the test
// runs and is cleared afterwards.
class PirateCardRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir_.path()); }
  void TearDown() override { SetContentRoot(""); }

  std::string Encode(const TPirateCardLevelSaveState& record) {
    return WrittenBytes(dir_, [&](int32_t handle, int32_t& position) { record.Encode(handle, position); });
  }
  // Returns what ReadBytes reports for the read; a whole record gives 16, one for each byte
  // consumed.
  int32_t Decode(TPirateCardLevelSaveState& record, const std::string& bytes) {
    return ReadBytes(dir_, bytes, [&](int32_t handle, int32_t& position) { record.Decode(handle, position); });
  }

  TempDir dir_;
};

// The offset must be 0 to 15, as the index is not checked. OneByteSet(6) is six zero bytes, a one,
// then nine zeros.
std::string OneByteSet(size_t offset) {
  std::string bytes(16, '\0');
  bytes[offset] = '\1';
  return bytes;
}

TEST_F(PirateCardRecordTest, EachFlagHasItsOwnStoredByte) {
  EXPECT_EQ(Encode(TPirateCardLevelSaveState()), std::string(16, '\0'));

  // The island flag is stored before the anchor flag, against the field order.
  struct Row {
    const char* field;
    void (*set)(TPirateCardLevelSaveState&);
    size_t offset;
  };
  const std::vector<Row> rows = {
      {"cannon", [](TPirateCardLevelSaveState& r) { r.m_CannonPlaced = true; }, 0},
      {"coconut", [](TPirateCardLevelSaveState& r) { r.m_CoconutPlaced = true; }, 1},
      {"mast", [](TPirateCardLevelSaveState& r) { r.m_IsMastUp = true; }, 2},
      {"sail", [](TPirateCardLevelSaveState& r) { r.m_SailScrivel = true; }, 3},
      {"cloud", [](TPirateCardLevelSaveState& r) { r.m_CloudPlaced = true; }, 4},
      {"island reached", [](TPirateCardLevelSaveState& r) { r.m_IslandReached = true; }, 5},
      {"anchor", [](TPirateCardLevelSaveState& r) { r.m_AnchorPlaced = true; }, 6},
      {"shark 1", [](TPirateCardLevelSaveState& r) { r.SetSharkKilled(1, true); }, 7},
      {"shark 2", [](TPirateCardLevelSaveState& r) { r.SetSharkKilled(2, true); }, 8},
      {"shark 3", [](TPirateCardLevelSaveState& r) { r.SetSharkKilled(3, true); }, 9},
      {"scurvy", [](TPirateCardLevelSaveState& r) { r.m_ScurveyCured = true; }, 10},
      {"front bush", [](TPirateCardLevelSaveState& r) { r.m_FrontBushWacked = true; }, 11},
      {"back bush", [](TPirateCardLevelSaveState& r) { r.m_BackBushWacked = true; }, 12},
      {"treasure", [](TPirateCardLevelSaveState& r) { r.m_TreasureDugUp = true; }, 13},
      {"tear", [](TPirateCardLevelSaveState& r) { r.m_TearTaken = true; }, 14},
      {"sail tried", [](TPirateCardLevelSaveState& r) { r.m_SailTried = true; }, 15},
  };
  for (const Row& row : rows) {
    TPirateCardLevelSaveState written;
    row.set(written);
    const std::string bytes = Encode(written);
    EXPECT_EQ(bytes, OneByteSet(row.offset)) << row.field;

    // Read back into a record whose flags are all set: only that one stays set.
    TPirateCardLevelSaveState read;
    // Starting from all ones shows that Decode also clears flags; into a fresh record, a flag it
    // skipped would look correctly false.
    Decode(read, std::string(16, '\1'));
    EXPECT_EQ(Decode(read, bytes), 16) << row.field;
    // Encoding again compares all 16 flags in one step, with no need for a getter per flag.
    EXPECT_EQ(Encode(read), bytes) << row.field;
  }
}

TEST_F(PirateCardRecordTest, SharkFlagsAreNumberedOneToThree) {
  TPirateCardLevelSaveState record;
  record.SetSharkKilled(0, true);
  record.SetSharkKilled(4, true);
  EXPECT_EQ(Encode(record), std::string(16, '\0')) << "indexes outside 1..3 write nothing";
  EXPECT_FALSE(record.GetSharkKilled(0));
  EXPECT_FALSE(record.GetSharkKilled(4));

  record.SetSharkKilled(1, true);
  record.SetSharkKilled(3, true);
  EXPECT_TRUE(record.GetSharkKilled(1));
  EXPECT_FALSE(record.GetSharkKilled(2));
  EXPECT_FALSE(record.GetAllSharksKilled());
  record.SetSharkKilled(2, true);
  EXPECT_TRUE(record.GetAllSharksKilled());
  // Clearing one shark must undo the combined answer too, so it cannot be a latch.
  record.SetSharkKilled(1, false);
  EXPECT_FALSE(record.GetAllSharksKilled());
}

TEST_F(PirateCardRecordTest, AShortRecordRaisesTheReadError) {
  TPirateCardLevelSaveState record;
  try {
    // One byte short of a whole record, so the first 15 flags can be read and the last one meets
    // the end of the file.
    Decode(record, std::string(15, '\1'));
    // FAIL records the failure and returns from the test; it is reached only if Decode did not
    // throw.
    FAIL() << "expected the read error";
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "Error reading out of EOF");
  }
}

TEST_F(PirateCardRecordTest, TheLevelRegistryHoldsThePirateRecordInSlotOne) {
  TLevelSceneGraphSaveStateManager registry;
  // The cast gives null if the slot holds another record type, and the assertion below then stops
  // the test before the pointer is used.
  auto* record = dynamic_cast<TPirateCardLevelSaveState*>(registry.GetSaveState(EPirateCard));
  ASSERT_NE(record, nullptr);
  record->m_AnchorPlaced = true;
  const std::string bytes =
      WrittenBytes(dir_, [&](int32_t handle, int32_t& position) { registry.Encode(handle, position); });
  // The room's record in slot 0 writes nothing, so the card's 16 flags come first.
  ASSERT_GE(bytes.size(), 16u);
  // Byte 6 is the anchor's place in the table above.
  EXPECT_EQ(bytes.substr(0, 16), OneByteSet(6));
}

}  // namespace
