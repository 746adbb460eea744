// The records of the levels with a skip gauge: their stored bytes field by field, the
// reading back, and the toad poster's stage table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "content/record_table.h"
#include "core/records/skip_level_records.h"
#include "platform/os/content_path.h"
#include "test_support.h"

namespace content_test {
namespace {

// Each test gets its own temporary directory as content root. The root is reset in TearDown, while
// dir_ still exists, so it does not go on naming a directory whose owner is gone.
class SkipLevelRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir_.path()); }
  void TearDown() override { SetContentRoot(""); }
  TempDir dir_;
};

// Copies the float's own bytes, as a raw write of the field would, so the expected text matches to
// the bit.
std::string F32(float v) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &v, 4);
  return bytes;
}
std::string I32(int32_t v) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &v, 4);
  return bytes;
}
// A stored name takes 256 bytes: the length in byte 0, the characters after it and zeros to the
// end. "Three" gives 5, five letters and 250 zeros; 255 characters is the most that fits.
std::string Name(const std::string& text) {
  std::string buffer(256, '\0');
  buffer[0] = static_cast<char>(text.size());
  std::memcpy(buffer.data() + 1, text.data(), text.size());
  return buffer;
}

TEST_F(SkipLevelRecordsTest, TheToadPosterWritesItsCompletedFlagFirst) {
  struct Row {
    bool complete, opened, started;
  };
  // One flag is set per row, so two swapped flag bytes cannot cancel out.
  for (const Row& row : {Row{true, false, false}, Row{false, true, false}, Row{false, false, true}}) {
    TToadPosterSaveState record;
    record.m_psimonComplete = row.complete;
    record.m_helmetOpened = row.opened;
    record.m_psimonStarted = row.started;
    // A stage other than 0, so that reading 0 back proves it never reached the bytes.
    record.m_currStageID = 9;
    record.m_skipTimerSaveState->m_currSkipTime = 1500;
    record.m_skipTimerSaveState->m_skipActive = true;
    const std::string bytes = RecordBytes(record);
    // Three flag bytes, two floats and the active flag make 3 + 4 + 4 + 1 = 12 bytes. The test
    // never sets the 60000; it is the gauge's default.
    const std::string expected = std::string{static_cast<char>(row.complete), static_cast<char>(row.opened),
                                             static_cast<char>(row.started)} +
                                 F32(1500) + F32(60000) + std::string(1, '\1');
    EXPECT_EQ(bytes, expected);
    TToadPosterSaveState read;
    EXPECT_EQ(FromBytes(read, bytes), 12);
    EXPECT_EQ(read.m_psimonComplete, row.complete);
    EXPECT_EQ(read.m_helmetOpened, row.opened);
    EXPECT_EQ(read.m_psimonStarted, row.started);
    EXPECT_EQ(read.m_currStageID, 0) << "the stage is not stored";
    EXPECT_EQ(read.m_skipTimerSaveState->m_currSkipTime, 1500);
    EXPECT_TRUE(read.m_skipTimerSaveState->m_skipActive);
  }
}

TEST_F(SkipLevelRecordsTest, TheToadPosterStagesLightTheirSignals) {
  TToadPosterSaveState record;
  // Each text lists the signals in use at that stage, in rising order: "03" means 0 and 3 have a
  // duration while 1 and 2 are ENotUsed.
  const char* const lit[14] = {"0", "1", "2", "3", "03", "02", "1", "0", "3", "12", "12", "0", "3", "2"};
  for (int32_t stage = 0; stage < 14; ++stage) {
    SCOPED_TRACE(stage);
    // Starts at 0 and must rise by one per NextStage, or the later rows would be checked against
    // the wrong stage.
    ASSERT_EQ(record.m_currStageID, stage);
    const TTPPSimonStage* current = record.GetCurrentStage();
    ASSERT_NE(current, nullptr);
    std::string signals;
    for (int32_t i = 0; i < 4; ++i)
      if (current->GetDurations(i) != ENotUsed) signals += static_cast<char>('0' + i);
    EXPECT_EQ(signals, lit[stage]);
    EXPECT_FALSE(record.IsPsimonComplete());
    record.NextStage();
  }
  // The fourteenth NextStage moves the id from 13 to 14, one past the table: there is no current
  // stage then, and the completed flag is set.
  EXPECT_EQ(record.GetCurrentStage(), nullptr);
  EXPECT_TRUE(record.IsPsimonComplete());
  EXPECT_TRUE(record.m_psimonComplete);
  record.NextStage();
  EXPECT_EQ(record.m_currStageID, 14) << "no stage past the last";
  EXPECT_EQ(record.m_stages[6].GetDurations(1), EDurationShort);
  EXPECT_EQ(record.m_stages[0].GetDurations(0), EDurationLong);
  EXPECT_EQ(record.m_stages[4].GetDurations(3), EDurationMid);
  // Signals run from 0 to 3; an index past them reads as unused.
  EXPECT_EQ(record.m_stages[0].GetDurations(4), ENotUsed);
  record.Reset();
  EXPECT_EQ(record.m_currStageID, 0);
}

TEST_F(SkipLevelRecordsTest, TheGraveyardRepeatsTheCountInEverySlotGroup) {
  TGraveyardSaveState record;
  record.m_DoorOpened = true;
  record.m_hexesCollected = 6;
  record.SetSlot(0, "ThreeRing");
  record.SetCurrentPieces(0, "TOOL_Hex4");
  record.SetSlot(6, "Three");
  record.SetCurrentPieces(6, "TOOL_Hex6");
  record.SetSlot(7, "Nowhere");  // outside the door: ignored
  record.m_SkipTimerSaveState->m_currSkipTime = 60016;
  const std::string bytes = RecordBytes(record);
  // One flag byte, seven groups of 256 + 256 + 4 = 516 bytes and 9 bytes of gauge: 1 + 3612 + 9 =
  // 3622.
  ASSERT_EQ(bytes.size(), 3622u);
  std::string expected(1, '\1');
  const char* visuals[7] = {"ThreeRing", "", "", "", "", "", "Three"};
  const char* items[7] = {"TOOL_Hex4", "", "", "", "", "", "TOOL_Hex6"};
  for (int i = 0; i < 7; ++i) expected += Name(visuals[i]) + Name(items[i]) + I32(6);
  expected += F32(60016) + F32(60000) + std::string(1, '\0');
  EXPECT_EQ(bytes, expected);

  // Each of the seven counts is read into the one field: the last one stays.
  std::string edited = bytes;
  // Group i starts at 1 + 516 * i and its count follows two names, hence 513. The groups get 100
  // to 105 and then 7, so the result shows which one was kept.
  for (int i = 0; i < 7; ++i) edited.replace(513 + 516 * i, 4, I32(i == 6 ? 7 : 100 + i));
  TGraveyardSaveState read;
  EXPECT_EQ(FromBytes(read, edited), 3622);
  EXPECT_TRUE(read.m_DoorOpened);
  EXPECT_EQ(read.m_hexesCollected, 7);
  EXPECT_EQ(read.GetSlot(0), "ThreeRing");
  EXPECT_EQ(read.GetCurrentPieces(6), "TOOL_Hex6");
  // An index outside the seven slots reads as empty text.
  EXPECT_EQ(read.GetSlot(-1), "");
  EXPECT_EQ(read.m_SkipTimerSaveState->m_currSkipTime, 60016);

  // A stored sketch stone reads as the seventh stone.
  edited.replace(257 + 516 * 3, 256, Name("TOOL_HexSketch"));
  // The edit starts at 257 + 1548 = 1805, past the flag byte, three groups and the visual name of
  // slot 3, so it replaces that slot's item name.
  EXPECT_EQ(FromBytes(read, edited), 3622);
  EXPECT_EQ(read.GetCurrentPieces(3), "TOOL_Hex7");
}

TEST_F(SkipLevelRecordsTest, AShortRecordRaisesTheReadError) {
  TToadPosterSaveState toad;
  // Five bytes cover the three flags but only half of the first float, so the read has to fail
  // inside a field.
  EXPECT_THROW(FromBytes(toad, std::string(5, '\0')), std::runtime_error);
  TCellDoorSaveState door;
  EXPECT_THROW(FromBytes(door, std::string(8, '\0')), std::runtime_error);
}

}  // namespace
}  // namespace content_test
