#include "core/profile_engine.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "core/game_settings.h"
#include "core/single_instance.h"
#include "profile_fixture.h"
#include "services/achievements.h"
#include "services/inventory_manager.h"
#include "services/inventory_test_support.h"

namespace fs = std::filesystem;

namespace {

class ProfileEngineTest : public ProfileFixture {
 protected:
  void MakeFolder(const std::string& name, bool withFile = true) {
    fs::create_directories(Folder(name));
    if (withFile) WriteWholeFile(Folder(name) + "progress.save", "x");
  }
  std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ProfileEngineTest, ProfileNamesMustBeSafeFolderNames) {
  const std::vector<std::pair<std::string, bool>> rows = {
      {"Anna", true},
      {"j\xC3\xBCrgen 7", true},
      {"a.b", true},
      {std::string(32, 'n'), true},
      {"", false},
      {std::string(33, 'n'), false},
      // The limit counts characters: 32 two-byte letters fit, 33 do not.
      {[] { std::string s; for (int i = 0; i < 32; ++i) s += "\xC3\x85"; return s; }(), true},
      {[] { std::string s; for (int i = 0; i < 33; ++i) s += "\xC3\x85"; return s; }(), false},
      // Malformed UTF-8 would name no folder once shown and typed back.
      {"cut\xC3", false},
      {"lone\x85", false},
      {"over\xC0\xAF", false},
      {"../x", false},
      {"..", false},
      {"a..b", false},
      {"a/b", false},
      {"a\\b", false},
      {"/abs", false},
      {std::string("tab\there"), false},
      {std::string("nul\0x", 5), false},
      {"del\x7F", false},
      {".", false},
      {" ", false},
      {"   ", false},
      {". .", false},
      {"a.", true},
      {" a", true},
  };
  for (const auto& [name, valid] : rows) EXPECT_EQ(IsValidProfileName(name), valid) << name;
}

TEST_F(ProfileEngineTest, RefusedNamesCreateLoadAndDeleteNothing) {
  fs::create_directories(dir / "x");
  WriteWholeFile(dir / "x/progress.save", "keep");
  TProfileEngine profiles;
  for (const char* name : {"../x", "a/b", ""}) {
    SCOPED_TRACE(name);
    profiles.CreateProfile(name, false);
    EXPECT_EQ(profiles.currProfile, nullptr);
    EXPECT_TRUE(profiles.LoadProfile(name, true));
    EXPECT_EQ(profiles.currProfile, nullptr);
    profiles.DeleteProfile(name);
  }
  EXPECT_EQ(ReadWholeFile(dir / "x/progress.save"), "keep");
  EXPECT_FALSE(fs::exists(dir / "profile/a"));
  EXPECT_TRUE(profiles.profileList.empty());
}

TEST_F(ProfileEngineTest, TheListHoldsAtMostSixNonEmptyFoldersWithProfileNames) {
  for (int i = 0; i < 7; ++i) MakeFolder("p" + std::to_string(i));
  MakeFolder("empty", false);
  WriteWholeFile(dir / "profile/plain-file", "not a folder");
  TProfileEngine profiles;
  ASSERT_EQ(profiles.profileList.size(), 6u);
  EXPECT_FALSE(profiles.IsListed("empty"));
  EXPECT_FALSE(profiles.IsListed("plain-file"));

  // Folders whose names are not profile names are left out, never cut to one: a cut
  // name leads to no folder, or to another profile's.
  fs::remove_all(dir / "profile");
  MakeFolder(std::string(40, 'L'));
  std::string accented;  // 34 characters: 33 two-byte letters and one more
  for (int i = 0; i < 33; ++i) accented += "\xC3\xA9";
  accented += "e";
  MakeFolder(accented);
  MakeFolder(accented.substr(0, 31));  // cut inside a letter: no UTF-8 name
  MakeFolder(std::string(32, 'L'));
  MakeFolder(" ");
  MakeFolder("Empty", false);
  MakeFolder("Anna");
  profiles.GetProfilesList();
  EXPECT_EQ(Sorted(profiles.profileList), Sorted({"Anna", std::string(32, 'L')}));
  EXPECT_TRUE(profiles.IsListed("ANNA")) << "look-ups ignore letter case";
  EXPECT_FALSE(profiles.IsListed(accented.substr(0, 32)));
  EXPECT_FALSE(profiles.IsListed(" "));
}

TEST_F(ProfileEngineTest, FoldersDifferingOnlyInLetterCaseAreListedOnce) {
  MakeFolder("anna");
  MakeFolder("ANNA");
  TProfileEngine profiles;
  EXPECT_EQ(profiles.profileList.size(), 1u);
}

TEST_F(ProfileEngineTest, AStartProfileBecomesTheListedFolderNameOrIsForgotten) {
  MakeFolder("Anna");
  StartProfileName = "aNNA";
  { TProfileEngine profiles; }
  EXPECT_EQ(StartProfileName, "Anna");
  StartProfileName = "Bert";
  { TProfileEngine profiles; }
  EXPECT_EQ(StartProfileName, "");
}

// A start profile named in another letter case loads the player's folder; nothing of it
// is replaced.
TEST_F(ProfileEngineTest, AProfileNamedInAnotherCaseLoadsTheListedFolder) {
  {
    TProfileEngine profiles;
    profiles.CreateProfile("Player", false);
    profiles.currProfile->m_NumHintsUsed = 9;
    profiles.SaveCurrentProfile();
  }
  const std::string progress = ReadWholeFile(Folder("Player") + "progress.save");
  const std::string achievements = ReadWholeFile(Folder("Player") + "achievement.save");
  ASSERT_FALSE(progress.empty());
  StartProfileName = "PLAYER";
  TProfileEngine profiles;
  EXPECT_TRUE(profiles.HasSavedGame("player"));
  EXPECT_FALSE(profiles.HasSavedGame("Bert"));
  EXPECT_TRUE(profiles.LoadProfile("PLAYER", true));
  ASSERT_NE(profiles.currProfile, nullptr);
  EXPECT_EQ(profiles.currProfile->name, "Player");
  EXPECT_EQ(profiles.currProfile->m_NumHintsUsed, 9);
  EXPECT_EQ(profiles.currProfile->ProfileFolder(), Folder("Player"));
  EXPECT_EQ(Log().find("Profile path doesnt exist"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(Folder("Player") + "progress.save"), progress);
  EXPECT_EQ(ReadWholeFile(Folder("Player") + "achievement.save"), achievements);
  EXPECT_FALSE(fs::exists(dir / "profile/PLAYER"));
}

// Without its world a profile holds no screen set; saving it would put an empty game in
// place of the player's.
TEST_F(ProfileEngineTest, AProfileWithoutItsWorldIsNeverSaved) {
  TProfileEngine profiles;
  profiles.CreateProfile("Anna", false);
  const std::string before = ReadWholeFile(Folder("Anna") + "progress.save");
  ASSERT_FALSE(before.empty());
  profiles.currProfile->m_NumHintsUsed = 5;
  WorldDefinition.numberOfScreenSets = 0;
  profiles.SaveCurrentProfile();
  EXPECT_EQ(ReadWholeFile(Folder("Anna") + "progress.save"), before);
  EXPECT_NE(Log().find("The world did not load: the profile Anna is not saved"), std::string::npos);
}

TEST_F(ProfileEngineTest, CreateSavesANewGameAndMakesItTheStartProfile) {
  WriteWholeFile(dir / "data/Study.level", "study");
  TProfileEngine profiles;
  profiles.CreateProfile("Anna", true);
  ASSERT_NE(profiles.currProfile, nullptr);
  EXPECT_EQ(profiles.currProfile->name, "Anna");
  EXPECT_EQ(CurrentProfileVariables, profiles.currProfile.get());
  EXPECT_TRUE(profiles.currProfile->m_LevelsCopied);
  EXPECT_EQ(ReadWholeFile(Folder("Anna") + "Study.level"), "study");
  EXPECT_TRUE(fs::exists(Folder("Anna") + "progress.save"));
  EXPECT_TRUE(fs::exists(Folder("Anna") + "achievement.save"));
  EXPECT_TRUE(profiles.IsListed("Anna"));
  EXPECT_EQ(StartProfileName, "Anna");

  GiveItem(*profiles.currProfile->m_InventoryManager, "TOOL_Key");
  profiles.CreateProfile("Bert", false);
  EXPECT_EQ(profiles.currProfile->name, "Bert");
  EXPECT_TRUE(profiles.currProfile->m_InventoryManager->m_Inventory.empty());
}

TEST_F(ProfileEngineTest, TheTutorialCreatesNoFolderAndSavesNothing) {
  TutorialPlaying = true;
  TProfileEngine profiles;
  profiles.CreateProfile("Anna", false);
  ASSERT_NE(profiles.currProfile, nullptr);
  EXPECT_FALSE(fs::exists(Folder("Anna")));
  fs::create_directories(Folder("Anna"));
  profiles.SaveCurrentProfile();
  EXPECT_FALSE(fs::exists(Folder("Anna") + "progress.save"));
}

TEST_F(ProfileEngineTest, DeleteRemovesTheFilesAndAnEmptyFolder) {
  WriteWholeFile(dir / "data/Study.level", "study");
  TProfileEngine profiles;
  profiles.CreateProfile("Keep", true);
  WriteWholeFile(Folder("Keep") + "notes.txt", "mine");
  profiles.CreateProfile("Anna", true);
  profiles.DeleteProfile("anna");
  ASSERT_NE(profiles.currProfile, nullptr) << "names compare exactly";
  EXPECT_TRUE(fs::exists(Folder("Anna") + "progress.save"));

  profiles.DeleteProfile("Anna");
  EXPECT_EQ(profiles.currProfile, nullptr);
  EXPECT_EQ(CurrentProfileVariables, nullptr);
  EXPECT_FALSE(fs::exists(Folder("Anna")));
  profiles.SaveCurrentProfile();
  EXPECT_FALSE(fs::exists(Folder("Anna")));

  profiles.DeleteProfile("Keep");
  EXPECT_FALSE(fs::exists(Folder("Keep") + "progress.save"));
  EXPECT_FALSE(fs::exists(Folder("Keep") + "Study.level"));
  EXPECT_EQ(ReadWholeFile(Folder("Keep") + "notes.txt"), "mine");
  EXPECT_EQ(profiles.profileList, std::vector<std::string>{"Keep"});
}

TEST_F(ProfileEngineTest, LoadingAProfileWithoutProgressChangesNothing) {
  MakeFolder("Empty", false);
  WriteWholeFile(Folder("Empty") + "achievement.save", "x");
  TProfileEngine profiles;
  EXPECT_TRUE(profiles.LoadProfile("Empty", true));
  EXPECT_EQ(profiles.currProfile, nullptr);
  // The line names what is missing: the folder is there, its progress.save is not.
  EXPECT_NE(Log().find("Profile path doesnt exist: " + Folder("Empty") + "progress.save"), std::string::npos);
  EXPECT_TRUE(profiles.LoadProfile("Nobody", true));
  EXPECT_NE(Log().find("Profile path doesnt exist: " + Folder("Nobody") + "progress.save"), std::string::npos);
  // A progress.save that is there but no file is not said to be missing.
  fs::create_directories(Folder("Odd") + "progress.save");
  EXPECT_TRUE(profiles.LoadProfile("Odd", true));
  EXPECT_EQ(profiles.currProfile, nullptr);
  EXPECT_EQ(Log().find("Profile path doesnt exist: " + Folder("Odd")), std::string::npos);
  EXPECT_NE(Log().find("Profile Odd is not loaded: " + Folder("Odd") + "progress.save is not a file"),
            std::string::npos);
}

// A folder that lost its progress.save still holds the player's screen-set copies: it is
// no profile to load, yet a saved game that nothing may replace with a new one.
TEST_F(ProfileEngineTest, AFolderOfCopiesWithoutProgressIsNotLoadedAndKeepsItsFiles) {
  MakeFolder("Player", false);
  WriteSceneCopy(Folder("Player") + "Study.level", 40);
  WriteWholeFile(Folder("Player") + "achievement.save", "mine");
  const std::string copy = ReadWholeFile(Folder("Player") + "Study.level");
  TProfileEngine profiles;
  EXPECT_TRUE(profiles.IsListed("Player"));
  EXPECT_TRUE(profiles.HasSavedGame("player")) << "a new game must not replace it";
  EXPECT_TRUE(profiles.LoadProfile("Player", true));
  EXPECT_EQ(profiles.currProfile, nullptr);
  EXPECT_NE(Log().find("Profile path doesnt exist"), std::string::npos);
  EXPECT_NE(Log().find("Profile Player has no progress.save: it is not loaded and its files are left as they are"),
            std::string::npos);
  EXPECT_EQ(ReadWholeFile(Folder("Player") + "Study.level"), copy);
  EXPECT_EQ(ReadWholeFile(Folder("Player") + "achievement.save"), "mine");
  EXPECT_FALSE(fs::exists(Folder("Player") + "progress.save"));

  // An empty folder and no folder at all hold no saved game.
  MakeFolder("Bare", false);
  EXPECT_FALSE(profiles.HasSavedGame("Bare"));
  EXPECT_FALSE(profiles.HasSavedGame("Nobody"));
}

// A link below "profile/" leads out of the storage folder: it is not listed, and neither
// loading, creating, saving nor deleting a profile of its name reaches what it leads to.
TEST_F(ProfileEngineTest, ALinkInTheProfileFolderIsNoProfile) {
  const fs::path outside = dir / "outside";
  fs::create_directories(outside);
  WriteWholeFile(outside / "progress.save", "theirs");
  WriteWholeFile(outside / "achievement.save", "theirs");
  WriteWholeFile(outside / "Study.level", "theirs");
  fs::create_directories(dir / "profile");
  fs::create_directory_symlink(outside, dir / "profile/Link");
  const auto untouched = [&] {
    for (const char* file : {"progress.save", "achievement.save", "Study.level"})
      EXPECT_EQ(ReadWholeFile(outside / file), "theirs") << file;
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 3);
  };
  MakeFolder("Anna");
  TProfileEngine profiles;
  EXPECT_EQ(profiles.profileList, std::vector<std::string>{"Anna"});
  EXPECT_FALSE(profiles.HasSavedGame("Link"));

  EXPECT_TRUE(profiles.LoadProfile("Link", true));
  EXPECT_EQ(profiles.currProfile, nullptr);
  EXPECT_EQ(Log().find("Profile path doesnt exist"), std::string::npos) << "the link and what it leads to exist";
  profiles.DeleteProfile("Link");
  untouched();
  EXPECT_TRUE(fs::is_symlink(dir / "profile/Link"));
  profiles.CreateProfile("Link", true);
  EXPECT_EQ(profiles.currProfile, nullptr);
  untouched();

  // A current profile whose folder became a link is not saved through it.
  profiles.SetCurrentProfile(std::make_unique<TProfile>("Link"));
  profiles.SaveCurrentProfile();
  untouched();
  EXPECT_NE(Log().find("The profile Link is not saved: its folder is a link"), std::string::npos);
}

TEST_F(ProfileEngineTest, ALoadSetsTheLensAndCountsAsLoaded) {
  {
    TProfileEngine profiles;
    profiles.CreateProfile("Anna", false);
    CurrentLens = "LENS_SPIRIT";
    profiles.SaveCurrentProfile();
  }
  CurrentLens = "LENS_NORMAL";
  CurrentLensID = 1;
  TProfileEngine profiles;
  EXPECT_TRUE(profiles.LoadProfile("Anna", true));
  ASSERT_NE(profiles.currProfile, nullptr);
  EXPECT_TRUE(profiles.currProfile->Loaded);
  EXPECT_EQ(CurrentLensID, 32);
  EXPECT_EQ(CurrentLens, "LENS_SPIRIT");
  EXPECT_EQ(CurrentProfileVariables, profiles.currProfile.get());
  EXPECT_NE(Log().find("Profile: Profile Successfully loaded"), std::string::npos);
}

TEST_F(ProfileEngineTest, SaveCurrentProfileSkipsAnUnusableProfile) {
  TProfileEngine profiles;
  profiles.CreateProfile("Anna", false);
  const std::string before = ReadWholeFile(Folder("Anna") + "progress.save");
  profiles.currProfile->m_NumHintsUsed = 5;
  profiles.currProfile->m_BadVersion = true;
  profiles.SaveCurrentProfile();
  EXPECT_EQ(ReadWholeFile(Folder("Anna") + "progress.save"), before);
  profiles.currProfile->m_BadVersion = false;
  profiles.SaveCurrentProfile();
  EXPECT_NE(ReadWholeFile(Folder("Anna") + "progress.save"), before);
}

TEST_F(ProfileEngineTest, TheSavedOptionsNameTheCurrentProfile) {
  TProfileEngine* profiles = nullptr;
  engine.m_ProfileEngine = std::make_unique<TProfileEngine>();
  profiles = engine.m_ProfileEngine.get();
  GameEnginePublished = true;
  EXPECT_EQ(CurrentProfileNameForSave(), "");
  profiles->CreateProfile("Anna", false);
  EXPECT_EQ(CurrentProfileNameForSave(), "Anna");
  TutorialPlaying = true;
  EXPECT_EQ(CurrentProfileNameForSave(), "");
}

// A profile saved at story stage `stage`, moved into the game's snapshot folder; then a
// profile "Anna" of another version with its own achievements and difficulty.
class ProfileRepairTest : public ProfileEngineTest {
 protected:
  // The player's click on the shown dialog, as its box reports it once faded out.
  void CloseShownDialog() {
    ASSERT_FALSE(engine.m_DialogManager->DialogQueue().empty());
    engine.m_DialogManager->OnDialogClosed(engine.m_DialogManager->DialogQueue().front().get());
  }
  void MakeSnapshot(int32_t stage) {
    TProfileEngine maker;
    maker.CreateProfile("Stage", false);
    maker.currProfile->progressionID = stage;
    maker.currProfile->m_NumHintsUsed = 40 + stage;
    maker.SaveCurrentProfile();
    WriteSceneCopy(Folder("Stage") + "Study.level", 50);
    const std::string target = dir / ("data/snapshots/" + std::to_string(stage) + "/");
    fs::create_directories(target);
    for (const char* file : {"progress.save", "achievement.save", "Study.level"})
      fs::copy_file(Folder("Stage") + file, target + file);
    maker.DeleteProfile("Stage");
  }
  void MakeOutdatedAnna(int32_t progression) {
    TProfileEngine maker;
    maker.CreateProfile("Anna", false);
    maker.currProfile->progressionID = progression;
    maker.currProfile->m_NumHintsUsed = 7;
    maker.currProfile->m_DifficultyMode = 1;
    maker.currProfile->m_AchievementManager->SetStarFound(9);
    maker.SaveCurrentProfile();
    std::string bytes = ReadWholeFile(Folder("Anna") + "progress.save");
    bytes.replace(0, 4, LE32(20090101));
    WriteWholeFile(Folder("Anna") + "progress.save", bytes);
    annaAchievements = ReadWholeFile(Folder("Anna") + "achievement.save");
  }
  // The load reuses the current profile object; the repair keeps that object's mode.
  void ReuseProfileWithMode(TProfileEngine& profiles, int32_t mode) {
    profiles.SetCurrentProfile(std::make_unique<TProfile>(std::string()));
    profiles.currProfile->m_DifficultyMode = mode;
  }
  std::string annaAchievements;
};

TEST_F(ProfileRepairTest, AnOutdatedProfileWaitsForTheDialogThenRestoresItsStage) {
  MakeSnapshot(3);
  MakeOutdatedAnna(3);
  TProfileEngine profiles;
  ReuseProfileWithMode(profiles, 1);
  EXPECT_FALSE(profiles.LoadProfile("Anna", true));
  ASSERT_NE(profiles.currProfile, nullptr);
  EXPECT_TRUE(profiles.currProfile->m_BadVersion);
  ASSERT_FALSE(engine.m_DialogManager->DialogQueue().empty());
  EXPECT_EQ(engine.m_DialogManager->DialogQueue().front()->GetCurrentDialogLabel(), "LOAD_SNAPSHOT");
  EXPECT_NE(Log().find("Bad version detected"), std::string::npos);
  profiles.SaveCurrentProfile();
  EXPECT_EQ(ReadWholeFile(Folder("Anna") + "progress.save").substr(0, 4), LE32(20090101)) << "no save while bad";

  CloseShownDialog();
  ASSERT_NE(profiles.currProfile, nullptr);
  TProfile& anna = *profiles.currProfile;
  EXPECT_EQ(anna.name, "Anna");
  EXPECT_FALSE(anna.m_BadVersion);
  EXPECT_EQ(anna.version, 20100819);
  EXPECT_EQ(anna.progressionID, 3);
  EXPECT_EQ(anna.m_NumHintsUsed, 43) << "the snapshot's progress";
  EXPECT_EQ(anna.m_DifficultyMode, 1) << "the profile's own difficulty";
  EXPECT_EQ(ReadWholeFile(Folder("Anna") + "achievement.save"), annaAchievements);
  EXPECT_TRUE(anna.m_AchievementManager->GetStarFound(9));
  EXPECT_EQ(ReadWholeFile(Folder("Anna") + "Study.level"), ReadWholeFile(dir / "data/snapshots/3/Study.level"));
  EXPECT_NE(Log().find("Saved data was out of date, profile snapshot #3 was reloaded."), std::string::npos);
  EXPECT_TRUE(engine.m_DialogManager->DialogQueue().empty());
  profiles.SaveCurrentProfile();
  EXPECT_EQ(ReadWholeFile(Folder("Anna") + "progress.save").substr(0, 4), LE32(20100819));
}

// The same question repairs a save of another version and one that cannot be read, and
// the log tells which it was: only a save whose version differs is "Bad version detected".
TEST_F(ProfileRepairTest, TheLogSaysWhetherASaveIsOfAnotherVersionOrCannotBeRead) {
  MakeOutdatedAnna(3);
  const std::string outdated = ReadWholeFile(Folder("Anna") + "progress.save");
  std::string current = outdated;
  current.replace(0, 4, LE32(kProfileVersion));
  const std::string save = Folder("Anna") + "progress.save";
  struct Row {
    const char* what;
    std::string bytes;
    const char* said;  // "": the version line
  };
  const Row rows[] = {
      {"another version", outdated, ""},
      {"an empty file", "", "is empty"},
      {"cut inside its version", current.substr(0, 3), "is cut short"},
      {"this version, cut short", current.substr(0, 40), "is cut short or damaged"},
      {"zeros", std::string(current.size(), '\0'), "is damaged (it starts with no version of the game)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    engine.m_DialogManager->ClearDialog();
    WriteWholeFile(save, row.bytes);
    const size_t from = Log().size();
    TProfileEngine profiles;
    EXPECT_FALSE(profiles.LoadProfile("Anna", true));
    ASSERT_FALSE(engine.m_DialogManager->DialogQueue().empty());
    EXPECT_EQ(engine.m_DialogManager->DialogQueue().front()->GetCurrentDialogLabel(), "LOAD_SNAPSHOT");
    const std::string log = Log().substr(from);
    const bool versionLine = log.find("Bad version detected") != std::string::npos;
    EXPECT_EQ(versionLine, *row.said == '\0') << log;
    if (*row.said != '\0') {
      EXPECT_NE(log.find("Unreadable saved game detected: " + save + " " + row.said + "\r\n"), std::string::npos)
          << log;
    }
    EXPECT_EQ(ReadWholeFile(save), row.bytes) << "nothing is changed before the answer";
  }
}

TEST_F(ProfileRepairTest, StageZeroOrBeyondSevenRecreatesTheProfile) {
  for (int32_t stage : {0, 9}) {
    SCOPED_TRACE(stage);
    MakeOutdatedAnna(stage);
    TProfileEngine profiles;
    ReuseProfileWithMode(profiles, 1);
    EXPECT_FALSE(profiles.LoadProfile("Anna", true));
    CloseShownDialog();
    ASSERT_NE(profiles.currProfile, nullptr);
    TProfile& anna = *profiles.currProfile;
    EXPECT_EQ(anna.name, "Anna");
    EXPECT_FALSE(anna.m_BadVersion);
    EXPECT_EQ(anna.m_NumHintsUsed, 0);
    EXPECT_EQ(anna.m_DifficultyMode, 1);
    EXPECT_TRUE(anna.m_hasNoticedHint);
    EXPECT_FALSE(engine.m_UIBar->GetLock());
    EXPECT_NE(Log().find("Saved data was out of date, snapshot = 0, profile was recreated."), std::string::npos);
    TProfile reread("");
    EXPECT_FALSE(reread.LoadProfile("Anna", true)) << "the recreated profile was saved current";
    fs::remove_all(Folder("Anna"));
  }
}

// What a save killed at each step leaves, and what the next start makes of it: the files
// of the old save or of the new one, never a mix, and no temporary file left.
TEST_F(ProfileEngineTest, TheStartFinishesOrDropsAKilledSave) {
  const std::vector<std::string> files = {"Study.level", "progress.save", "achievement.save"};
  struct Row {
    const char* what;
    std::vector<size_t> temps;    // files whose new bytes wait under a temporary name
    std::vector<size_t> renamed;  // files whose new bytes already have the file's name
    bool recordTemp;              // the commit record is still under its temporary name
    bool record;                  // the commit record is in place
    bool expectNew;
  };
  const std::vector<Row> rows = {
      {"killed while writing the files", {0, 1}, {}, false, false, false},
      {"killed before the commit record took its name", {0, 1, 2}, {}, true, false, false},
      {"killed right after the commit", {0, 1, 2}, {}, false, true, true},
      {"killed after the first rename", {1, 2}, {0}, false, true, true},
      {"killed after the last rename", {}, {0, 1, 2}, false, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(dir / "profile");
    std::vector<std::string> before, after;
    for (const std::string& file : files) {
      before.push_back("old " + file);
      after.push_back("new " + file);
      WriteWholeFile(Folder("Anna") + file, before.back());
    }
    std::string record;
    for (size_t i = 0; i < files.size(); ++i) record += files[i] + ".saving-Ab12Cd\t" + files[i] + "\n";
    // A record line that leaves the folder is never followed.
    record += "x.saving-Ab12Cd\t../../victim\n";
    WriteWholeFile(Folder("Anna") + "x.saving-Ab12Cd", "stray");
    for (size_t i : row.temps) WriteWholeFile(Folder("Anna") + files[i] + ".saving-Ab12Cd", after[i]);
    for (size_t i : row.renamed) WriteWholeFile(Folder("Anna") + files[i], after[i]);
    if (row.recordTemp) WriteWholeFile(Folder("Anna") + "save.commit.saving-Zz99Yy", record);
    if (row.record) WriteWholeFile(Folder("Anna") + "save.commit", record);

    TProfileEngine profiles;
    for (size_t i = 0; i < files.size(); ++i)
      EXPECT_EQ(ReadWholeFile(Folder("Anna") + files[i]), row.expectNew ? after[i] : before[i]) << files[i];
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Folder("Anna"))) left.push_back(entry.path().filename());
    EXPECT_EQ(Sorted(left), Sorted(files)) << "no temporary file or commit record is left";
    EXPECT_FALSE(fs::exists(dir / "victim"));
    EXPECT_TRUE(profiles.IsListed("Anna"));
  }
}

// A killed save's temporary files belong to the profile: they neither keep a deleted
// profile's folder nor bring a profile back into the list.
TEST_F(ProfileEngineTest, LeftoversOfAKilledSaveNeverBringADeletedProfileBack) {
  MakeFolder("Gone", false);
  WriteWholeFile(Folder("Gone") + "progress.save.saving-Qw12Er", "half");
  WriteWholeFile(dir / "GameSettings.ini.saving-Qw12Er", "half");
  {
    TProfileEngine profiles;
    EXPECT_FALSE(profiles.IsListed("Gone"));
    EXPECT_FALSE(fs::exists(Folder("Gone") + "progress.save.saving-Qw12Er"));
    EXPECT_FALSE(fs::exists(dir / "GameSettings.ini.saving-Qw12Er")) << "the settings' own leftovers go too";
  }
  MakeFolder("Anna");
  TProfileEngine profiles;
  ASSERT_TRUE(profiles.IsListed("Anna"));
  WriteWholeFile(Folder("Anna") + "achievement.save.saving-Qw12Er", "half");
  WriteWholeFile(Folder("Anna") + "save.commit", "achievement.save.saving-Qw12Er\tachievement.save\n");
  profiles.DeleteProfile("Anna");
  EXPECT_FALSE(fs::exists(Folder("Anna")));
  EXPECT_FALSE(profiles.IsListed("Anna"));
}

// The entries below "profile/", sorted.
std::vector<std::string> ProfileEntries(const fs::path& storage) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(storage / "profile")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A run stopped while a new profile is made, just before its first save: the engine's
// object goes without a word, as the process would.
class StoppedBeforeTheSave : public TProfileEngine {
 public:
  bool SaveCurrentProfile() override {
    Observe();
    return true;
  }
  void Observe() {
    seenList = ProfileEntries(StorageFolder);
    ASSERT_FALSE(currProfile->newFolder.empty()) << "a new profile is built in a folder of its own";
    seenBuildFiles.clear();
    for (const auto& entry : fs::directory_iterator(currProfile->newFolder))
      seenBuildFiles.push_back(entry.path().filename());
    std::sort(seenBuildFiles.begin(), seenBuildFiles.end());
    currProfile->newFolder.clear();  // a killed process removes nothing
  }
  std::vector<std::string> seenList;
  std::vector<std::string> seenBuildFiles;
};

// A new profile is built beside the others and takes its name only with its first whole
// save: a run stopped before leaves no profile, and the next start clears what it left.
TEST_F(ProfileEngineTest, ANewProfileAppearsWholeOrNotAtAll) {
  WriteWholeFile(dir / "data/Study.level", "study");
  WriteWholeFile(dir / "data/Attic.level", "attic");
  for (const bool emptyFolderFirst : {false, true}) {
    SCOPED_TRACE(emptyFolderFirst ? "an empty folder of the name" : "no folder of the name");
    fs::remove_all(dir / "profile");
    if (emptyFolderFirst) MakeFolder("Player", false);
    {
      StoppedBeforeTheSave stopped;
      stopped.CreateProfile("Player", true);
      ASSERT_EQ(stopped.seenList.size(), emptyFolderFirst ? 2u : 1u);
      EXPECT_EQ(stopped.seenList.front().rfind("..", 0), 0u) << "the build folder's name is no profile's";
      EXPECT_EQ(stopped.seenBuildFiles, (std::vector<std::string>{"Attic.level", "Study.level"}));
      stopped.GetProfilesList();
      EXPECT_TRUE(stopped.profileList.empty()) << "nothing half-made is listed";
      EXPECT_FALSE(fs::exists(Folder("Player") + "Study.level"));
    }
    TProfileEngine next;
    EXPECT_TRUE(next.profileList.empty());
    EXPECT_EQ(ProfileEntries(dir.path()), emptyFolderFirst ? std::vector<std::string>{"Player"} : std::vector<std::string>{})
        << "the build folder is gone";
    EXPECT_FALSE(next.HasSavedGame("Player"));

    next.CreateProfile("Player", true);
    EXPECT_EQ(ProfileEntries(dir.path()), std::vector<std::string>{"Player"});
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(Folder("Player"))) files.push_back(entry.path().filename());
    EXPECT_EQ(Sorted(files), (std::vector<std::string>{"Attic.level", "Study.level", "achievement.save", "progress.save"}));
    EXPECT_EQ(next.currProfile->ProfileFolder(), Folder("Player"));
    next.currProfile->m_NumHintsUsed = 3;
    next.SaveCurrentProfile();
    TProfile reread("");
    EXPECT_FALSE(reread.LoadProfile("Player", true));
    EXPECT_EQ(reread.m_NumHintsUsed, 3) << "later saves go to the profile's own folder";
  }
}

// A profile folder that an earlier version left half-made holds only copies of the
// shipped screen sets; the start removes it so that a new game may take the name. A folder
// with anything of a player's in it stays as it is.
TEST_F(ProfileEngineTest, TheStartRemovesAFolderOfShippedCopiesOnly) {
  WriteWholeFile(dir / "data/Study.level", "study");
  WriteWholeFile(dir / "data/Attic.level", "attic");
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    bool removed;
  };
  const std::vector<Row> rows = {
      {"both copies", {{"Study.level", "study"}, {"Attic.level", "attic"}}, true},
      {"the first copy only", {{"Study.level", "study"}}, true},
      {"a copy with the player's changes", {{"Study.level", "study"}, {"Attic.level", "attic played"}}, false},
      {"with progress.save", {{"Study.level", "study"}, {"progress.save", "x"}}, false},
      {"with achievement.save", {{"Study.level", "study"}, {"achievement.save", "x"}}, false},
      // The save is finished first: its progress.save keeps the folder.
      {"with a save to finish",
       {{"Study.level", "study"},
        {"progress.save.saving-Ab12Cd", "x"},
        {"save.commit", "progress.save.saving-Ab12Cd\tprogress.save\n"}},
       false},
      {"with the player's own file", {{"Study.level", "study"}, {"notes.txt", "mine"}}, false},
      {"a copy of a screen set the world has not", {{"Study.level", "study"}, {"Cellar.level", "study"}}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(dir / "profile");
    for (const auto& [file, bytes] : row.files) WriteWholeFile(Folder("Player") + file, bytes);
    TProfileEngine profiles;
    EXPECT_EQ(fs::exists(Folder("Player")), !row.removed);
    EXPECT_EQ(profiles.IsListed("Player"), !row.removed);
    EXPECT_EQ(profiles.HasSavedGame("Player"), !row.removed);
    if (!row.removed) {
      for (const auto& [file, bytes] : row.files) {
        if (file.find(".saving-") == std::string::npos && file != "save.commit") {
          EXPECT_EQ(ReadWholeFile(Folder("Player") + file), bytes) << file;
        }
      }
    } else {
      EXPECT_NE(Log().find("Profile Player held only unchanged copies of the shipped screen sets"), std::string::npos);
    }
  }

  // A link to shipped copies, and a folder whose name is no profile's, are left alone.
  fs::remove_all(dir / "profile");
  WriteWholeFile(dir / "outside/Study.level", "study");
  fs::create_directories(dir / "profile");
  fs::create_directory_symlink(dir / "outside", dir / "profile/Link");
  WriteWholeFile(Folder("Player") + "Study.level", "study");
  fs::create_symlink(dir / "outside/Study.level", Folder("Player") + "Attic.level");
  WriteWholeFile(dir / "profile/a..b/Study.level", "study");
  TProfileEngine profiles;
  EXPECT_EQ(ReadWholeFile(dir / "outside/Study.level"), "study");
  EXPECT_TRUE(fs::exists(Folder("Player") + "Study.level"));
  EXPECT_TRUE(fs::exists(dir / "profile/a..b/Study.level"));
}


// A build folder with a saved game takes its profile's name only when no profile of that
// name exists in any letter case (the list compares names so: a second "Player" beside
// "PLAYER" would never be shown; an empty folder is no profile); of several for one name
// whose saves all fail to read, the one with the newest save takes it. The others are kept
// where they are, and the log says where.
TEST_F(ProfileEngineTest, ABuildFolderTakesOnlyANameNoProfileHasInAnyCase) {
  const auto build = [&](const std::string& leaf, const std::string& game, int ageSeconds) {
    const fs::path save = dir / ("profile/" + leaf + "/progress.save");
    WriteWholeFile(save, game);
    fs::last_write_time(save, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
  };
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, std::string>> profiles;  // folder, its progress.save ("": empty folder)
    std::vector<std::tuple<std::string, std::string, int>> builds;  // folder, game, age of its save
    std::string finished;  // the game that takes the name Player ("": none)
    std::vector<std::string> listed;
  };
  const std::vector<Row> rows = {
      {"a profile of the name in upper case",
       {{"PLAYER", "PLAYER's game"}},
       {{"..new-Player-Ab12Cd", "a new game", 5}},
       "",
       {"PLAYER"}},
      {"a profile of the name in lower case",
       {{"player", "player's game"}},
       {{"..new-Player-Ab12Cd", "a new game", 5}},
       "",
       {"player"}},
      {"an empty folder of the name in another case",
       {{"pLAYER", ""}},
       {{"..new-Player-Ab12Cd", "a new game", 5}},
       "a new game",
       {"Player"}},
      {"an empty folder of the exact name",
       {{"Player", ""}},
       {{"..new-Player-Ab12Cd", "a new game", 5}},
       "a new game",
       {"Player"}},
      {"two builds, the newer read second",
       {},
       {{"..new-Player-Aaaaaa", "the older game", 300}, {"..new-Player-Zzzzzz", "the newer game", 5}},
       "the newer game",
       {"Player"}},
      {"two builds, the newer read first",
       {},
       {{"..new-Player-Aaaaaa", "the newer game", 5}, {"..new-Player-Zzzzzz", "the older game", 300}},
       "the newer game",
       {"Player"}},
      {"two builds of the name in two cases",
       {},
       {{"..new-PLAYER-Aaaaaa", "the older game", 300}, {"..new-Player-Zzzzzz", "the newer game", 5}},
       "the newer game",
       {"Player"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(dir / "profile");
    fs::create_directories(dir / "profile");
    for (const auto& [folder, game] : row.profiles) {
      fs::create_directories(dir / ("profile/" + folder));
      if (!game.empty()) WriteWholeFile(dir / ("profile/" + folder + "/progress.save"), game);
    }
    for (const auto& [leaf, game, age] : row.builds) build(leaf, game, age);
    const size_t from = Log().size();
    TProfileEngine profiles;
    const std::string log = Log().substr(from);
    EXPECT_EQ(profiles.profileList, row.listed);
    // Every profile there before is as it was.
    for (const auto& [folder, game] : row.profiles) {
      if (!game.empty()) {
        EXPECT_EQ(ReadWholeFile(dir / ("profile/" + folder + "/progress.save")), game) << folder;
      }
    }
    if (!row.finished.empty()) {
      EXPECT_EQ(ReadWholeFile(Folder("Player") + "progress.save"), row.finished);
    }
    // Every build folder not finished is kept with its game, and the log names it.
    for (const auto& [leaf, game, age] : row.builds) {
      if (game == row.finished) {
        EXPECT_FALSE(fs::exists(dir / ("profile/" + leaf))) << leaf;
        EXPECT_NE(log.find("Finished " + (dir / ("profile/" + leaf)) + ", a new profile killed after its first save, "
                           "into place as " + (leaf.find("PLAYER") != std::string::npos ? "PLAYER" : "Player")),
                  std::string::npos)
            << log;
        continue;
      }
      EXPECT_EQ(ReadWholeFile(dir / ("profile/" + leaf + "/progress.save")), game) << leaf;
      EXPECT_NE(log.find("Kept " + (dir / ("profile/" + leaf)) + ", a new profile that was never finished: it holds a "
                         "saved game"),
                std::string::npos)
          << log;
    }
  }
}

// With no folder to build it in ("profile/" is not a folder; for a player "profile/" at
// 0555 does the same), a new profile stops at once: one line says why, nothing is
// copied (no line per screen set), and the player is told.
TEST_F(ProfileEngineTest, ANewProfileWithNoFolderToBeBuiltInStopsAtOnce) {
  WriteWholeFile(dir / "data/Study.level", "study");
  WriteWholeFile(dir / "data/Attic.level", "attic");
  WriteWholeFile(dir / "profile", "a file");
  engine.m_DialogManager->ClearDialog();
  TProfileEngine profiles;
  StartProfileName = "Anna";
  const size_t from = Log().size();
  profiles.CreateProfile("Player", true);
  const std::string log = Log().substr(from);
  EXPECT_EQ(profiles.currProfile, nullptr);
  EXPECT_EQ(StartProfileName, "Anna");
  EXPECT_EQ(ReadWholeFile(dir / "profile"), "a file");
  EXPECT_EQ(log.find("FileCopy"), std::string::npos) << log;
  EXPECT_EQ(log.find("Cannot copy level"), std::string::npos) << log;
  const std::string line = "The new profile Player cannot be made: no folder for it can be made in " + dir.path() +
                           "/profile/ (Not a directory)";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  size_t errors = 0;
  for (size_t at = log.find("** ERROR **"); at != std::string::npos; at = log.find("** ERROR **", at + 1)) ++errors;
  EXPECT_EQ(errors, 1u) << log;
  ASSERT_EQ(engine.m_DialogManager->DialogQueue().size(), 1u);
  EXPECT_EQ(engine.m_DialogManager->DialogQueue().front()->GetFirstDialogLabel(), "DIALOG_ProfileNotMade");
}

// A file the process cannot remove (immutable for root, in a read-only folder for anyone
// else), and undone again, so that a removal's failure can be shown.
class Undeletable {
 public:
  explicit Undeletable(const fs::path& file) : file_(file) {
    const int handle = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    if (handle >= 0 && ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable_ = ::ioctl(handle, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (handle >= 0) ::close(handle);
    if (!immutable_ && ::geteuid() != 0)
      fs::permissions(file.parent_path(), fs::perms::owner_write, fs::perm_options::remove);
  }
  ~Undeletable() {
    const int handle = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    if (immutable_ && handle >= 0 && ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(handle, FS_IOC_SETFLAGS, &flags);
    }
    if (handle >= 0) ::close(handle);
    std::error_code ec;
    fs::permissions(file_.parent_path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // Whether removing the file now fails.
  bool Holds() const {
    return ::unlink(file_.c_str()) != 0;
  }

 private:
  fs::path file_;
  bool immutable_ = false;
};


// A new profile that cannot take its folder (a file of its name, a link) is not made: no
// current profile, nothing listed or remembered, no build folder left, the thing in its
// place as it was, and a message the player sees.
TEST_F(ProfileEngineTest, ANewProfileThatCannotTakeItsFolderIsNotMade) {
  WriteWholeFile(dir / "data/Study.level", "study");
  WriteWholeFile(dir / "data/Attic.level", "attic");
  WriteWholeFile(dir / "outside/progress.save", "not ours");
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link of the name" : "a file of the name");
    fs::remove_all(dir / "profile");
    fs::create_directories(dir / "profile");
    if (link) {
      fs::create_directory_symlink(dir / "outside", dir / "profile/Player");
    } else {
      WriteWholeFile(dir / "profile/Player", "a file");
    }
    engine.m_DialogManager->ClearDialog();
    TProfileEngine profiles;
    StartProfileName = "Anna";
    profiles.profileList = {"Anna"};
    profiles.CreateProfile("Player", true);
    EXPECT_EQ(profiles.currProfile, nullptr) << "nothing to play in";
    EXPECT_EQ(profiles.profileList, std::vector<std::string>{"Anna"});
    EXPECT_EQ(StartProfileName, "Anna");
    EXPECT_EQ(ProfileEntries(dir.path()), std::vector<std::string>{"Player"}) << "no build folder is left";
    if (!link) {
      EXPECT_EQ(ReadWholeFile(dir / "profile/Player"), "a file");
    }
    EXPECT_EQ(ReadWholeFile(dir / "outside/progress.save"), "not ours");
    ASSERT_EQ(engine.m_DialogManager->DialogQueue().size(), 1u);
    EXPECT_EQ(engine.m_DialogManager->DialogQueue().front()->GetFirstDialogLabel(), "DIALOG_ProfileNotMade");
    EXPECT_TRUE(profiles.SaveCurrentProfile());
    EXPECT_EQ(ProfileEntries(dir.path()), std::vector<std::string>{"Player"});
  }
}

// The start removes what a killed creation left only while it holds no saved game, and
// its log says what became of each folder: removed, kept, or not removable.
TEST_F(ProfileEngineTest, TheStartKeepsABuildFolderWithASaveAndSaysWhatItRemoved) {
  WriteWholeFile(dir / "data/Study.level", "study");
  WriteWholeFile(dir / "data/Attic.level", "attic");
  const std::string saved = dir / "profile/..new-Ab12Cd/";
  WriteWholeFile(saved + "progress.save", "a game");
  WriteWholeFile(saved + "Study.level", "played");
  WriteWholeFile(dir / "profile/..new-Ef34Gh/Study.level", "study");
  {
    TProfileEngine profiles;
    EXPECT_EQ(ReadWholeFile(saved + "progress.save"), "a game");
    EXPECT_EQ(ReadWholeFile(saved + "Study.level"), "played");
    EXPECT_FALSE(fs::exists(dir / "profile/..new-Ef34Gh"));
    EXPECT_NE(Log().find("Kept " + saved.substr(0, saved.size() - 1) + ", a new profile that was never finished: it "
                             "holds a saved game"),
              std::string::npos);
    EXPECT_NE(Log().find("Removed " + (dir / "profile/..new-Ef34Gh")), std::string::npos);
    EXPECT_TRUE(profiles.profileList.empty()) << "a build folder is no profile";
  }

  // A build folder names its profile: with a saved game it takes that name when it is
  // free, and stays beside a profile that already has it.
  fs::remove_all(dir / "profile");
  WriteWholeFile(dir / "profile/..new-Bert-Mn78Op/progress.save", "Bert's game");
  WriteWholeFile(dir / "profile/..new-Anna-Qr90St/progress.save", "a second Anna");
  WriteWholeFile(Folder("Anna") + "progress.save", "Anna's game");
  {
    TProfileEngine profiles;
    EXPECT_EQ(ReadWholeFile(Folder("Bert") + "progress.save"), "Bert's game");
    EXPECT_FALSE(fs::exists(dir / "profile/..new-Bert-Mn78Op"));
    EXPECT_EQ(ReadWholeFile(Folder("Anna") + "progress.save"), "Anna's game");
    EXPECT_EQ(ReadWholeFile(dir / "profile/..new-Anna-Qr90St/progress.save"), "a second Anna");
    EXPECT_NE(Log().find("and Anna is taken"), std::string::npos);
    EXPECT_EQ(Sorted(profiles.profileList), (std::vector<std::string>{"Anna", "Bert"}));
  }

  // Removals that fail are logged as failures, never as done.
  fs::remove_all(dir / "profile");
  WriteWholeFile(dir / "profile/..new-Ij56Kl/Study.level", "study");
  WriteWholeFile(Folder("Player") + "Study.level", "study");
  {
    Undeletable stuckBuild(dir / "profile/..new-Ij56Kl/Study.level");
    Undeletable stuckCopy(Folder("Player") + "Study.level");
    if (!stuckBuild.Holds() || !stuckCopy.Holds()) GTEST_SKIP() << "no file here can be made undeletable";
    TProfileEngine profiles;
    EXPECT_EQ(Log().find("Removed " + (dir / "profile/..new-Ij56Kl")), std::string::npos);
    EXPECT_NE(Log().find("Could not remove " + (dir / "profile/..new-Ij56Kl")), std::string::npos);
    EXPECT_EQ(Log().find("Profile Player held only unchanged copies"), std::string::npos);
    EXPECT_NE(Log().find("Profile Player holds only unchanged copies of the shipped screen sets and no saved game, "
                         "but it could not be removed"),
              std::string::npos);
  }
}


// A whole progress.save of this version: a new game with its hint count set, saved by the
// game itself (under a name of its own, which goes again).
std::string WholeSave(int32_t hints) {
  TProfileEngine maker;
  maker.CreateProfile("Maker", false);
  maker.currProfile->m_NumHintsUsed = hints;
  maker.SaveCurrentProfile();
  const std::string bytes = ReadWholeFile(ProfileFolderOf("Maker") + "progress.save");
  maker.DeleteProfile("Maker");
  return bytes;
}

// Of several build folders of one name, the newest whose save reads as a load reads it is
// finished: a save emptied or cut by a kill never takes the name from a whole game (which
// would then stay unlisted for good). Only when none reads does the newest take it; of two
// saved at the same time, the one whose folder's name sorts first. Every other one is
// kept, and its line in the log says what was compared and how it came out.
TEST_F(ProfileEngineTest, TheNewestBuildFolderWhoseSaveReadsIsFinished) {
  const std::string whole = WholeSave(11), newer = WholeSave(22);
  const std::string cut = whole.substr(0, whole.size() / 2);
  // A fixed time, so that the log's time can be told: 2021-03-04 05:06:07.123456789 UTC.
  const auto base = fs::file_time_type::clock::from_sys(
      std::chrono::sys_days{std::chrono::year{2021} / 3 / 4} + std::chrono::hours{5} + std::chrono::minutes{6} +
      std::chrono::seconds{7} + std::chrono::nanoseconds{123456789});
  const std::string baseText = "2021-03-04 05:06:07.123456789 UTC";
  struct Build {
    std::string leaf;
    std::string bytes;
    int age;  // seconds before the fixed time
  };
  struct Row {
    const char* what;
    std::vector<Build> builds;
    std::string finished;           // the build folder that becomes Player
    std::vector<std::string> said;  // lines of the log, "@" standing for Player's folder
  };
  const std::string a = "..new-Player-Aaaaaa", z = "..new-Player-Zzzzzz";
  const std::vector<Row> rows = {
      {"the newer save is empty",
       {{a, whole, 300}, {z, "", 5}},
       a,
       {"Kept " + (dir / ("profile/" + z)) + ", a new profile that was never finished: it holds a saved game that does "
        "not read (progress.save is empty), while the one of @ reads"}},
      {"the newer save is cut short, read first",
       {{a, cut, 5}, {z, whole, 300}},
       z,
       {"Kept " + (dir / ("profile/" + a)) + ", a new profile that was never finished: it holds a saved game that does "
        "not read (progress.save is cut short or damaged), while the one of @ reads"}},
      {"both read: the newer",
       {{a, whole, 300}, {z, newer, 5}},
       z,
       {"Kept " + (dir / ("profile/" + a)) + ", a new profile that was never finished: it holds a saved game older "
        "than the one of @ (both read; progress.save last written at 2021-03-04 05:01:07.123456789 UTC against "
        "2021-03-04 05:06:02.123456789 UTC)"}},
      {"both read, saved at the same time",
       {{z, newer, 0}, {a, whole, 0}},
       a,
       {"Kept " + (dir / ("profile/" + z)) + ", a new profile that was never finished: it holds a saved game as new "
        "as the one of @ (both read; both progress.save files last written at " + baseText + "; of the two build "
        "folders, the one whose name sorts first was taken)"}},
      {"neither reads",
       {{a, "", 300}, {z, cut, 5}},
       z,
       {"Finished " + (dir / ("profile/" + z)) + ", a new profile killed after its first save, into place as Player "
        "(no build folder of the name holds a save that reads; its progress.save is cut short or damaged)",
        "Kept " + (dir / ("profile/" + a)) + ", a new profile that was never finished: it holds a saved game older "
        "than the one of @ (neither reads; "}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(dir / "profile");
    for (const Build& build : row.builds) {
      const fs::path save = dir / ("profile/" + build.leaf + "/progress.save");
      WriteWholeFile(save, build.bytes);
      fs::last_write_time(save, base - std::chrono::seconds(build.age));
    }
    const size_t from = Log().size();
    TProfileEngine profiles;
    const std::string log = Log().substr(from);
    EXPECT_EQ(profiles.profileList, std::vector<std::string>{"Player"});
    for (const Build& build : row.builds) {
      if (build.leaf == row.finished) {
        EXPECT_EQ(ReadWholeFile(Folder("Player") + "progress.save"), build.bytes) << "the finished game";
        EXPECT_FALSE(fs::exists(dir / ("profile/" + build.leaf)));
      } else {
        EXPECT_EQ(ReadWholeFile(dir / ("profile/" + build.leaf + "/progress.save")), build.bytes) << "kept whole";
      }
    }
    for (std::string line : row.said) {
      const size_t at = line.find('@');
      if (at != std::string::npos) line.replace(at, 1, dir / "profile/Player");
      EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
  }
}

// An empty folder is no profile and hides none: a player's game beside empty folders of
// its name in other letter cases is listed, the start profile resolves to it and it
// loads, whichever of the folders the listing reads first. With an empty one read first,
// the game was left out, the start profile forgotten and a new game made in its place.
TEST_F(ProfileEngineTest, AnEmptyFolderInAnotherCaseHidesNoProfile) {
  const std::string game = WholeSave(17);
  for (const bool gameReadLast : {true, false}) {
    SCOPED_TRACE(gameReadLast ? "the game's folder read last" : "the game's folder read first");
    fs::remove_all(dir / "profile");
    for (const char* name : {"anna", "ANNA", "AnNa", "Anna", "aNNA"}) fs::create_directories(Folder(name));
    std::vector<std::string> order;
    for (const auto& entry : fs::directory_iterator(dir / "profile")) order.push_back(entry.path().filename());
    const std::string holder = gameReadLast ? order.back() : order.front();
    WriteWholeFile(Folder(holder) + "progress.save", game);
    StartProfileName = "Anna";
    const size_t from = Log().size();
    TProfileEngine profiles;
    EXPECT_EQ(profiles.profileList, std::vector<std::string>{holder});
    EXPECT_EQ(StartProfileName, holder);
    EXPECT_EQ(Log().find("is not among the profiles", from), std::string::npos);
    EXPECT_TRUE(profiles.LoadProfile(StartProfileName, true));
    ASSERT_NE(profiles.currProfile, nullptr);
    EXPECT_EQ(profiles.currProfile->m_NumHintsUsed, 17) << "the player's game, not a new one";
    EXPECT_EQ(ReadWholeFile(Folder(holder) + "progress.save"), game);
  }
}

// A save that cannot be read at all tells no stage to go back to: the repair starts the
// profile anew, and the log says that the save could not be read, not that it was out of
// date. Zeros and random bytes are such saves, whatever their first four bytes hold.
TEST_F(ProfileRepairTest, AnUnreadableSaveIsStartedAnewAndTheLogSaysSo) {
  MakeOutdatedAnna(3);
  const std::string save = Folder("Anna") + "progress.save";
  std::string current = ReadWholeFile(save);
  current.replace(0, 4, LE32(kProfileVersion));
  // Random bytes whose first four hold no version of the game (a LE32 date would be one).
  std::string noise;
  uint32_t seed = 12345;
  for (int i = 0; i < 400; ++i) noise += static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  int32_t noiseVersion = 0;
  std::memcpy(&noiseVersion, noise.data(), 4);
  ASSERT_FALSE(IsProfileVersionStamp(noiseVersion));
  struct Row {
    const char* what;
    std::string bytes;
    const char* fault;
  };
  const Row rows[] = {
      {"an empty file", "", "is empty"},
      {"zeros", std::string(current.size(), '\0'), "is damaged (it starts with no version of the game)"},
      {"random bytes", noise, "is damaged (it starts with no version of the game)"},
      {"this version, cut short", current.substr(0, 40), "is cut short or damaged"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    engine.m_DialogManager->ClearDialog();
    WriteWholeFile(save, row.bytes);
    const size_t from = Log().size();
    TProfileEngine profiles;
    ReuseProfileWithMode(profiles, 1);
    EXPECT_FALSE(profiles.LoadProfile("Anna", true));
    EXPECT_NE(Log().find("Unreadable saved game detected: " + save + " " + row.fault + "\r\n", from), std::string::npos)
        << Log().substr(from);
    EXPECT_EQ(Log().find("Bad version detected", from), std::string::npos);
    CloseShownDialog();
    const std::string log = Log().substr(from);
    EXPECT_NE(log.find("The saved game of profile Anna could not be read (" + save + " " + row.fault +
                       "): the profile was started anew."),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Saved data was out of date"), std::string::npos) << log;
    ASSERT_NE(profiles.currProfile, nullptr);
    EXPECT_EQ(profiles.currProfile->m_NumHintsUsed, 0);
    EXPECT_EQ(profiles.currProfile->m_DifficultyMode, 1);
    EXPECT_EQ(ProgressFileFault(save).kind, TProgressFault::None) << "the new game was saved whole";
  }
}


// A copy writes no player's file into a data folder it does not hold. The data folder is
// locked at the start and held; when the folder at its path is moved, removed or replaced
// while the game runs (another copy may then hold the folder found at the path), every
// save, the options, a new profile, a deletion and a start's repairs are refused and said,
// and the folder at the path stays exactly as it was. A link at the path that leads to
// the held folder is the same folder: the saves go on through it.
class HeldDataFolderTest : public ProfileEngineTest {
 protected:
  void SetUp() override {
    ProfileEngineTest::SetUp();
    store = dir / "store";
    StorageFolder = store + "/";
    fs::create_directories(store + "/profile");
  }
  void TearDown() override {
    ReleaseSingleInstance();
    ProfileEngineTest::TearDown();
  }
  // Every entry below the folder with what it holds: a file's size and a digest of its
  // bytes (short enough to show), a folder as "<folder>".
  static std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string relative = fs::relative(it->path(), folder).string();
      const std::string bytes = it->is_regular_file() ? ReadWholeFile(it->path().string()) : std::string();
      files[relative] = it->is_regular_file() ? std::to_string(bytes.size()) + " bytes, digest " +
                                                    std::to_string(std::hash<std::string>{}(bytes))
                                              : std::string("<folder>");
    }
    return files;
  }
  std::string store;
};

TEST_F(HeldDataFolderTest, NothingIsWrittenIntoADataFolderThisCopyDoesNotHold) {
  const std::string moved = dir / "moved";
  const std::string other = dir / "other";
  struct Row {
    const char* what;
    std::function<void()> change;  // what becomes of the folder at the path
    bool held;                     // whether the path still leads to the held folder
  };
  const auto anotherFolder = [&] {
    fs::create_directories(store + "/profile/Anna");
    WriteWholeFile(store + "/profile/Anna/progress.save", "the other copy's Anna");
    WriteWholeFile(store + "/GameSettings.ini", "[Setup]\r\nMusicVolume=9\r\n");
  };
  const std::vector<Row> rows = {
      {"moved, another folder made at the path", [&] { fs::rename(store, moved); anotherFolder(); }, false},
      {"removed, another folder made at the path", [&] { fs::rename(store, moved); fs::remove_all(moved); anotherFolder(); }, false},
      {"moved, a link at the path to another folder",
       [&] {
         fs::rename(store, moved);
         anotherFolder();
         fs::rename(store, other);
         fs::create_directory_symlink(other, store);
       },
       false},
      {"moved, a link at the path to the held folder",
       [&] {
         fs::rename(store, moved);
         fs::create_directory_symlink(moved, store);
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const std::string& folder : {store, moved, other}) fs::remove_all(folder);
    fs::create_directories(store + "/profile");
    WriteWholeFile(dir / "data/Study.level", "study");
    TProfileEngine profiles;
    profiles.CreateProfile("Anna", false);
    ASSERT_NE(profiles.currProfile, nullptr);
    const std::string saved = ReadWholeFile(store + "/profile/Anna/progress.save");
    ASSERT_FALSE(saved.empty());
    ASSERT_EQ(AcquireDataFolderInstance(StorageFolder), TDataFolderLock::Taken);

    row.change();
    const std::string atPath = fs::is_symlink(store) ? other : store;
    const auto before = Contents(atPath);
    const size_t from = Log().size();
    testing::internal::CaptureStderr();
    profiles.currProfile->m_NumHintsUsed = 5;
    const bool profileSaved = profiles.SaveCurrentProfile();
    const bool optionsSaved = SaveGameOptions();
    profiles.SetCurrentProfile(nullptr);
    profiles.CreateProfile("Bert", false);
    profiles.DeleteProfile("Anna");
    { TProfileEngine anotherStart; }  // its repairs of what a killed run left
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string log = Log().substr(from);
    ReleaseSingleInstance();

    if (row.held) {
      EXPECT_TRUE(profileSaved);
      EXPECT_TRUE(optionsSaved);
      EXPECT_TRUE(fs::exists(moved + "/profile/Bert/progress.save")) << "made through the link";
      EXPECT_FALSE(fs::exists(moved + "/profile/Anna")) << "deleted through the link";
      EXPECT_EQ(log.find("Refused to write"), std::string::npos) << log;
      EXPECT_EQ(said, "");
      continue;
    }
    EXPECT_FALSE(profileSaved);
    EXPECT_FALSE(optionsSaved);
    EXPECT_EQ(Contents(atPath), before) << "the folder at the path is as it was";
    if (fs::exists(moved)) {
      EXPECT_EQ(ReadWholeFile(moved + "/profile/Anna/progress.save"), saved) << "the held folder keeps its save";
      EXPECT_FALSE(fs::exists(moved + "/profile/Bert"));
    }
    const std::string reason = ": the data folder " + StorageFolder +
                               " is no longer the folder this copy locked at its start (it was moved, removed or "
                               "replaced while the game ran; ";
    EXPECT_NE(log.find("Refused to write " + StorageFolder + "profile/Anna/progress.save" + reason), std::string::npos)
        << log;
    EXPECT_NE(log.find("Refused to write " + StorageFolder + "GameSettings.ini" + reason), std::string::npos) << log;
    EXPECT_NE(said.find("** ERROR **:Refused to write "), std::string::npos) << said;
    EXPECT_EQ(said.find("** ERROR **", 1), std::string::npos) << "standard error takes the first refusal only: " << said;
    EXPECT_EQ(profiles.currProfile, nullptr) << "a new profile that cannot be kept is not played";
  }
}

}  // namespace
