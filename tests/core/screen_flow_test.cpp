// The loading thread, the screen state machine, the transitions and the loading frames,
// driven through their entry points with the engine built in the test.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_opengl.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/app_main.h"
#include "core/frame_input.h"
#include "core/scene_frame.h"
#include "core/screen_codes.h"
#include "core/screen_set.h"
#include "core/world.h"
#include "platform/input.h"
#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/global_data.h"
#include "core/level_file.h"
#include "core/loading_frames.h"
#include "core/loading_thread.h"
#include "core/profile_engine.h"
#include "core/screen_state.h"
#include "core/transitions.h"
#include "core/world_definition.h"
#include "platform/os/content_path.h"
#include "platform/render/draw_line.h"
#include "platform/render/frame_draw.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_store.h"
#include "platform/render_test_support.h"
#include "platform/text/fonts.h"
#include "platform/utilities.h"
#include "services/achievements.h"
#include "services/cutscene_player.h"
#include "services/dialogs.h"
#include "services/sound_manager.h"
#include "services/sound_wrp.h"
#include "services/tasks.h"
#include "services/video.h"
#include "sound_test_support.h"
#include "stored_bytes.h"
#include "video_clip_support.h"
#include "support/engine_fixture.h"

namespace {

// The loading job ends in its own time (later on a busy machine); one that never ends
// fails here instead of stalling the run in the join.
void WaitForThread() {
  ASSERT_TRUE(WaitForSign([] { return !isLoadingThreadRunning(); }));
  JoinLoadingThread();
}

// "Launch screen N" lines of the log, in order.
std::vector<int> Launches(const TestLog& log) {
  std::vector<int> codes;
  const std::string text = log.Text();
  const std::string mark = ":Launch screen ";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
    codes.push_back(std::stoi(text.substr(at + mark.size())));
  return codes;
}

class ScreenFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallLayerCallbacks();
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    StorageFolder = home_ / "storage/";
    SetContentRoot(content_.path());
    CurrentScreen = 0;
    SplashImageCount = 0;
    SplashIndex = 0;
    StartProfileName.clear();
    CommandLineWords.clear();
    CutsceneRunning = false;
  }
  void TearDown() override {
    WaitForThread();
    if (ThreadSafeGfx) StopThreadSafeGfx();
    engine_fixture::FreeEngine();
    SetContentRoot("");
    WorldDefinition = TWorldDefinition();
    CommandLineWords.clear();
    StartProfileName.clear();
    CutsceneRunning = false;
    CurrentCutsceneName.clear();
    GameRunning = false;
  }
  // The engine built on the main thread and published, as the start-up job leaves it.
  void PublishEngine() {
    engine_fixture::BuildEngine();
    InitMainThreadStartValues();
  }
  TProfile& GiveProfile(const std::string& name) { return engine_fixture::GiveProfile(name); }
  // A world of two screen sets, the study and the garden, with or without their shipped files.
  void WriteStudyAndGardenWorld(bool shippedFiles = true) {
    WriteWholeFile(content_ / "data/WorldDefinition.ini",
                   "[Definition]\r\nnumberOfScreenSets=2\r\n[ScreenSet 0]\r\nname=STUDY\r\nfile=data\\Study.level\r\n"
                   "[ScreenSet 1]\r\nname=GARDEN\r\nfile=data\\Garden.level\r\n");
    if (!shippedFiles) return;
    WriteWholeFile(content_ / "data/Study.level", "shipped study");
    WriteWholeFile(content_ / "data/Garden.level", "shipped garden");
  }

  TestLog log_;
  TempDir content_;
  TempDir home_;
};

TEST_F(ScreenFlowTest, StartUpJobWaitsForTheSplashesAndRefusesASecondLaunch) {
  SplashImageCount = 1;  // the job waits until the one picture has gone
  // State the main thread owns and its loading frame reads while the job runs: the job
  // leaves it alone, and the main thread sets the start values once the job has ended.
  FrameElapsedTime = 40.0f;
  TransitionFadeTime = 700.0f;
  ClosingAlpha = 0.5f;
  TransitionHolding = true;
  TransitionHoldTime = 1.0e9f;
  loadedScreenSetFile = "probe";
  launchScreen(99);
  EXPECT_EQ(CurrentScreen, 99);
  EXPECT_TRUE(ThreadSafeGfx);
  ASSERT_TRUE(WaitForSign([] { return GameEnginePublished.load(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(isLoadingThreadRunning()) << "waiting for the splash sequence";

  CurrentScreen = 99;
  LaunchLoadingThread(2000);
  EXPECT_TRUE(log_.Has("THREAD ALREADY RUNNING, EXITING"));
  EXPECT_EQ(CurrentLoadingJob(), 100);
  EXPECT_EQ(CurrentScreen, 99);

  StepSplash(true, 0.0f);  // a click ends the picture
  WaitForThread();
  EXPECT_TRUE(SplashFinished);
  EXPECT_EQ(CurrentLoadingJob(), 100);
  EXPECT_EQ(LoadingPercentage.load(), 100);
  EXPECT_TRUE(ShowLoadingScreen);
  EXPECT_EQ(FrameElapsedTime, 40.0f);
  EXPECT_EQ(TransitionFadeTime, 700.0f);
  EXPECT_EQ(ClosingAlpha, 0.5f);
  EXPECT_TRUE(TransitionHolding);
  EXPECT_EQ(loadedScreenSetFile, "probe");
  SplashImageCount = 0;
  // The loading frame leaves the thread-safe mode and initialises the game: the title.
  ManageGameLoadingFrame();
  EXPECT_FALSE(ThreadSafeGfx);
  EXPECT_EQ(Launches(log_), (std::vector<int>{99, 100, 4}));
  EXPECT_EQ(CurrentScreen, 4);
  EXPECT_EQ(FrameElapsedTime, 0.0f);
  EXPECT_EQ(TransitionFadeTime, 2000.0f);
  EXPECT_EQ(ClosingAlpha, 0.0f);
  EXPECT_FALSE(TransitionHolding);
  EXPECT_EQ(TransitionHoldTime, 0.0f);
  EXPECT_TRUE(loadedScreenSetFile.empty());
}

TEST_F(ScreenFlowTest, LevelCacheJobKeepsTheScreenAndAFailingJobClearsTheFlag) {
  CurrentScreen = 2;
  LaunchLoadingThread(2000);
  EXPECT_FALSE(ThreadSafeGfx);
  EXPECT_EQ(CurrentScreen, 2);
  WaitForThread();
  EXPECT_EQ(CurrentLoadingJob(), 2000);

  // No engine: the new-game job throws; the flag is cleared all the same.
  LaunchLoadingThread(110);
  WaitForThread();
  EXPECT_TRUE(log_.Has("Loading thread job 110 failed"));
  EXPECT_EQ(CurrentLoadingJob(), 110);
  StopThreadSafeGfx();

  // A failed start-up job ends the game instead of initialising one without an engine.
  StartupJobFailed = true;
  GameRunning = true;
  CurrentScreen = 99;
  ManageGameLoadingFrame();
  EXPECT_FALSE(GameRunning);
  EXPECT_EQ(CurrentScreen, 99);
  EXPECT_TRUE(Launches(log_).empty());
}

TEST_F(ScreenFlowTest, NewGameJobEndsWithTheSceneAndTheSaveOnTheMainThread) {
  PublishEngine();
  GiveProfile("Ada");
  LaunchLoadingThread(110);
  WaitForThread();
  EXPECT_EQ(CurrentLoadingJob(), 2);
  EXPECT_TRUE(NewGameSavePending);
  ManageGameLoadingFrame();
  EXPECT_FALSE(NewGameSavePending);
  EXPECT_EQ(CurrentScreen, 2);
}

TEST_F(ScreenFlowTest, LeavingTheTitle) {
  PublishEngine();
  // No profile at all: the intro plays over the new-game job's loading screen.
  launchScreen(1000);
  EXPECT_TRUE(CutsceneRunning);
  EXPECT_EQ(CurrentCutsceneName, "DATA\\Cutscenes\\Intro\\qx2_intro_full.mp4");
  EXPECT_EQ(CurrentScreen, 99);
  WaitForThread();
  StopThreadSafeGfx();
  CutsceneRunning = false;

  // A profile whose levels are not copied starts a new game too.
  TProfile& fresh = GiveProfile("Ada");
  launchScreen(1000);
  EXPECT_EQ(CurrentScreen, 99);
  WaitForThread();
  StopThreadSafeGfx();
  CutsceneRunning = false;

  // A saved game resumes in the scene, after the start cut-scene, which plays once.
  const struct {
    int32_t saved;
    int32_t expected;
  } rows[] = {{3, 2}, {4, 2}, {99, 2}, {2, 2}};
  for (const auto& row : rows) {
    TProfile& profile = GiveProfile("Ada");
    profile.m_LevelsCopied = true;
    profile.currentScreenSetID = -1;
    profile.currentGameScreen = row.saved;
    profile.startCutsceneFile = "DATA\\Cutscenes\\Start.cutscene";
    log_.Restart();
    launchScreen(1000);
    EXPECT_EQ(Launches(log_), (std::vector<int>{1000, 3})) << row.saved;
    EXPECT_EQ(CutsceneNextScreen, row.expected);
    EXPECT_TRUE(profile.startCutscenePlayed);
    log_.Restart();
    launchScreen(1000);
    EXPECT_EQ(Launches(log_), (std::vector<int>{1000, row.expected})) << row.saved;
  }
  (void)fresh;
}

TEST_F(ScreenFlowTest, EndOfTheCutscenes) {
  PublishEngine();
  TProfile& profile = GiveProfile("Ada");
  profile.m_LevelsCopied = true;
  WindowActive = true;
  // The ending is followed by the credits, whose end (in any letter case) is the title.
  CurrentCutsceneName = "DATA\\Cutscenes\\Ending\\Ending.mp4";
  CutsceneNextScreen = 2;
  CurrentScreen = 3;
  log_.Restart();
  ManageCutsceneFrame();
  EXPECT_EQ(CutsceneFile, "DATA\\Cutscenes\\Credits.cutscene");
  EXPECT_EQ(Launches(log_), std::vector<int>{3});
  CurrentCutsceneName = "data\\cutscenes\\CREDITS.cutscene";
  profile.m_NumHintsUsed = 3;
  profile.m_GameTimePlayed = 1234.5f;
  ManageCutsceneFrame();
  EXPECT_EQ(Launches(log_), (std::vector<int>{3, 4}));
  EXPECT_TRUE(log_.Has(":ElapsedTime: 1234.5\r\n"));
  EXPECT_TRUE(log_.Has(":Number of Hints: 3\r\n"));
  // Any other cut-scene goes on to its next screen.
  CurrentCutsceneName = "DATA\\Cutscenes\\Other.cutscene";
  CutsceneNextScreen = 101;
  ManageCutsceneFrame();
  EXPECT_EQ(Launches(log_), (std::vector<int>{3, 4, 101}));
}

// The game's end reads the profile: without one it stops before the cut-scene's target
// and name are forgotten; with one they are emptied.
TEST_F(ScreenFlowTest, AGameEndWithoutAProfileKeepsTheCutscenesTargetAndName) {
  PublishEngine();
  WindowActive = true;
  const std::string credits = "DATA\\Cutscenes\\Credits.cutscene";
  for (const bool withProfile : {false, true}) {
    SCOPED_TRACE(withProfile ? "with a profile" : "without a profile");
    if (withProfile) {
      GiveProfile("Ada").m_LevelsCopied = true;
    } else {
      GameEngine->ProfileEngine()->SetCurrentProfile(nullptr);
    }
    CutsceneTargetScreenSet = "data\\Garden.level";
    CutsceneTargetLocation = "Gate";
    CurrentCutsceneName = credits;
    CurrentScreen = 3;
    ManageCutsceneFrame();
    EXPECT_EQ(CurrentScreen, 4);
    EXPECT_EQ(CutsceneTargetScreenSet, withProfile ? "" : "data\\Garden.level");
    EXPECT_EQ(CutsceneTargetLocation, withProfile ? "" : "Gate");
    EXPECT_EQ(CurrentCutsceneName, withProfile ? "" : credits);
  }
  CutsceneTargetScreenSet.clear();
  CutsceneTargetLocation.clear();
}

// A script's title launch while the scene's video plays: the video stops, where it would
// otherwise stay frozen (it is stepped on the scene screen only) and refuse new videos.
TEST_F(ScreenFlowTest, TheTitleStopsThePlayingSceneVideo) {
  ASSERT_TRUE(WriteClip(content_ / "data/Videos/clip.mp4", 25)) << "ffmpeg could not write the clip";
  PublishEngine();
  const TRendererType savedRenderer = RendererType;
  RendererType = tNone;
  GlobalVideo = std::make_unique<TVideo>("data\\Videos\\clip.mp4", "", false);
  GlobalVideo->Play();
  ASSERT_TRUE(GlobalVideo->IsPlaying());
  CurrentScreen = 2;
  launchScreen(4);
  EXPECT_EQ(CurrentScreen, 4);
  EXPECT_FALSE(GlobalVideo->IsPlaying());
  GlobalVideo.reset();
  RendererType = savedRenderer;
}

// A menu engine that only counts the main menu's play-label checks.
class RecordingMenus : public IMenuEngine {
 public:
  void Update(float) override {}
  void OnLanguageChanged() override {}
  void ShowPauseMenu() override {}
  void ShowMainMenu() override {}
  void OnTitleScreenShow() override {}
  void OnTitleScreenExit() override {}
  void CheckPlayCollectorsEdition() override { ++playLabelChecks; }
  bool IsPauseOptionsOrHelpActiveVisible() const override { return false; }
  int playLabelChecks = 0;
};

const char* const kEndAchievements[] = {"QuickScrivel", "FlameOn", "SpeedDemon", "WelcomeToTheTeam",
                                        "FranklySpeaking"};

// The end of the credits or of the bonus ending: every sound stops, the five achievements
// go by the profile's record, and only the bonus ending starts the profile afresh.
TEST_F(ScreenFlowTest, TheGameEndStopsTheSoundsAndAwardsTheAchievements) {
  std::string xml = "<Achievements>";
  for (const char* name : kEndAchievements) xml += std::string("<Achievement Name=\"") + name + "\"/>";
  WriteWholeFile(content_ / "data/Achievements.xml", xml + "</Achievements>");
  ASSERT_NO_FATAL_FAILURE(OpenMixerWithTestSounds(content_));
  PublishEngine();
  auto menus = std::make_unique<RecordingMenus>();
  RecordingMenus& menu = *menus;
  GameEngine->m_MenuSystem = std::move(menus);
  WindowActive = true;
  const std::string credits = "DATA\\Cutscenes\\Credits.cutscene";
  const std::string bonus = "DATA\\Cutscenes\\DozidaziFix\\DozidaziFix.mp4";
  const struct {
    std::string ended;
    bool mainQuest, allSketches, firstTry;
    int32_t hints, skips, guides, cutscenesSkipped;
    float playedMs;
    std::vector<bool> awarded;  // in the order of kEndAchievements
    bool restarts;
  } rows[] = {
      {credits, true, true, true, 0, 0, 0, 0, 1000.0f, {true, true, false, false, false}, false},
      {credits, false, true, false, 0, 0, 0, 0, 1000.0f, {false, false, false, false, false}, false},
      {credits, true, false, true, 0, 0, 0, 0, 1000.0f, {false, true, false, false, false}, false},
      {bonus, false, false, false, 0, 0, 0, 0, 14400000.0f, {false, false, true, true, true}, true},
      {bonus, false, false, false, 0, 0, 0, 2, 14400001.0f, {false, false, false, true, false}, true},
      {bonus, false, false, false, 1, 0, 0, 0, 1000.0f, {false, false, false, false, true}, true},
      {bonus, false, false, false, 0, 0, 3, 0, 1000.0f, {false, false, false, false, true}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.ended + " hints " + std::to_string(row.hints) + " time " + std::to_string(row.playedMs));
    TProfile& profile = GiveProfile("Ada");
    profile.m_LevelsCopied = true;
    profile.m_MainQuestFinished = row.mainQuest;
    profile.m_NumHintsUsed = row.hints;
    profile.m_NumSkipsUsed = row.skips;
    profile.m_NumSmartGuideUsed = row.guides;
    profile.m_NumCutscenesSkipped = row.cutscenesSkipped;
    profile.m_GameTimePlayed = row.playedMs;
    profile.m_DifficultyMode = 0;
    TAchievementManager& achievements = *profile.m_AchievementManager;
    ASSERT_EQ(achievements.Count(), 5);
    if (row.allSketches)
      for (int32_t n = 0; n < TAchievementManager::kNumSketches; ++n) achievements.SetSketchDone(n);
    achievements.m_WindowsOpen = 7;
    FirstTryPhoenix = row.firstTry;
    const int checksBefore = menu.playLabelChecks;
    GameEngine->SoundManager()->PlayOneShotSound("music", "long.wav", 1.0f);
    ASSERT_NE(GameEngine->SoundManager()->GetOneShotSound("music"), nullptr);

    CurrentCutsceneName = row.ended;
    CurrentScreen = 3;
    ManageCutsceneFrame();
    EXPECT_EQ(CurrentScreen, 4);
    EXPECT_EQ(GameEngine->SoundManager()->GetOneShotSound("music"), nullptr) << "every sound is stopped";
    for (size_t i = 0; i < row.awarded.size(); ++i)
      EXPECT_EQ(achievements.GetAchievement(kEndAchievements[i])->m_Completed, row.awarded[i]) << kEndAchievements[i];
    if (row.allSketches && row.firstTry) {
      EXPECT_FALSE(FirstTryPhoenix);
    }
    EXPECT_EQ(achievements.m_WindowsOpen, row.restarts ? 1 : 7);
    EXPECT_EQ(profile.m_GameTimePlayed, row.restarts ? 0.0f : row.playedMs);
    EXPECT_EQ(profile.m_NumHintsUsed, row.restarts ? 0 : row.hints);
    EXPECT_EQ(profile.m_DifficultyMode, row.restarts ? 1 : 0);
    EXPECT_EQ(menu.playLabelChecks - checksBefore, row.restarts ? 1 : 0);
  }
  FirstTryPhoenix = false;
  EndSound();
}

// The one-shot sound of the last cut-scene stops when the next cut-scene or the intro
// starts; it is not only forgotten.
TEST_F(ScreenFlowTest, TheLastCutscenesSoundStops) {
  ASSERT_NO_FATAL_FAILURE(OpenMixerWithTestSounds(content_));
  PublishEngine();
  TSoundManager& sounds = *GameEngine->SoundManager();
  for (bool intro : {false, true}) {
    SCOPED_TRACE(intro ? "the intro" : "a cut-scene");
    sounds.PlayOneShotSound("long.wav", "long.wav", 1.0f);
    TSoundWrp* sound = sounds.GetOneShotSound("long.wav");
    ASSERT_NE(sound, nullptr);
    const int32_t channel = sound->m_Channel;
    ASSERT_GE(channel, 0);
    ASSERT_EQ(Mix_Playing(channel), 1);
    CutsceneSoundName = "long.wav";
    if (intro) {
      launchScreen(1000);  // no profile: the intro plays over the new game's loading
      WaitForThread();
      StopThreadSafeGfx();
    } else {
      launchCutscene("data\\Cutscenes\\Next.cutscene", 2, 0.0f, 0.0f);
    }
    EXPECT_EQ(Mix_Playing(channel), 0) << "the sound was stopped";
    EXPECT_TRUE(CutsceneSoundName.empty());
    CutSceneClear();
    CutsceneRunning = false;
  }
  EndSound();
}

// The bonus content after a finished main quest completes the phoenix task's last step.
TEST_F(ScreenFlowTest, TheBonusContentCompletesTheMainQuestsStep) {
  WriteWholeFile(content_ / "data/Tasks.xml",
                 "<Tasks><Task label=\"TASK_BRING_PHEONIX\"><Step label=\"FIND_FEATHER\"/>"
                 "<Step label=\"COMPLETE_MAIN_QUEST\"/></Task></Tasks>");
  PublishEngine();
  TProfile& profile = GiveProfile("Ada");
  profile.m_LevelsCopied = true;
  profile.startCutscenePlayed = true;
  profile.m_MainQuestFinished = true;
  ASSERT_FALSE(profile.m_TaskList->IsTaskStepComplete("TASK_BRING_PHEONIX", "COMPLETE_MAIN_QUEST"));
  launchScreen(1000);
  EXPECT_TRUE(profile.m_BonusQuestCutscenePlayed);
  EXPECT_EQ(profile.currentScreenSetID, 42);
  EXPECT_EQ(CurrentCutsceneName, "DATA\\Cutscenes\\BonusContentIntro\\BonusContentIntro.mp4");
  EXPECT_TRUE(profile.m_TaskList->IsTaskStepComplete("TASK_BRING_PHEONIX", "COMPLETE_MAIN_QUEST"));
  EXPECT_FALSE(profile.m_TaskList->IsTaskStepComplete("TASK_BRING_PHEONIX", "FIND_FEATHER"));
  CutSceneClear();
  CutsceneRunning = false;
}

TEST_F(ScreenFlowTest, LevelLaunchFromTheCommandLine) {
  WriteStudyAndGardenWorld(false);
  PublishEngine();
  const struct {
    std::string name;
    bool generates;
  } rows[] = {{"GARDEN", true}, {"STUDY", false}, {"garden", false}, {"CELLAR", false}};
  for (const auto& row : rows) {
    TProfile& profile = GiveProfile("Ada");
    profile.currentScreenSetID = 0;  // the study is current
    log_.Restart();
    ProcessLevelToLaunch(row.name);
    EXPECT_EQ(log_.Has(":Loading level GARDEN\r\n"), row.generates) << row.name;
    EXPECT_EQ(CurrentScreen, 2) << row.name;
    EXPECT_TRUE(profile.startCutscenePlayed);
  }
  // Without any profile, "Player" is created; a number outside the world definition
  // shows an empty scene.
  // (A new profile that cannot be saved is not played: its folder is made where
  // profiles are written.)
  GameEngine->ProfileEngine()->currProfile.reset();
  GameEngine->ProfileEngine()->profileList.clear();
  StartProfileName.clear();
  AddHostFolder(StorageFolder);
  ProcessLevelToLaunch("CELLAR");
  RemoveHostFolder(StorageFolder);
  ASSERT_NE(GameEngine->ProfileEngine()->currProfile, nullptr);
  EXPECT_EQ(GameEngine->ProfileEngine()->currProfile->name, "Player");
  EXPECT_EQ(GameEngine->ProfileEngine()->currProfile->currentScreenSetID, -1);
  EXPECT_EQ(CurrentScreenSet.nbItems, 0);
  EXPECT_TRUE(log_.Has("No screen set -1 in the world definition"));
}

// A player made on the profile screen has no screen-set copies until its new game starts;
// a level launched for it first copies them all, and a player who has them keeps them.
TEST_F(ScreenFlowTest, ALevelLaunchGivesAPlayerWithoutCopiesTheShippedScreenSets) {
  WriteStudyAndGardenWorld();
  PublishEngine();
  TProfile& ada = GiveProfile("Ada");
  const std::string folder = ada.ProfileFolder();
  std::filesystem::create_directories(folder);  // as the profile screen leaves it
  AddHostFolder(StorageFolder);
  ada.m_LevelsCopied = false;
  ProcessLevelToLaunch("GARDEN");
  EXPECT_TRUE(ada.m_LevelsCopied);
  EXPECT_EQ(ReadWholeFile(folder + "Study.level"), "shipped study");
  EXPECT_EQ(ReadWholeFile(folder + "Garden.level"), "shipped garden");

  WriteWholeFile(folder + "Garden.level", "Ada's garden");
  ProcessLevelToLaunch("STUDY");
  EXPECT_EQ(ReadWholeFile(folder + "Garden.level"), "Ada's garden") << "a player's own copy is never replaced";
  RemoveHostFolder(StorageFolder);
}

// The player's folder without its progress.save (its screen-set copies still there) is
// neither loaded nor replaced by a new game when a level is launched, whether "Player"
// is the start profile or only the default one; without a profile nothing is launched.
TEST_F(ScreenFlowTest, ALevelLaunchNeverReplacesAPlayerFolderThatLostItsProgress) {
  WriteStudyAndGardenWorld();
  PublishEngine();
  const std::string folder = StorageFolder + "profile/Player/";
  for (const std::string& start : {std::string(), std::string("Player")}) {
    SCOPED_TRACE("start profile \"" + start + "\"");
    std::filesystem::remove_all(folder);
    WriteWholeFile(folder + "Study.level", "the player's study");
    WriteWholeFile(folder + "Garden.level", "the player's garden");
    TProfileEngine& profiles = *GameEngine->ProfileEngine();
    profiles.SetCurrentProfile(nullptr);
    profiles.GetProfilesList();
    ASSERT_EQ(profiles.profileList, std::vector<std::string>{"Player"});
    StartProfileName = start;
    CurrentScreen = 1;
    log_.Restart();
    ProcessLevelToLaunch("STUDY");
    EXPECT_EQ(profiles.currProfile, nullptr);
    EXPECT_EQ(CurrentScreen, 1) << "no scene without a profile";
    EXPECT_EQ(ReadWholeFile(folder + "Study.level"), "the player's study");
    EXPECT_EQ(ReadWholeFile(folder + "Garden.level"), "the player's garden");
    EXPECT_FALSE(std::filesystem::exists(folder + "progress.save"));
    EXPECT_TRUE(log_.Has("The saved profile Player cannot be loaded and is not replaced: no game is started"));
  }
}

// A profile whose progress.save cannot be read is not played by a level launch: nothing
// of its folder changes, the title shows with the repair question up, and its answer
// goes on with Play (as when Play finds it). The launch also copies no screen set over
// one the folder holds, and brings in the ones it lacks, whatever the saved flag says.
TEST_F(ScreenFlowTest, ALevelLaunchNeitherPlaysAnUnreadableProfileNorReplacesACopy) {
  WriteStudyAndGardenWorld();
  PublishEngine();
  AddHostFolder(StorageFolder);
  const std::string folder = StorageFolder + "profile/Player/";
  const std::string study = LE32(12) + "lamp lit";  // a played copy, of its stored size
  const struct {
    const char* what;
    std::string progress;
  } rows[] = {{"empty", ""},
              {"another version", LE32(20090101) + LE32(0) + std::string(40, '\0')},
              {"cut short", LE32(20100819) + LE32(2) + LE32(1)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(folder);
    WriteWholeFile(folder + "Study.level", study);
    WriteWholeFile(folder + "progress.save", row.progress);
    TProfileEngine& profiles = *GameEngine->ProfileEngine();
    profiles.SetCurrentProfile(nullptr);
    GameEngine->DialogManager()->ClearDialog();
    profiles.GetProfilesList();
    StartProfileName = "Player";
    PlayAfterSnapshot = false;
    EXPECT_FALSE(profiles.LoadProfile(StartProfileName, true));  // as the launch's start does
    log_.Restart();
    ProcessLevelToLaunch("STUDY");
    EXPECT_EQ(ReadWholeFile(folder + "Study.level"), study);
    EXPECT_EQ(ReadWholeFile(folder + "progress.save"), row.progress);
    EXPECT_FALSE(std::filesystem::exists(folder + "Garden.level")) << "nothing copied into it";
    EXPECT_EQ(CurrentScreen, 4) << "the title, not the scene";
    EXPECT_TRUE(PlayAfterSnapshot) << "the answer goes on with Play";
    ASSERT_EQ(GameEngine->DialogManager()->DialogQueue().size(), 1u);
    EXPECT_EQ(GameEngine->DialogManager()->DialogQueue().front()->GetFirstDialogLabel(), "LOAD_SNAPSHOT");
    EXPECT_FALSE(log_.Has("Loading level STUDY"));
    EXPECT_FALSE(profiles.SaveCurrentProfile() && log_.Has("Saving ScreenSet file"));
  }
  PlayAfterSnapshot = false;

  // A whole game from an earlier build whose saved flag says it has no copies.
  std::filesystem::remove_all(folder);
  TProfileEngine& profiles = *GameEngine->ProfileEngine();
  TProfile& player = GiveProfile("Player");
  player.m_LevelsCopied = false;
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(profiles.SaveCurrentProfile());
  WriteWholeFile(folder + "Study.level", study);
  profiles.SetCurrentProfile(nullptr);
  ASSERT_TRUE(profiles.LoadProfile("Player", true));
  ASSERT_FALSE(profiles.currProfile->m_LevelsCopied);
  ProcessLevelToLaunch("GARDEN");
  EXPECT_EQ(ReadWholeFile(folder + "Study.level"), study) << "the played copy stays";
  EXPECT_EQ(ReadWholeFile(folder + "Garden.level"), "shipped garden") << "the missing copy is brought in";
  EXPECT_EQ(CurrentScreen, 2);
  RemoveHostFolder(StorageFolder);
}

TEST_F(ScreenFlowTest, CommonTailAndStepCodes) {
  PublishEngine();
  TProfile& profile = GiveProfile("Ada");
  FrameLeftClick = true;
  FrameLeftHeld = true;
  OpeningAlpha = 0.0f;
  launchScreen(12345);  // an unknown code only goes through the common tail
  EXPECT_EQ(CurrentScreen, 12345);
  EXPECT_FALSE(FrameLeftClick);
  EXPECT_FALSE(FrameLeftHeld);
  EXPECT_EQ(OpeningAlpha, 1.0f);
  // 104 clears the level-complete flag and keeps the screen.
  profile.levelComplete = true;
  NonInteractive = true;
  launchScreen(104);
  EXPECT_FALSE(profile.levelComplete);
  EXPECT_FALSE(NonInteractive);
  EXPECT_EQ(CurrentScreen, 12345);
  // 106 sets the prepared screen set up again without reading it: the scene comes with
  // its show event pending and no move or change left over.
  MovingLocation = true;
  ScreenSetChangePending = true;
  ShowScreenPending = false;
  log_.Restart();
  launchScreen(106);
  EXPECT_EQ(CurrentScreen, 2);
  EXPECT_TRUE(ShowScreenPending);
  EXPECT_FALSE(MovingLocation);
  EXPECT_FALSE(ScreenSetChangePending);
  EXPECT_FALSE(log_.Has("Load Level Data Launchscreen()")) << "no screen-set read";
  EXPECT_FALSE(log_.Has("Launch Level"));
  EXPECT_TRUE(log_.Has("Screen launched"));
  ShowScreenPending = false;
}

// A completed screen set is read again and comes in as a changed screen set does: with the
// opening fade whose end the scene frame waits for.
TEST_F(ScreenFlowTest, ScreenSetCompleteComesBackWithTheOpeningFadeOfAChange) {
  PublishEngine();
  TProfile& profile = GiveProfile("Ada");
  profile.screensetComplete = true;
  profile.endCutscenePlayed = true;  // the end cut-scene was seen: straight back to the scene
  SwitchFadeIn = false;
  launchScreen(kScreenSetCompleteStep);
  EXPECT_TRUE(SwitchFadeIn);
  EXPECT_FALSE(profile.screensetComplete);
  EXPECT_EQ(CurrentScreen, kSceneScreen);
  SwitchFadeIn = false;
  ScreenSetChangePending = false;
}

TEST(Transitions, FadeHoldAndLaunch) {
  TestLog log;
  CurrentScreen = 7;
  const auto frame = [](float dt) {
    FrameElapsedTime = dt;
    ManageAndRenderTransitions();
  };
  OpeningAlpha = 0.0f;
  launchCloseTransition(4242, 0, 0, 0, 500.0f, 0.0f);
  EXPECT_TRUE(log.Has("Launch Closing Transition Current Screen: 7 Next Screen:4242"));
  frame(0.0f);  // the window inactive: nothing moves
  EXPECT_EQ(ClosingAlpha, 1.0f);
  frame(250.0f);
  EXPECT_FLOAT_EQ(ClosingAlpha, 0.5f);
  EXPECT_EQ(CurrentScreen, 7);
  frame(1000.0f);  // more than the fade time: the fade ends and, hold 0, the screen comes
  EXPECT_EQ(ClosingAlpha, 0.0f);
  EXPECT_EQ(CurrentScreen, 4242);
  EXPECT_EQ(OpeningAlpha, 1.0f);
  frame(125.0f);
  EXPECT_FLOAT_EQ(OpeningAlpha, 0.75f);
  frame(1000.0f);
  EXPECT_EQ(OpeningAlpha, 0.0f);

  // A hold, interrupted by a second transition that keeps the holding state.
  launchCloseTransition(5, 0, 0, 0, 100.0f, 300.0f);
  frame(100.0f);
  EXPECT_TRUE(TransitionHolding);
  launchCloseTransition(6, 0, 0, 0, 100.0f, 0.0f);
  frame(10.0f);
  EXPECT_EQ(CurrentScreen, 6) << "the new hold of 0 is used up at once";
  EXPECT_GT(ClosingAlpha, 0.0f);
  frame(1000.0f);

  // No next screen: a warning and the opening fade over the same screen.
  launchCloseTransition(-1, 0, 0, 0, 100.0f, 0.0f);
  frame(200.0f);
  EXPECT_TRUE(log.Has("Tansition to same screen"));
  EXPECT_EQ(CurrentScreen, 6);
  EXPECT_EQ(OpeningAlpha, 1.0f);
  // A fade time of 0 ends the fade at once.
  launchCloseTransition(8, 0, 0, 0, 0.0f, 0.0f);
  frame(16.0f);
  EXPECT_EQ(CurrentScreen, 8);
  frame(16.0f);
  EXPECT_EQ(OpeningAlpha, 0.0f);
  TransitionFadeTime = 2000.0f;
  CurrentScreen = 0;
}

TEST(SplashSlideShow, FadesInHoldsFadesOutAndSkipsOnAClick) {
  SplashImageCount = 3;
  SplashIndex = 0;
  SplashTime = 0.0f;
  const struct {
    bool click;
    float dt;
    int32_t index;
    float alpha;
  } rows[] = {{false, 250, 0, 0.5f}, {false, 750, 0, 1.0f}, {false, 1250, 0, 0.5f},
              {false, 300, 1, 0.0f}, {true, 0, 2, 0.0f},     {true, 0, 3, 0.0f}};
  for (const auto& row : rows) {
    StepSplash(row.click, row.dt);
    EXPECT_EQ(SplashIndex.load(), row.index);
    EXPECT_FLOAT_EQ(SplashAlpha, row.alpha);
  }
  StepSplash(true, 0);  // past the last picture nothing moves
  EXPECT_EQ(SplashIndex.load(), 3);
  // Without splash files the wait is over at once.
  SplashImageCount = 0;
  SplashIndex = 0;
  WaitForSplashSequence();
}

TEST(LoadingFrame, ShowsThePercentageInWhite) {
  if (!HasDisplay()) GTEST_SKIP() << "needs the virtual display";
  TestLog log;
  ResetRendererState();
  ASSERT_TRUE(InitializeRenderer(1024, 768, 0, 0, -1, false, "Scrivel", tOpenGL));
  SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
  InitTTFEngine();
  LoadTTFFont("data\\font\\KozGoPro-Heavy.ttf", 12, 255, 255, 255, 800, 600, 0, 0, false, false, false, false,
              StartupFont);
  SplashImageCount = 0;
  SplashFinished = false;
  CutsceneRunning = false;
  ShowLoadingScreen = false;
  ProgressTextAlpha = 1.0f;
  LoadingPercentage = 42;
  BeginRendering();
  RenderGameLoadingFrame();
  // Read before the picture is presented.
  std::vector<uint8_t> pixels(200 * 60 * 4);
  glReadPixels(412, 768 - 384 - 30, 200, 60, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  EndRendering();
  int white = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) white += pixels[i] > 200 && pixels[i + 1] > 200 && pixels[i + 2] > 200;
  EXPECT_GT(white, 20) << "the text \"42 %\" near the centre";
  LoadingPercentage = 0;
  FreeTTFFont(StartupFont);
  EndTTFEngine();
  SetContentRoot("");
  ResetRendererState();
}

}  // namespace
