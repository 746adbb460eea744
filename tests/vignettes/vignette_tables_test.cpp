/*
 * Checks the tables that tie a vignette's kind number to its name, its screen set, its class and
 * its saved record. Names and level files are looked up first, then each kind's factory row is
 * compared with lists written out here and with the registry of records. The last test joins both
 * sides: whether a vignette is built depends on its row, on a profile being there and on the
 * record's completed flag. Kinds run from 0 to 63, and 64 is the answer for no match.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/save_state_registries.h"
#include "vignettes/vignette_factory.h"
#include "vignettes/vignette_manager.h"

namespace {

// The match covers the whole name: one wrong letter case, a missing first letter or a trailing
// space gives 64. The name "NoVignette" gives 64 as well, so that result alone doesn't tell an
// unknown name from this one.
TEST(VignetteTables, NamesConvertExactlyAndCaseSensitively) {
  TVignetteManager manager;
  const struct {
    const char* name;
    int32_t kind;
  } cases[] = {
      {"U1ScarfVignette", 6},  {"ScarfVignette", 64},       {"u1scarfvignette", 64},   {"NoVignette", 64},
      {"EPirateCardNote", 38}, {"PirateCardNote", 64},      {"BellVignette", 0},       {"LBookcaseNote2", 63},
      {"TFFoyerNote", 14},     {"Chalkboard", 25},          {"", 64},                  {"PedestalPanic ", 64},
  };
  for (const auto& c : cases) EXPECT_EQ(manager.ConvertVignetteStringToType(c.name), c.kind) << c.name;
  // Every kind's name leads back to it.
  for (int32_t kind = 0; kind < kNumVignetteTypes; ++kind)
    EXPECT_EQ(manager.ConvertVignetteStringToType(TVignetteManager::kVignetteNames[static_cast<size_t>(kind)]), kind);
}

// The file is matched by the end of its path, so a suffix such as ".bak" finds nothing, and names
// that share a beginning, such as TowerFoyer and TowerFoyerWall, keep separate lists.
TEST(VignetteTables, ScreenSetsHostTheirKindsInTableOrder) {
  const struct {
    const char* file;
    std::vector<int32_t> kinds;
  } cases[] = {
      {"data\\Underground2b.level", {4}},
      {"data\\ChildrensRoom.level", {31, 32, 34, 33}},
      {"Underground2b.level.bak", {}},
      {"data\\underground2b.level", {}},  // the end is compared with its letter case
      {"data\\Underground1.level", {6, 59}},
      {"data\\Underground1a.level", {7, 10}},
      {"data\\TowerFoyer.level", {9, 18, 16}},
      {"data\\TowerFoyerWall.level", {11}},
      {"data\\LibrarianDeskLongshot.level", {37, 55}},
      {"data\\LibrarianDesk.level", {24}},
      {"data\\CardGame.level", {1}},
      {"data\\ViolinDoor.level", {48, 49, 50, 51}},
      {"data\\CryptExt.level", {58}},
      {"data\\Study.level", {}},
      {"", {}},
  };
  // Vector equality compares order as well as content: ChildrensRoom must give 31, 32, 34, 33, not
  // the sorted list.
  for (const auto& c : cases) EXPECT_EQ(TVignetteManager::GetVignetteTypes(c.file), c.kinds) << c.file;
}

// The kinds that have a class but keep no record; kind 1 has neither.
const std::set<int32_t> kWithoutRecord = {EAlcoveNote, ETFFoyerNoteVignette, EDozidaziRoomFish, ERailTest};

TEST(VignetteTables, FactoryRowsGiveClassFrameAndRecord) {
  const struct {
    int32_t kind;
    const char* className;
    TVignetteFrame frame;
  } rows[] = {
      {EBellVignette, "TBellVignette", TVignetteFrame::Ellipse},
      {EPedestalPanic, "TPedestalPanicVignette", TVignetteFrame::CustomCollision},
      {EAlcoveNote, "TAlcoveNoteVignette", TVignetteFrame::Rectangle},
      {EKite, "TKBKiteVignette", TVignetteFrame::Circle},
      {ESIChest, "TSIChest", TVignetteFrame::CustomCollision},
      {EDozidaziRoomFish, "TDozidaziRoomFishVignette", TVignetteFrame::Persistent},
      {ERailTest, "TRailTest", TVignetteFrame::Circle},
      {EStainedGlassWindow, "TWindowPuzzleVignette", TVignetteFrame::Persistent},
      {ECRSummerBook, "TCRSummerBookVignette", TVignetteFrame::Ellipse},
      {ELBookcaseNote2, "TLBookcaseNote2Vignette", TVignetteFrame::Circle},
  };
  for (const auto& r : rows) {
    const TVignetteFactoryRow row = VignetteFactoryRow(r.kind);
    ASSERT_NE(row.className, nullptr) << r.kind;
    EXPECT_STREQ(row.className, r.className);
    EXPECT_EQ(row.frame, r.frame) << r.kind;
  }
  // A null class name is how a row says that nothing can be built, and a kind outside the table
  // gets the same answer.
  EXPECT_EQ(VignetteFactoryRow(ECardGame).className, nullptr);
  EXPECT_EQ(VignetteFactoryRow(ENoVignette).className, nullptr);
  EXPECT_EQ(VignetteFactoryRow(-1).className, nullptr);
  // The frame shapes' kind lists.
  const std::set<int32_t> persistent = {17, 20, 23, 24, 25, 28, 30, 36, 41, 52};
  // The sets don't overlap, and a kind in none of them must be a Circle. They name 38 kinds, so
  // with kind 1 left out 25 circles remain.
  const std::set<int32_t> ellipse = {0, 31, 32, 33, 34};
  const std::set<int32_t> custom = {4, 6, 21, 22, 27, 35, 38, 53, 54};
  const std::set<int32_t> rectangle = {7, 8, 9, 11, 14, 19, 40, 44, 45, 46, 48, 49, 50, 51};
  TVignetteSaveStateManager records;
  for (int32_t kind = 0; kind < kNumVignetteTypes; ++kind) {
    SCOPED_TRACE(kind);
    const TVignetteFactoryRow row = VignetteFactoryRow(kind);
    EXPECT_EQ(row.kind, kind);
    // The card game has a row with its own number but no class, so its frame and record columns
    // aren't compared.
    if (kind == ECardGame) continue;
    const TVignetteFrame frame = persistent.count(kind)  ? TVignetteFrame::Persistent
                                 : ellipse.count(kind)   ? TVignetteFrame::Ellipse
                                 : custom.count(kind)    ? TVignetteFrame::CustomCollision
                                 : rectangle.count(kind) ? TVignetteFrame::Rectangle
                                                         : TVignetteFrame::Circle;
    EXPECT_EQ(row.frame, frame);
    // The factory's record column and the profile's registry agree.
    EXPECT_EQ(row.hasRecord, kWithoutRecord.count(kind) == 0);
    EXPECT_EQ(row.hasRecord, records.GetSaveState(kind) != nullptr);
  }
}

TEST(VignetteTables, FactoryBuildsByProfileAndRecord) {
  // 64 kinds x {no profile, open record, completed record}.
  TVignetteSaveStateManager open, completed;
  // GetSaveState gives null for a kind that keeps no record, so only existing records are marked.
  for (int32_t kind = 0; kind < kNumVignetteTypes; ++kind)
    if (TVignetteBaseSaveState* record = completed.GetSaveState(kind)) record->SetCompleted(true);
  for (int32_t kind = 0; kind <= ENoVignette; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(FactoryBuilds(kind, nullptr));
    const bool hasClass = kind != ECardGame && kind != ENoVignette;
    // For example, kind 0 gives no, yes, no for the three profiles, ERailTest gives no, yes, yes,
    // and the card game gives no each time.
    EXPECT_EQ(FactoryBuilds(kind, &open), hasClass);
    // A completed puzzle is not built again; the kinds without a record are, every time.
    EXPECT_EQ(FactoryBuilds(kind, &completed), hasClass && kWithoutRecord.count(kind) == 1);
  }
  EXPECT_FALSE(FactoryBuilds(65, &open));
  EXPECT_FALSE(FactoryBuilds(-1, &open));
}

}  // namespace
