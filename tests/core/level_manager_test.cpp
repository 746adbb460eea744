/*
 * Exercises the level registry: levels are built from a factory table or added directly, then
 * looked up by file and location, sent load, unload and shut-down hooks, and freed. The fixture
 * publishes an engine and fills the global world definition and screen set. From these the manager
 * works out the current level: the profile's screen set gives a file, and the screen set's current
 * location gives the name to find in it. A test that needs a current level must therefore start a
 * profile first. Hook calls are checked through notes that the test levels write into a shared
 * list.
 */
#include "core/level_manager.h"

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>

#include <gtest/gtest.h>

#include "core/game_engine.h"
#include "core/profile_engine.h"
#include "core/screen_set.h"
#include "core/world_definition.h"
#include "plain_level_rows.h"

namespace {

// A level that notes the hooks the manager raises.
struct HookNotes {
  // Kept in call order, so tests can check which hook came first as well as which ones ran.
  std::vector<std::string> calls;
};

class HookNotingLevel : public TBaseLevelSceneGraph {
 public:
  // The notes are held by reference and written to even in the destructor, so they must outlive
  // the level.
  HookNotingLevel(const std::string& location, HookNotes& notes) : TBaseLevelSceneGraph(location, ECh2Hub), notes(notes) {}
  ~HookNotingLevel() override { notes.calls.push_back("freed " + m_LocationName); }
  void PrepDestroy() override { notes.calls.push_back("PrepDestroy " + m_LocationName); }
  void OnLevelLoaded() override { notes.calls.push_back("loaded " + m_LocationName); }
  void OnLevelUnloaded() override { notes.calls.push_back("unloaded " + m_LocationName); }
  void OnScreenExit() override { notes.calls.push_back("exit " + m_LocationName); }
  HookNotes& notes;
};

// An engine holding a profile, so that the manager knows the current screen set.
class LevelManagerTest : public ::testing::Test {
 protected:
  // Leaves the profile engine without a current profile; StartProfile adds one when a test needs
  // it.
  void SetUp() override {
    engine.m_ProfileEngine = std::make_unique<TProfileEngine>();
    GameEngine = &engine;
    GameEnginePublished = true;
    WorldDefinition = TWorldDefinition();
    WorldDefinition.numberOfScreenSets = 2;
    // The stored name carries a folder and backslashes, while the tests register plain file names,
    // so finding the current level depends on comparing the file name part only.
    WorldDefinition.screenSet[0].filename = "data\\levels\\WindmillCity.level";
    WorldDefinition.screenSet[1].filename = "data\\Study.level";
    CurrentScreenSet = TLevelCoreStuff();
    CurrentScreenSet.nbLocations = 2;
    CurrentScreenSet.location[0].key = TKeyWord{"Hall", 0};
    // Lower case on purpose: the factory's level is called WINDMILLCITY, so the current level is
    // found only if case is ignored.
    CurrentScreenSet.location[1].key = TKeyWord{"windmillcity", 1};
  }
  void TearDown() override {
    // Runs before the fixture's members are destroyed, so the globals never point to a dead
    // engine.
    GameEnginePublished = false;
    GameEngine = nullptr;
    WorldDefinition = TWorldDefinition();
    CurrentScreenSet = TLevelCoreStuff();
  }
  // Neither index is checked here, which lets tests pass values outside the tables, such as screen
  // set 5 or location 7.
  void StartProfile(int32_t screenSet, int32_t location) {
    engine.m_ProfileEngine->currProfile = std::make_unique<TProfile>("Tester");
    engine.m_ProfileEngine->currProfile->currentScreenSetID = screenSet;
    CurrentScreenSet.currentLocation = location;
  }

  HookNotes notes;  // outlives the levels, which note their freeing
  TGameEngine engine;
  TLevelSceneGraphManager levels;
};

TEST_F(LevelManagerTest, TheFactoryBuildsTheLevelOfTheFileNamePartOnce) {
  PlainLevelRows plain{"WindmillCity.level"};
  levels.LoadLevelIntoRAM("C:\\Users\\x\\profile\\Tester\\WindmillCity.level");
  TBaseLevelSceneGraph* level = levels.GetLevel("WINDMILLCITY.LEVEL", "WINDMILLCITY");
  ASSERT_NE(level, nullptr);
  EXPECT_NE(dynamic_cast<TPlainLevel*>(level), nullptr);
  EXPECT_EQ(level->LocationName(), "WINDMILLCITY");
  EXPECT_EQ(level->LevelKind(), EWindmillCity);
  // Looked up from any folder and in any case.
  EXPECT_EQ(levels.GetLevel("elsewhere/windmillcity.level", "windmillcity"), level);
  // The file alone is not enough; the location must match too.
  EXPECT_EQ(levels.GetLevel("windmillcity.level", "OTHER"), nullptr);
  // Built once: a second load leaves the same object.
  levels.LoadLevelIntoRAM("data/levels/WindmillCity.level");
  EXPECT_EQ(levels.GetLevel("WindmillCity.level", "WINDMILLCITY"), level);
  EXPECT_EQ(levels.RegisteredFileCount(), 1);
}

TEST_F(LevelManagerTest, TheFactoryComparesTheFileNameExactly) {
  // Unlike the look-ups, the factory does not fold case: two of these names differ from the
  // table's only in case, and one lacks the extension.
  for (const char* name : {"windmillcity.level", "WindmillCity.Level", "WindmillCity", "Study.level", ""}) {
    levels.LoadLevelIntoRAM(name);
    EXPECT_EQ(levels.RegisteredFileCount(), 0) << name;
  }
}

TEST_F(LevelManagerTest, EveryRowBuildsItsOwnClassUnderItsLocationAndKind) {
  std::set<int32_t> kinds;
  for (const TLevelFactoryRow& row : LevelFactoryTable) {
    // Noted before the constructor check below, so rows that build nothing still count towards the
    // total of kinds.
    kinds.insert(row.Kind);
    // A fresh manager for each row keeps the count of registered files free of earlier rows.
    TLevelSceneGraphManager manager;
    manager.LoadLevelIntoRAM(std::string("data\\") + row.File);
    // A row's constructor comes from the levels at start-up (the levels suite checks what
    // they build); before that the row builds nothing.
    if (!row.Create) {
      EXPECT_EQ(manager.RegisteredFileCount(), 0) << row.File;
      continue;
    }
    TBaseLevelSceneGraph* level = manager.GetLevel(row.File, row.Location);
    ASSERT_NE(level, nullptr) << row.File;
    EXPECT_EQ(level->LevelKind(), row.Kind) << row.File;
    // The class of the row's name (a global class's mangled name: length, then name).
    const std::string className = row.ClassName;
    // For example, a class named TPlainLevel has 11 letters and gives "11TPlainLevel". This
    // spelling belongs to the ABI that GCC and Clang use on Linux.
    EXPECT_EQ(typeid(*level).name(), std::to_string(className.size()) + className) << row.File;
  }
  // A kind used twice adds nothing to the set, so the size counts distinct kinds.
  EXPECT_EQ(kinds.size(), static_cast<size_t>(ENumLevels));
  // These checks pin rows to their index, so inserting or reordering rows in the table shows up
  // here.
  EXPECT_STREQ(LevelFactoryTable[0].File, "Underground1b.level");
  EXPECT_STREQ(LevelFactoryTable[2].File, "CellDoor.level");
  EXPECT_EQ(LevelFactoryTable[2].RecordSlot, 26);
  EXPECT_EQ(LevelFactoryTable[21].RecordSlot, -1);
  EXPECT_EQ(LevelFactoryTable[26].Kind, ELibraryEntrance);
}

TEST_F(LevelManagerTest, TheTwoHubsStayApartUnderTheirFiles) {
  PlainLevelRows plain{"Chapter2Hub.level", "Chapter3Hub.level"};
  levels.LoadLevelIntoRAM("Chapter2Hub.level");
  levels.LoadLevelIntoRAM("Chapter3Hub.level");
  // Both levels use the location HUB, so only the file name tells them apart.
  TBaseLevelSceneGraph* two = levels.GetLevel("Chapter2Hub.level", "HUB");
  TBaseLevelSceneGraph* three = levels.GetLevel("Chapter3Hub.level", "hub");
  ASSERT_NE(two, nullptr);
  ASSERT_NE(three, nullptr);
  EXPECT_NE(two, three);
  EXPECT_EQ(two->LevelKind(), ECh2Hub);
  EXPECT_EQ(three->LevelKind(), ECh3Hub);
  levels.UnloadLevelFromRAM("profile/x/Chapter2Hub.level");
  EXPECT_EQ(levels.GetLevel("Chapter2Hub.level", "HUB"), nullptr);
  EXPECT_EQ(levels.GetLevel("Chapter3Hub.level", "HUB"), three);
}

TEST_F(LevelManagerTest, UnloadingFreesTheFilesLevelsAndAnUnknownFileChangesNothing) {
  levels.AddLocation("Study.level", "Hall", std::make_unique<HookNotingLevel>("Hall", notes));
  levels.AddLocation("Study.level", "Cellar", std::make_unique<HookNotingLevel>("Cellar", notes));
  levels.UnloadLevelFromRAM("Never.level");
  EXPECT_TRUE(notes.calls.empty());
  // Two levels are registered, but the count is of files.
  EXPECT_EQ(levels.RegisteredFileCount(), 1);
  // A location registered again replaces (and frees) the old object.
  levels.AddLocation("study.level", "CELLAR", std::make_unique<HookNotingLevel>("Cellar2", notes));
  EXPECT_EQ(notes.calls, (std::vector<std::string>{"freed Cellar"}));
  levels.UnloadLevelFromRAM("data\\STUDY.LEVEL");
  EXPECT_EQ(levels.RegisteredFileCount(), 0);
  // One note from the replacement plus one freeing each for Hall and Cellar2. Unloading thus
  // raises no other hook, and the order of the two is left open.
  EXPECT_EQ(notes.calls.size(), 3u);
}

TEST_F(LevelManagerTest, TheCurrentLevelIsTheProfilesScreenSetAndLocation) {
  PlainLevelRows plain{"WindmillCity.level"};
  levels.LoadLevelIntoRAM("WindmillCity.level");
  levels.AddLocation("Study.level", "Hall", std::make_unique<HookNotingLevel>("Hall", notes));
  EXPECT_EQ(levels.GetCurrentLevel(), nullptr);  // no profile
  struct Row {
    int32_t screenSet;
    int32_t location;
    std::string expected;  // location of the level found; empty: none
  };
  const std::vector<Row> rows = {
      {0, 1, "WINDMILLCITY"},   // Windmill City in its own location
      {0, 0, ""},       // Windmill City's file, another location
      {1, 0, "Hall"},   // another file with a level
      {1, 1, ""},       // a location the study has no level in
      {5, 0, ""},       // no world-definition entry
      {0, 7, ""},       // a location outside the screen set
  };
  // Row {0, 1} reads screen set 0's file, WindmillCity.level, then location 1's key, windmillcity,
  // and finds the level. Row {0, 0} asks the same file for Hall, which is registered only under
  // Study.level.
  for (const Row& row : rows) {
    StartProfile(row.screenSet, row.location);
    TBaseLevelSceneGraph* level = levels.GetCurrentLevel();
    EXPECT_EQ(level != nullptr ? level->LocationName() : std::string(), row.expected)
        << row.screenSet << "/" << row.location;
  }
  StartProfile(1, 0);
  EXPECT_EQ(levels.GetCurrentLevelLocation("HALL")->LocationName(), "Hall");
  // Index 2 is one past the last of the two locations; the old text shows that the string is
  // cleared rather than left alone.
  std::string name = "stale";
  levels.GetLocationString(2, name);
  EXPECT_EQ(name, "");
  levels.GetLocationString(1, name);
  EXPECT_EQ(name, "windmillcity");
}

TEST_F(LevelManagerTest, EventsReachEveryLevelOfTheFileAndShutDownAsksThemFirst) {
  levels.AddLocation("Study.level", "Hall", std::make_unique<HookNotingLevel>("Hall", notes));
  levels.AddLocation("Study.level", "Stair", std::make_unique<HookNotingLevel>("Stair", notes));
  levels.AddLocation("Other.level", "Yard", std::make_unique<HookNotingLevel>("Yard", notes));
  levels.ProcessLevelLoadEvent("profile/Tester/study.level");
  levels.ProcessLevelUnloadEvent("Nothing.level");
  EXPECT_EQ(notes.calls, (std::vector<std::string>{"loaded Hall", "loaded Stair"}));
  notes.calls.clear();
  StartProfile(1, 0);
  // The current location is Hall, yet Stair is told too: the event goes to the whole file of the
  // current level.
  levels.ProcessLevelUnloadEventOnCurrentLevel();
  EXPECT_EQ(notes.calls, (std::vector<std::string>{"unloaded Hall", "unloaded Stair"}));
  notes.calls.clear();
  levels.PrepDestroy();
  // Checked before the entries are read, and it also rules out a repeated call that the set below
  // would hide.
  ASSERT_EQ(notes.calls.size(), 4u);
  EXPECT_EQ(notes.calls[0], "exit Hall");
  // Only the current level's exit has a fixed place, ahead of the rest; the order among the others
  // is not part of the check.
  EXPECT_EQ(std::set<std::string>(notes.calls.begin() + 1, notes.calls.end()),
            (std::set<std::string>{"PrepDestroy Hall", "PrepDestroy Stair", "PrepDestroy Yard"}));
}

// The factory runs on the loading thread while the main thread looks up the current level
// every frame; the registry's lock keeps the look-ups from seeing a map being changed (a
// ThreadSanitizer build reports it otherwise).
TEST_F(LevelManagerTest, LookUpsDuringLoadingOnAnotherThreadSeeWholeEntries) {
  PlainLevelRows plain{"WindmillCity.level", "Chapter2Hub.level"};
  StartProfile(0, 1);
  std::atomic<bool> done{false};
  std::thread loader([&] {
    for (int round = 0; round < 200; ++round) {
      for (const TLevelFactoryRow& row : LevelFactoryTable) levels.LoadLevelIntoRAM(row.File);
      // WindmillCity.level stays loaded because the main thread uses the returned pointer after
      // the look-up has ended, and unloading would free the level under it. The hub does get
      // unloaded, so its pointer is discarded unused.
      for (const TLevelFactoryRow& row : LevelFactoryTable)
        if (std::string(row.File) != "WindmillCity.level") levels.UnloadLevelFromRAM(row.File);
    }
    done = true;
  });
  while (!done) {
    TBaseLevelSceneGraph* level = levels.GetCurrentLevel();
    // Null is expected until the loader has registered the file for the first time.
    if (level != nullptr) {
      EXPECT_EQ(level->LocationName(), "WINDMILLCITY");
    }
    (void)levels.GetLevel("Chapter2Hub.level", "HUB");
  }
  loader.join();
  EXPECT_NE(levels.GetCurrentLevel(), nullptr);
  // Each round ends by unloading the other rows, so just the one file remains.
  EXPECT_EQ(levels.RegisteredFileCount(), 1);
}

}  // namespace
