// The records of the second beacon and the art alley beast: the stored bytes field by
// field, the reservoir slots (id n in slot n - 1, index i reads slot i), the colour names
// and what the record makes of text it does not know.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "content/record_table.h"
#include "core/records/second_beacon_records.h"
#include "platform/os/content_path.h"
#include "test_support.h"

namespace content_test {
namespace {

using C = TColorType;

class SecondBeaconRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir_.path()); }
  void TearDown() override { SetContentRoot(""); }
  TempDir dir_;
};

std::string Name(const std::string& text) {
  std::string buffer(256, '\0');
  buffer[0] = static_cast<char>(text.size());
  std::memcpy(buffer.data() + 1, text.data(), text.size());
  return buffer;
}

TEST_F(SecondBeaconRecordsTest, FlagsReservoirNamesAndTheGaugeLieWhereTheyBelong) {
  TSecondBeaconSaveState record;
  record.m_RedPlaced = true;
  record.m_BluePlaced = true;
  record.m_PosterPickedUp = true;
  record.SetReservoirColor(1, C::ERed);
  record.SetReservoirColor(48, C::EOrange);
  record.m_SkipTimerSaveState->m_skipActive = true;
  const std::string bytes = RecordBytes(record);
  ASSERT_EQ(bytes.size(), 12303u);
  EXPECT_EQ(bytes.substr(0, 6), std::string("\0\0\1\0\1\1", 6));
  EXPECT_EQ(bytes.substr(6, 256), Name("Red"));
  EXPECT_EQ(bytes.substr(6 + 256, 256), Name("Empty"));
  EXPECT_EQ(bytes.substr(6 + 256 * 47, 256), Name("Orange"));
  EXPECT_EQ(bytes[12294 + 8], '\1') << "the gauge's active flag ends the record";

  TSecondBeaconSaveState read;
  EXPECT_EQ(FromBytes(read, bytes), 12303);
  EXPECT_TRUE(read.m_RedPlaced);
  EXPECT_FALSE(read.m_YellowPlaced);
  EXPECT_TRUE(read.m_PosterPickedUp);
  EXPECT_EQ(read.GetReservoirColor(0), C::ERed);
  EXPECT_EQ(read.GetReservoirColor(47), C::EOrange);
  EXPECT_EQ(read.GetReservoirColor(1), C::EEmpty);
  EXPECT_TRUE(read.SkipTimerSaveState()->m_skipActive);
}

TEST_F(SecondBeaconRecordsTest, ReservoirSlotsTakeIdsFromOneAndIndicesFromZero) {
  TSecondBeaconSaveState record;
  const C colors[] = {C::ERed, C::EYellow, C::EBlue, C::EGreen, C::EPurple, C::EOrange, C::EGrey, C::EEmpty};
  const char* names[] = {"Red", "Yellow", "Blue", "Green", "Purple", "Orange", "Grey", "Empty"};
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(names[i]);
    record.SetReservoirColor(5, colors[i]);
    EXPECT_EQ(record.m_ReservoirColor[4], names[i]) << "id 5 writes slot 4";
    EXPECT_EQ(record.GetReservoirColor(4), colors[i]);
    EXPECT_EQ(ColorTypeFromName(names[i]), colors[i]);
  }
  record.SetReservoirColor(5, C::EBlue);
  record.SetReservoirColor(5, C::ENone);
  EXPECT_EQ(record.m_ReservoirColor[4], "Blue") << "ENone writes nothing";
  // Ids and indices out of range touch nothing and read empty.
  record.SetReservoirColor(0, C::ERed);
  record.SetReservoirColor(49, C::ERed);
  for (const std::string& slot : record.m_ReservoirColor) EXPECT_NE(slot, "Red");
  EXPECT_EQ(record.GetReservoirColor(-1), C::EEmpty);
  EXPECT_EQ(record.GetReservoirColor(48), C::EEmpty);
  // Text it does not know, or in another case, reads as empty.
  for (const char* text : {"red", "None", "", "Purple "}) {
    record.m_ReservoirColor[0] = text;
    EXPECT_EQ(record.GetReservoirColor(0), C::EEmpty) << "'" << text << "'";
  }
}

TEST_F(SecondBeaconRecordsTest, TheBeastKeepsOneByte) {
  TArtAlleyBeastLevelSaveState record;
  record.m_ExitVideoPlayed = true;
  EXPECT_EQ(RecordBytes(record), std::string(1, '\1'));
  TArtAlleyBeastLevelSaveState read;
  EXPECT_EQ(FromBytes(read, std::string(1, '\1')), 1);
  EXPECT_TRUE(read.m_ExitVideoPlayed);
}

}  // namespace
}  // namespace content_test
