// The scroll game's record: the words spelt as a 4-byte count, then the closed-after-the-win
// flag, read back in the same order; a short record is refused.
#include <gtest/gtest.h>

#include <string>

#include "content/record_table.h"
#include "core/records/scroll_records.h"
#include "platform/os/content_path.h"
#include "test_support.h"

namespace content_test {
namespace {

class ScrollRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir_.path()); }
  void TearDown() override { SetContentRoot(""); }
  TempDir dir_;
};

TEST_F(ScrollRecordsTest, TheWordCountThenTheClosedFlagRoundTrip) {
  const struct {
    int32_t words;
    bool done;
    const char* hex;
  } rows[] = {{0, false, "00 00 00 00 00"}, {3, true, "03 00 00 00 01"}, {5, false, "05 00 00 00 00"},
              {-2, true, "FE FF FF FF 01"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.hex);
    TLBScrollsSaveState record;
    record.m_NumWordsDone = row.words;
    record.m_Done = row.done;
    const std::string bytes = RecordBytes(record);
    EXPECT_TRUE(MatchesHex(bytes, std::string(kFreshVignetteBase) + " " + row.hex));
    TLBScrollsSaveState back;
    EXPECT_EQ(FromBytes(back, bytes), 16);
    EXPECT_EQ(back.m_NumWordsDone, row.words);
    EXPECT_EQ(back.m_Done, row.done);
  }
  TLBScrollsSaveState cut;
  EXPECT_ANY_THROW(FromBytes(cut, HexBytes(std::string(kFreshVignetteBase) + " 03 00 00"))) << "a short record";
}

}  // namespace
}  // namespace content_test
