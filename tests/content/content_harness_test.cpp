// The content harness on its own: a small world whose item is clicked through the real
// mouse road, a level object hosted as the loading thread builds it, and the record table
// held against the records the profile keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/chapter1_more_records.h"
#include "levels/windmill_city_level.h"

namespace content_test {
namespace {

const char* const kBellScript =
    "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n"
    "  PlaySoundEvent('SFX_Ding');\r\n"
    "  ShowTip('TIP_BELL');\r\n"
    "  SetItemVisible('Rope', false);\r\nend;\r\n\r\nbegin\r\nend.\r\n";
const char* const kDrumScript =
    "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n"
    "  PlaySoundEvent('SFX_Drum');\r\n"
    "  ShowDialog('DLG_DRUM', '');\r\nend;\r\n\r\nbegin\r\nend.\r\n";

class BelfryWorld : public ContentWorld {
 protected:
  BelfryWorld() {
    art.Declare("data/Art/levels/belfry.jpg", 1024, 768);
    art.Declare("data/Art/levels/bell.png", 80, 80, "disc");
    art.Declare("data/Art/levels/drum.png", 100, 60);
    art.Declare("data/Art/levels/rope.png", 20, 100);
    sounds = {"SFX_Ding", "SFX_Drum", "SFX_Never"};
    screenSets = {{"BELFRY",
                   "data\\Belfry.level",
                   "data\\Art\\levels\\belfry.jpg",
                   {{"Bell", "data\\Art\\levels\\bell.png", 80, 80, 300, 300, kBellScript},
                    {"Drum", "data\\Art\\levels\\drum.png", 100, 60, 700, 500, kDrumScript},
                    {"Rope", "data\\Art\\levels\\rope.png", 20, 100, 300, 420, ""}},
                   "Main",
                   {}}};
  }
};

TEST_F(BelfryWorld, ClicksReachTheItemsScriptsThroughTheSceneFrame) {
  Enter("BELFRY");
  EXPECT_TRUE(Logged("Launch Level") || Logged("Loading level BELFRY"));
  EXPECT_TRUE(Item("Rope").visible);
  EXPECT_EQ(Item("Bell").path, "still");

  // Empty scene: nothing happens.
  ContentMouse::Click(100, 100);
  ContentClock::Step(100);
  EXPECT_TRUE(SoundsInPlayOrder().empty());
  EXPECT_EQ(TipShown(), "");

  ContentMouse::Click(300, 300);
  ContentClock::Step(50);
  EXPECT_EQ(SoundsInPlayOrder(), std::vector<std::string>{"SFX_Ding"});
  EXPECT_EQ(TipShown(), "TIP_BELL");
  EXPECT_FALSE(Item("Rope").visible);
  EXPECT_TRUE(Item("Rope").found);
  EXPECT_FALSE(Item("Nothing").found);

  ContentMouse::Click(700, 500);
  ContentClock::Step(50);
  EXPECT_EQ(SoundsInPlayOrder(), (std::vector<std::string>{"SFX_Ding", "SFX_Drum"}));
  EXPECT_GT(SoundPlayNumber("SFX_Drum"), SoundPlayNumber("SFX_Ding"));
  EXPECT_EQ(SoundPlayNumber("SFX_Never"), -1);
  ASSERT_FALSE(DialogsQueued().empty());
  EXPECT_EQ(DialogsQueued().front(), (TQueuedDialog{"DLG_DRUM", 64, ""}));
  EXPECT_EQ(SkipsUsed(), 0);
  EXPECT_EQ(PendingScreenSet(), "");
}

// The world's level objects: a row of the factory built as the loading thread builds it,
// with the profile's record of its slot, until the host lets it go.
TEST_F(BelfryWorld, ALevelHostBuildsTheFactorysRowWithTheProfilesRecord) {
  const std::string file = "data\\WindmillCity.level";
  TLevelSceneGraphManager& levels = *GameEngine->LevelSceneGraphManager();
  {
    LevelHost<TWindmillCityLevel> host(file);
    ASSERT_NE(host.Level(), nullptr);
    EXPECT_EQ(host.Location(), "WINDMILLCITY");
    EXPECT_EQ(host->LevelKind(), EWindmillCity);
    EXPECT_EQ(levels.GetLevel(file, "WINDMILLCITY"), host.Level());
    ASSERT_NE(host.Record(), nullptr);
    EXPECT_EQ(host->SaveState(), host.Record()) << "the profile's own record";
    host.Enter();
    ContentClock::Step(32);
    host.Exit();
  }
  EXPECT_EQ(levels.GetLevel(file, "WINDMILLCITY"), nullptr) << "freed with the host";
}

// A record read through the harness that is missing, or of another class than asked, fails
// the test that reads it rather than the whole test program.
TEST_F(BelfryWorld, ARecordMissingOrOfAnotherClassFailsOnlyItsReader) {
  EXPECT_EQ(&Record<TBellVignetteSaveState>(EBellVignette),
            Profile().m_VignetteSaveStateManager->GetSaveState(EBellVignette));
  EXPECT_THROW(Record<TBellVignetteSaveState>(ECRAttic), std::runtime_error);
  EXPECT_THROW(Record(-1), std::runtime_error);
  EXPECT_THROW(LevelRecord<TBaseLevelSceneGraphSaveState>(-1), std::runtime_error);
}

// Each record the profile keeps has its row: the fresh record writes the row's bytes,
// reads them back to the same, and a record short by its last field is refused.
TEST(RecordTable, EveryRecordWritesItsRowsFreshBytes) {
  TempDir dir;
  SetContentRoot(dir.path());
  const std::vector<TRecordRow> table = RecordTable();
  std::set<std::string> seen;
  auto check = [&](auto& record, TRecordSide side) {
    const std::string name = ClassName(typeid(record));
    SCOPED_TRACE(name);
    const TRecordRow* row = FindRecordRow(table, name);
    ASSERT_NE(row, nullptr) << "no row in the record table";
    EXPECT_EQ(row->side, side);
    seen.insert(name);
    const std::string fresh = HexBytes(row->fresh);
    ASSERT_EQ(static_cast<int32_t>(fresh.size()), row->size) << "the row's bytes and size disagree";
    const std::string written = RecordBytes(record);
    EXPECT_TRUE(MatchesHex(written, row->fresh)) << "the fresh record's bytes";
    if (row->size == 0) return;
    // What a changed record writes reads back to the same record.
    std::string changed = fresh;
    changed[0] = 1;
    EXPECT_EQ(FromBytes(record, changed), row->size);
    EXPECT_EQ(RecordBytes(record), changed);
    // Short by its last field: a read cut inside a field fills only its first bytes, so the
    // cut takes the widest field's four bytes (all of a shorter record).
    const size_t cut = std::min<size_t>(4, changed.size());
    EXPECT_ANY_THROW(FromBytes(record, changed.substr(0, changed.size() - cut))) << "a short record";
  };
  // The records that pick random values when made draw from the generator's start state.
  RandSeed(5489u);
  TVignetteSaveStateManager vignettes;
  for (const auto& record : vignettes.m_SaveStates)
    if (record != nullptr) check(*record, TRecordSide::Vignette);
  TLevelSceneGraphSaveStateManager levels;
  for (const auto& record : levels.m_SaveState)
    if (record != nullptr) check(*record, TRecordSide::Level);
  for (const TRecordRow& row : table) EXPECT_EQ(seen.count(row.className), 1u) << row.className << " is kept by no registry";
  SetContentRoot("");
}

}  // namespace
}  // namespace content_test
