/*
 * Checks how starting a level fills the profile, the screen-state index and the current screen
 * set, and how a screen set's index, name and file are looked up. The fixture points the content
 * root at a temporary folder and replaces the NewGameHooks callbacks with lambdas over its own
 * members, so a test alters the world or the profile simply by changing those members. Results are
 * read back from the profile and from globals, which outlive a test and are therefore reset around
 * it.
 */
#include "core/new_game.h"

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "core/level_file.h"
#include "platform/os/content_path.h"
#include "screen_set_samples.h"
#include "test_support.h"

namespace {

struct WorldEntry {
  std::string name;
  std::string filename;
};

class NewGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetContentRoot(dir.path());
    CurrentScreenSet = TLevelCoreStuff();
    loadedScreenSetFile.clear();
    // The order matters, since the tests expect these positions as IDs. Entries 1 and 2 share the
    // last part of their file names, which shows whether a search takes the first or the last
    // match.
    world = {{"Chapter1", "data\\Manor.level"},
             {"Garden", "data\\garden\\Garden.level"},
             {"GardenCopy", "data\\other\\Garden.level"}};
    NewGameHooks.WorldScreenSetCount = [this] { return static_cast<int32_t>(world.size()); };
    // at() throws for an index outside the table, -1 included, so a look-up that skips its range
    // check fails the test.
    NewGameHooks.WorldScreenSetName = [this](int32_t i) { return world.at(static_cast<size_t>(i)).name; };
    NewGameHooks.WorldScreenSetFileName = [this](int32_t i) { return world.at(static_cast<size_t>(i)).filename; };
    NewGameHooks.CurrentProfile = [this] { return hasProfile ? &profile : nullptr; };
    NewGameHooks.LeavePreviousLevelModes = [this] { ++modesLeft; };
    NewGameHooks.SetScreenStateScreenSetIndex = [this](int32_t i) { screenStateIndex = i; };
  }
  void TearDown() override {
    // The lambdas capture this fixture, so they must go before it is destroyed.
    NewGameHooks = TNewGameHooks();
    CurrentScreenSet = TLevelCoreStuff();
    loadedScreenSetFile.clear();
    CurrentLevelNumber = 0;
    SetContentRoot("");
  }

  TempDir dir;
  std::vector<WorldEntry> world;
  TProfileLevelState profile;
  bool hasProfile = true;
  int modesLeft = 0;
  // 99 is no index in the world, so a hook that was not called can be told from one given 2 or -1.
  int32_t screenStateIndex = 99;
};

TEST_F(NewGameTest, GenerateLevelRecordsTheLevelAndReadsItsStartScreenSet) {
  const std::string longName(300, 'c');
  // The level file is found by the entry's name, Chapter1, not by its file name, Manor.level.
  WriteWholeFile(dir / "data/levels/Chapter1.ini",
                 "[General]\r\nStartScreenSet=levels\\Garden.level\r\nstartCutscene=intro.cutscene\r\n"
                 "endCutscene=" + longName + "\r\n");
  // The start screen set, in the data folder.
  MakeSampleScreenSet(CurrentScreenSet);
  std::filesystem::create_directories(dir / "data/other");
  ASSERT_TRUE(SaveScreenSetToFile("data\\other\\Garden.level"));
  // Saving wrote the sample from this global; clearing it proves that the labels checked below
  // came from the file.
  CurrentScreenSet = TLevelCoreStuff();
  // Values opposite to the expected ones, so that each reset shows.
  profile.screensetComplete = profile.startCutscenePlayed = profile.endCutscenePlayed = true;
  profile.levelID = 7;

  GenerateLevel(0);
  EXPECT_EQ(modesLeft, 1);
  EXPECT_EQ(CurrentLevelNumber, 0);
  EXPECT_EQ(profile.levelID, 0);
  // Both Garden entries share the file-name part: the later one wins.
  EXPECT_EQ(profile.currentScreenSetID, 2);
  EXPECT_EQ(screenStateIndex, 2);
  EXPECT_FALSE(profile.screensetComplete);
  EXPECT_FALSE(profile.startCutscenePlayed);
  EXPECT_FALSE(profile.endCutscenePlayed);
  EXPECT_EQ(profile.startCutsceneFile, "intro.cutscene");
  EXPECT_EQ(profile.endCutsceneFile, std::string(255, 'c'));
  EXPECT_EQ(CurrentScreenSet.labelsFile, "levels\\sample_labels.txt");
  EXPECT_EQ(loadedScreenSetFile, ResolveFileName("data\\other\\Garden.level"));

  EXPECT_EQ(GetCurrentScreenSetID(), 2);
  EXPECT_EQ(GetCurrentScreenSetFileName(), "data\\other\\Garden.level");
  EXPECT_EQ(GetCurrentScreenSetName(), "GardenCopy");
}

TEST_F(NewGameTest, AMissingLevelFileGivesEmptyValuesAndReadsNothing) {
  MakeSampleScreenSet(CurrentScreenSet);
  profile.startCutsceneFile = "old";
  GenerateLevel(1);  // "data\levels\Garden.ini" does not exist
  EXPECT_EQ(CurrentLevelNumber, 1);
  EXPECT_EQ(profile.levelID, 1);
  EXPECT_EQ(profile.currentScreenSetID, -1);
  EXPECT_EQ(screenStateIndex, -1);
  EXPECT_EQ(profile.startCutsceneFile, "");
  EXPECT_EQ(profile.endCutsceneFile, "");
  EXPECT_EQ(CurrentScreenSet.nbItems, 1);  // the screen set was not read
  EXPECT_EQ(GetCurrentScreenSetFileName(), "");
  EXPECT_EQ(GetCurrentScreenSetName(), "");
}

// The first match wins here, so Garden.level gives 1, while GenerateLevel takes the last and
// records 2.
TEST_F(NewGameTest, ScreenSetIdsByFileNamePart) {
  struct Case {
    const char* file;
    int32_t id;
  } cases[] = {
      {"Manor.level", 0},
      {"C:\\game\\data\\garden\\Garden.level", 1},  // the first of two entries
      {"data/x/Garden.level", 1},
      {"garden.level", 0},  // case-sensitive: no entry, so the first screen set
      {"Unknown.level", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetScreenSetID(c.file), c.id) << c.file;
  EXPECT_EQ(ScreenSetFileNamePart("a\\b/c:d.level"), "d.level");
}

TEST_F(NewGameTest, IdentityWithoutAProfileOrAWorld) {
  profile.currentScreenSetID = 1;
  EXPECT_EQ(GetCurrentScreenSetName(), "Garden");
  // The ID comes back as stored; only the name and file look-ups check its range.
  profile.currentScreenSetID = 3;  // outside the table
  EXPECT_EQ(GetCurrentScreenSetID(), 3);
  EXPECT_EQ(GetCurrentScreenSetFileName(), "");
  EXPECT_EQ(GetCurrentScreenSetName(), "");
  profile.currentScreenSetID = -1;
  EXPECT_EQ(GetCurrentScreenSetFileName(), "");
  hasProfile = false;
  EXPECT_EQ(GetCurrentScreenSetID(), -1);
  EXPECT_EQ(GetCurrentScreenSetFileName(), "");
  EXPECT_EQ(GetCurrentScreenSetName(), "");
  hasProfile = true;
  profile.currentScreenSetID = 0;
  world.clear();
  EXPECT_EQ(GetCurrentScreenSetFileName(), "");
  EXPECT_EQ(GetScreenSetID("Manor.level"), 0);
  NewGameHooks = TNewGameHooks();
  EXPECT_EQ(GetCurrentScreenSetID(), -1);
  EXPECT_EQ(GetCurrentScreenSetName(), "");
}

}  // namespace
