#include "core/profile_engine.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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
      {"../x", false},
      {"..", false},
      {"a..b", false},
      {"a/b", false},
      {"a\\b", false},
      {"/abs", false},
      {std::string("tab\there"), false},
      {std::string("nul\0x", 5), false},
      {"del\x7F", false},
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

TEST_F(ProfileEngineTest, TheListHoldsAtMostSixNonEmptyFoldersWithNamesCutTo32) {
  for (int i = 0; i < 7; ++i) MakeFolder("p" + std::to_string(i));
  MakeFolder("empty", false);
  WriteWholeFile(dir / "profile/plain-file", "not a folder");
  TProfileEngine profiles;
  ASSERT_EQ(profiles.profileList.size(), 6u);
  EXPECT_FALSE(profiles.IsListed("empty"));
  EXPECT_FALSE(profiles.IsListed("plain-file"));

  fs::remove_all(dir / "profile");
  MakeFolder(std::string(40, 'L'));
  MakeFolder("Empty", false);
  MakeFolder("Anna");
  profiles.GetProfilesList();
  EXPECT_EQ(Sorted(profiles.profileList), Sorted({"Anna", std::string(32, 'L')}));
  EXPECT_TRUE(profiles.IsListed("ANNA")) << "look-ups ignore letter case";
}

TEST_F(ProfileEngineTest, FoldersDifferingOnlyInLetterCaseAreListedOnce) {
  MakeFolder("anna");
  MakeFolder("ANNA");
  TProfileEngine profiles;
  EXPECT_EQ(profiles.profileList.size(), 1u);
}

TEST_F(ProfileEngineTest, AStartProfileOutsideTheListIsForgotten) {
  MakeFolder("Anna");
  StartProfileName = "anna";
  { TProfileEngine profiles; }
  EXPECT_EQ(StartProfileName, "anna");
  StartProfileName = "Bert";
  { TProfileEngine profiles; }
  EXPECT_EQ(StartProfileName, "");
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
  EXPECT_NE(Log().find("Profile path doesnt exist"), std::string::npos);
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

}  // namespace
