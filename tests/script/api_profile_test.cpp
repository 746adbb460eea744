// Achievements, red stars, windows, profile queries, edition flags and the tool bar
// through the script API, on a profile of a small engine object and the real sound
// manager (the window sounds) on SDL's dummy driver.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "api_call_support.h"
#include "core/game_engine.h"
#include "core/profile_engine.h"
#include "platform/utilities.h"
#include "script/api/profile_api.h"
#include "script/api/sound_music_api.h"
#include "services/achievements.h"
#include "services/dialog_manager.h"
#include "services/inventory.h"
#include "services/inventory_test_support.h"
#include "services/sound_services_support.h"
#include "services/ui_bar.h"

namespace {

// Calls script functions by their upper-case host names through CallHost, then checks the effect
// directly on the profile, its achievement manager or the sound manager. The fixture owns the
// engine object and publishes it through two globals, which TearDown takes back before the object
// dies. A test sets up state either through Profile() and Achievements() or through the script
// calls themselves. Removing the profile or clearing the published flag leads into the neutral
// cases, where Profile() must no longer be used.
class ApiProfileTest : public SoundServicesTest {
 protected:
  void SetUp() override {
    SoundServicesTest::SetUp();
    // The window tests look these two names up with GetEvent, so both must be defined here.
    WriteEvents("GLOBAL.xml", Event("SFX_OpenWindow", "", File("data\\sfx\\long.ogg")) +
                                  Event("SFX_CloseWindow", "", File("data\\sfx\\other.ogg")));
    Manager();
    engine_.m_ProfileEngine = std::make_unique<TProfileEngine>();
    auto profile = std::make_unique<TProfile>("");
    profile->name = "anna";
    profile->m_AchievementManager = std::make_unique<TAchievementManager>();
    // Completed() dereferences what GetAchievement returns, so a name that a test asks about has
    // to be in this list.
    for (const char* name : {"CollectRedStars", "CatBurglar", "Explorer"})
      profile->m_AchievementManager->m_Achievements.push_back(std::make_unique<TAchievement>(name, "", false));
    engine_.m_ProfileEngine->currProfile = std::move(profile);
    // A borrowed pointer to the fixture's own member. The flag beside it is separate: tests clear
    // only the flag to play the case without an engine.
    GameEngine = &engine_;
    GameEnginePublished = true;
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp, so the flag is never set while the pointer is null.
    GameEnginePublished = false;
    GameEngine = nullptr;
    // One test switches the edition off, while others expect it on from their first call.
    CollectorsEdition = true;
    ActiveUIBar = nullptr;
    SoundServicesTest::TearDown();
  }
  TProfile& Profile() { return *engine_.m_ProfileEngine->currProfile; }
  TAchievementManager& Achievements() { return *Profile().m_AchievementManager; }
  bool Completed(const std::string& name) { return Achievements().GetAchievement(name)->m_Completed; }
  // Stops both window sounds, then handles their finished channels, so that a test can go on to
  // open many windows without the earlier sounds.
  void DropSounds() {
    StopSoundEvent("SFX_OpenWindow");
    StopSoundEvent("SFX_CloseWindow");
    DispatchFinishedChannels();
  }

  TGameEngine engine_;
};

TEST_F(ApiProfileTest, StarsCountOnceAndTheTwentiethCompletesTheRedStars) {
  CallHost("SETSTARCOMPLETE", {3});
  CallHost("SETSTARCOMPLETE", {3});
  EXPECT_NE(CallHost("GETSTARCOMPLETE", {3}).tu8, 0);
  EXPECT_EQ(CallHost("GETSTARCOMPLETE", {4}).tu8, 0);
  EXPECT_EQ(Achievements().GetNumberStarsFound(), 1);
  // Stars 0 to 18 with star 3 already found make 19 different ones, so star 19 below is the
  // twentieth.
  for (int star = 0; star < 19; ++star) CallHost("SETSTARCOMPLETE", {star});
  EXPECT_FALSE(Completed("CollectRedStars"));
  CallHost("SETSTARCOMPLETE", {19});
  EXPECT_TRUE(Completed("CollectRedStars"));
}

TEST_F(ApiProfileTest, StarNumbersOutsideTheTableChangeAndReadNothing) {
  // The table holds stars 0 to 31: -1 and 32 are the nearest numbers outside it, the other two lie
  // far off.
  for (int star : {-1, 32, 1000, -2147483647}) {
    SCOPED_TRACE(star);
    CallHost("SETSTARCOMPLETE", {star});
    EXPECT_EQ(CallHost("GETSTARCOMPLETE", {star}).tu8, 0);
  }
  EXPECT_EQ(Achievements().GetNumberStarsFound(), 0);
  // Stars past the red-star count never complete the achievement.
  for (int star = 20; star < 32; ++star) CallHost("SETSTARCOMPLETE", {star});
  // The count covers only stars 0 to 19, so the twelve set above leave it at zero.
  EXPECT_EQ(Achievements().GetNumberStarsFound(), 0);
  EXPECT_FALSE(Completed("CollectRedStars"));
}

TEST_F(ApiProfileTest, WindowsPlayTheirSoundsAndCountTowardsTheCatBurglar) {
  const int32_t start = Achievements().m_WindowsOpen;
  CallHost("WINDOWOPENED");
  EXPECT_NE(manager_->GetEvent("SFX_OpenWindow"), nullptr);
  EXPECT_EQ(Achievements().m_WindowsOpen, start + 1);
  CallHost("WINDOWCLOSED");
  EXPECT_NE(manager_->GetEvent("SFX_CloseWindow"), nullptr);
  EXPECT_EQ(Achievements().m_WindowsOpen, start);
  DropSounds();
  // The close above delayed it by one: 31 open windows complete it.
  while (Achievements().m_WindowsOpen < 30) CallHost("WINDOWOPENED");
  // With 30 windows open the achievement is still missing; the next open is the one that counts.
  EXPECT_FALSE(Completed("CatBurglar"));
  CallHost("WINDOWOPENED");
  EXPECT_EQ(Achievements().m_WindowsOpen, 31);
  EXPECT_TRUE(Completed("CatBurglar"));
}

TEST_F(ApiProfileTest, WithoutTheCollectorsEditionOnlyTheWindowSoundsRemain) {
  CollectorsEdition = false;
  const int32_t start = Achievements().m_WindowsOpen;
  EXPECT_EQ(CallHost("ISCOLLECTORSEDITION").tu8, 0);
  CallHost("WINDOWOPENED");
  EXPECT_NE(manager_->GetEvent("SFX_OpenWindow"), nullptr);
  CallHost("WINDOWCLOSED");
  EXPECT_NE(manager_->GetEvent("SFX_CloseWindow"), nullptr);
  // One open and two closes: if the counter still ran, it would now stand at start - 1.
  CallHost("WINDOWCLOSED");
  EXPECT_EQ(Achievements().m_WindowsOpen, start);
  // Set on the manager itself, past the script call, so that the 0 read below shows that the
  // getter looks at the edition too.
  Achievements().SetStarFound(2);
  CallHost("SETSTARCOMPLETE", {5});
  // Read from the manager, since the script getter gives 0 in this edition whatever is stored.
  EXPECT_FALSE(Achievements().GetStarFound(5));
  EXPECT_EQ(CallHost("GETSTARCOMPLETE", {2}).tu8, 0);
  CallHost("SETACHIEVEMENTCOMPLETE", {"Explorer"});
  EXPECT_FALSE(Completed("Explorer"));
  // The same call now works, so the flag is read on each call and not once at start-up.
  CollectorsEdition = true;
  CallHost("SETACHIEVEMENTCOMPLETE", {"Explorer"});
  EXPECT_TRUE(Completed("Explorer"));
}

TEST_F(ApiProfileTest, ProfileQueriesReadAndWriteTheCurrentProfile) {
  EXPECT_EQ(CallHost("GETUSERNAME").tstring, "ANNA");
  Profile().name = "j\xC3\xBCrgen 7";  // "jürgen 7"
  const std::string upper = CallHost("GETUSERNAME").tstring;
  EXPECT_EQ(upper.substr(0, 1), "J");
  // The letter after J takes two bytes in UTF-8, so the rest starts at index 3. Those two bytes
  // are left unchecked: the test does not fix how a letter outside ASCII is raised.
  EXPECT_EQ(upper.substr(3), "RGEN 7");
  Profile().m_DifficultyMode = 2;
  EXPECT_EQ(CallHost("GETDIFFICULTY").ts32, 2);
  CallHost("SETISMAINQUESTCOMPLETE", {true});
  EXPECT_TRUE(Profile().m_MainQuestFinished);
  EXPECT_NE(CallHost("GETISMAINQUESTCOMPLETE").tu8, 0);
  CallHost("SETISMAINQUESTCOMPLETE", {false});
  EXPECT_EQ(CallHost("GETISMAINQUESTCOMPLETE").tu8, 0);
  EXPECT_NE(CallHost("ISCOLLECTORSEDITION").tu8, 0);
  EXPECT_EQ(CallHost("GETISBETABUILD").tu8, 0);
  FrameElapsedTime = 16.5f;
  EXPECT_FLOAT_EQ(CallHost("GETFRAMEELAPSEDTIME").tsingle, 16.5f);
}

TEST_F(ApiProfileTest, WithoutAProfileEveryProfileFunctionIsNeutral) {
  engine_.m_ProfileEngine->currProfile.reset();
  EXPECT_EQ(CallHost("GETUSERNAME").tstring, "");
  EXPECT_EQ(CallHost("GETDIFFICULTY").ts32, 0);
  EXPECT_EQ(CallHost("GETISMAINQUESTCOMPLETE").tu8, 0);
  EXPECT_EQ(CallHost("GETSTARCOMPLETE", {1}).tu8, 0);
  // These setters have nothing left to write to; the test is that they return without a crash.
  CallHost("SETISMAINQUESTCOMPLETE", {true});
  CallHost("SETSTARCOMPLETE", {1});
  CallHost("SETACHIEVEMENTCOMPLETE", {"Explorer"});
  // The window sound still plays.
  CallHost("WINDOWOPENED");
  EXPECT_NE(manager_->GetEvent("SFX_OpenWindow"), nullptr);
  // Without any engine object as well.
  GameEnginePublished = false;
  EXPECT_EQ(CallHost("GETUSERNAME").tstring, "");
  CallHost("SETSTARCOMPLETE", {1});
}

TEST_F(ApiProfileTest, ProgressionAndItemCountsAreTheProfilesAndNeutralWithoutOne) {
  CallHost("SETPROGRESSION", {12});
  EXPECT_EQ(Profile().progressionID, 12);
  // A negative number is stored as given, with no clamping.
  CallHost("SETPROGRESSION", {-3});
  EXPECT_EQ(Profile().progressionID, -3);
  // Belongs to the profile, so this reference is dead once the profile is reset below.
  TInventoryManager& inventory = *Profile().m_InventoryManager;
  for (int piece = 0; piece < 3; ++piece) GiveItem(inventory, "TOOL_Coin");
  GiveItem(inventory, "tool_key");
  // Names match by exact case: three TOOL_Coin count as 3, while TOOL_COIN finds none. An empty
  // name counts nothing.
  const struct {
    const char* name;
    int32_t count;
  } rows[] = {{"TOOL_Coin", 3}, {"TOOL_COIN", 0}, {"tool_key", 1}, {"TOOL_Key", 0}, {"", 0}};
  for (const auto& row : rows) EXPECT_EQ(CallHost("GETNUMBERITEMS", {row.name}).ts32, row.count) << row.name;

  engine_.m_ProfileEngine->currProfile.reset();
  EXPECT_EQ(CallHost("GETNUMBERITEMS", {"TOOL_Coin"}).ts32, 0);
  CallHost("SETPROGRESSION", {5});
  GameEnginePublished = false;
  EXPECT_EQ(CallHost("GETNUMBERITEMS", {"TOOL_Coin"}).ts32, 0);
  CallHost("SETPROGRESSION", {5});
}

TEST_F(ApiProfileTest, TheToolBarShowsAndHidesExceptUnderTheTutorialDialog) {
  TUIBar bar(nullptr);
  ActiveUIBar = &bar;
  engine_.m_DialogManager = std::make_unique<TDialogManager>();
  // The bar is shown although the argument is false, so the argument does not decide whether it
  // appears.
  CallHost("SHOWUIBAR", {false});
  EXPECT_TRUE(bar.IsShown());
  engine_.m_DialogManager->ShowDialog("Tutorial_Dozidazi", "");
  // Ignored while the tutorial dialog is up: the bar stays.
  CallHost("HIDEUIBAR");
  EXPECT_TRUE(bar.IsShown());
  engine_.m_DialogManager->ClearDialog();
  // Another dialog does not hold the bar, so it is the dialog's name that matters and not that one
  // is open.
  engine_.m_DialogManager->ShowDialog("Other", "");
  CallHost("HIDEUIBAR");
  EXPECT_FALSE(bar.IsShown());
  // Without an active bar both calls must simply return. The bar is a local, so the global may not
  // keep pointing at it either.
  ActiveUIBar = nullptr;
  CallHost("SHOWUIBAR", {true});
  CallHost("HIDEUIBAR");
}

}  // namespace
