#include "core/screen_state.h"

#include <cstdio>

#include <SDL.h>

#include "core/app_main.h"
#include "core/frame_input.h"
#include "core/game_settings.h"
#include "core/game_engine.h"
#include "core/global_data.h"
#include "core/level_cache.h"
#include "core/level_file.h"
#include "core/level_manager.h"
#include "core/level_tools.h"
#include "core/loading_thread.h"
#include "core/new_game.h"
#include "core/profile_engine.h"
#include "core/scene_frame.h"
#include "core/scene_render.h"
#include "core/screen_codes.h"
#include "core/transitions.h"
#include "core/world.h"
#include "core/world_events.h"
#include "core/world_definition.h"
#include "platform/debug_text.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/os/utf16_reader.h"
#include "platform/input.h"
#include "platform/render/frame_draw.h"
#include "platform/render/sprite_store.h"
#include "platform/render/vram_usage.h"
#include "platform/sound.h"
#include "platform/utilities.h"
#include "services/cutscene_player.h"
#include "services/check_list.h"
#include "services/dialog_manager.h"
#include "services/inventory_manager.h"
#include "services/music_manager.h"
#include "services/sound_manager.h"
#include "services/tasks.h"
#include "services/achievements.h"
#include "services/ui_bar.h"
#include "services/video.h"

int32_t CurrentScreen = 0;
bool CutsceneRunning = false;
std::string CutsceneFile;
int32_t CutsceneNextScreen = 0;
float CutsceneStartX = 0.0f, CutsceneStartY = 0.0f;
std::string CutsceneTargetScreenSet;
std::string CutsceneTargetLocation;
int32_t CutsceneFrameIndex = 0;
float CutsceneFrameTime = 0.0f;
float CutsceneFadeIn = 0.0f;
int32_t CurrentScreenSetIndex = -1;
bool TutorialPlaying = false;
std::string ProfileNameBeforeTutorial;
bool FirstTryPhoenix = false;

namespace {

const char* const kSource = "launchScreen";
const char* const kIntroMovie = "DATA\\Cutscenes\\Intro\\qx2_intro_full.mp4";
const char* const kEndingMovie = "DATA\\Cutscenes\\Ending\\Ending.mp4";
const char* const kCredits = "DATA\\Cutscenes\\Credits.cutscene";
const char* const kBonusEnding = "DATA\\Cutscenes\\DozidaziFix\\DozidaziFix.mp4";
const char* const kBonusIntro = "DATA\\Cutscenes\\BonusContentIntro\\BonusContentIntro.mp4";

TGameEngine* Engine() { return PublishedGameEngine(); }

TProfileEngine* Profiles() { return Engine() != nullptr ? Engine()->ProfileEngine() : nullptr; }

TProfile* Profile() { return Profiles() != nullptr ? Profiles()->currProfile.get() : nullptr; }

bool InWorld(int32_t index) { return index >= 0 && index < WorldDefinition.numberOfScreenSets; }

// The player's copy of the current screen set; a number outside the world definition
// names no screen set, and the scene is then empty.
void ReadProfileScreenSet(const TProfile& profile) {
  const int32_t index = profile.currentScreenSetID;
  if (!InWorld(index)) {
    LogWarning("No screen set " + std::to_string(index) + " in the world definition: the scene is empty", kSource);
    CurrentScreenSet = TLevelCoreStuff();
    loadedScreenSetFile.clear();
    return;
  }
  const std::string copy = profile.ProfileFolder() + ScreenSetFileNamePart(WorldDefinition.screenSet[index].filename);
  bool read = false;
  try {
    read = LoadScreenSetFromFile(copy);
  } catch (const std::exception& error) {
    LogError("Reading " + copy + " failed: " + error.what(), kSource);
  }
  // A copy that exists but cannot be read (cut short or damaged) gives way to the shipped
  // screen set: that screen set's progress is lost, the game goes on.
  if (read || !ContentFileExists(copy)) return;
  if (!RestoreShippedScreenSet(copy)) return;
  loadedScreenSetFile.clear();
  LoadScreenSetFromFile(copy);
}

void SaveProfile() {
  if (Profiles() != nullptr) Profiles()->SaveCurrentProfile();
}

// The default profile when no start profile could be loaded: a new game, unless a saved
// game of that name lies on disk, which is loaded instead of being replaced; when that
// cannot be loaded either (its progress.save has gone), there is no profile and its files
// stay as they are. True when the new game was made.
bool StartDefaultProfile(TProfileEngine& profiles) {
  const char* const name = "Player";
  if (profiles.HasSavedGame(name)) {
    LogWarning(std::string("The start profile could not be loaded; the saved profile ") + name + " is loaded", kSource);
    profiles.LoadProfile(name, true);
    if (profiles.currProfile == nullptr) {
      LogError(std::string("The saved profile ") + name + " cannot be loaded and is not replaced: no game is started",
               kSource);
      profiles.ExplainUnplayable(name);
    }
    return false;
  }
  profiles.CreateProfile(name, true);
  return Profile() != nullptr;
}

void ShowQueuedDialog() {
  if (Engine() != nullptr && Engine()->DialogManager() != nullptr) Engine()->DialogManager()->ShowDialog();
}

TSoundManager* Sounds() { return Engine() != nullptr ? Engine()->SoundManager() : nullptr; }

// The one-shot sound of the last cut-scene is stopped, then forgotten.
void StopCutsceneSound() {
  if (TSoundManager* sounds = Sounds(); sounds != nullptr && !CutsceneSoundName.empty())
    sounds->StopOneShotSound(CutsceneSoundName);
  CutsceneSoundName.clear();
}

void StartIntroMovie(bool firstGame) {
  CutSceneLoad(kIntroMovie, 0, 0.0f, 128.0f);
  CutsceneFrameIndex = 0;
  LogStatus(firstGame ? "Stop Music Sequnce" : "Stop Music", kSource);
  StopMusic();
  if (Engine() != nullptr && Engine()->MusicManager() != nullptr) Engine()->MusicManager()->StopSequence(true);
  LogStatus(firstGame ? "Stop one shot sound" : "Load cutscene sounds", kSource);
  StopCutsceneSound();
  CutSceneLaunchSounds(0);
  CutsceneRunning = true;
}

void CommonTail(int32_t code) {
  CurrentScreen = code;
  ClearFrameLeftButton();
  ResetFrameRate();
  GameClock = GetChrono();
  LogStatus("Clear Particles", kSource);
  ClearParticles();
  OpeningAlpha = 1.0f;
  LogStatus("Screen launched", kSource);
}

void InitGame() {
  const char* const source = "InitGame";
  for (int32_t n = 0; n < SplashImageCount; ++n) DisposeSprite(SplashImages[n]);
  SplashImageCount = 0;
  try {
    BeginRendering();
    ClearScreen(0.0f, 0.0f, 0.0f, 1.0f);
    EndRendering();
  } catch (const std::exception&) {
  }
  TProfileEngine* profiles = Profiles();
  if (profiles != nullptr) {
    profiles->GetProfilesList();
    if (StartProfileName.empty() && !profiles->profileList.empty()) StartProfileName = profiles->profileList[0];
  }
  LogStatus("VRAM USED:" + std::to_string(getVRAMUsage() / 1048576) + " MB", source);
  const std::string word = CommandLineWords.empty() ? std::string() : UpperCaseAscii(CommandLineWords[0]);
  // The level maintenance tools work on the data folder and end the game.
  const std::string dataFolder = ProgramFolder + "/data";
  if (word == "MIGRATE_LEVELS") {
    MigrateAllLevels(dataFolder);
    GameRunning = false;
  }
  if (word == "VALIDATE_LEVELS") {
    ValidateLevels(dataFolder);
    GameRunning = false;
  }
  if (word == "RESET_LEVELS") {
    ResetLevels(dataFolder);
    GameRunning = false;
  }
  if (word == "LAUNCH_LEVEL" && profiles != nullptr) {
    if (profiles->profileList.empty() || StartProfileName.empty()) {
      profiles->profileList.clear();
      if (StartDefaultProfile(*profiles)) GenerateLevel(Profile()->levelID);
    } else {
      profiles->LoadProfile(StartProfileName, true);
    }
    if (TUIBar* toolbar = Engine()->UIBar()) {
      toolbar->Checklist()->UpdateList();
      if (toolbar->GetLock()) {
        toolbar->Show(false);
      } else {
        toolbar->Hide();
      }
    }
    ProcessLevelToLaunch(CommandLineWords.size() > 1 ? UpperCaseAscii(CommandLineWords[1]) : std::string());
    if (Profile() == nullptr) {
      // No profile could be loaded or made: the title's Play lets the player choose one,
      // under the message that says why.
      launchScreen(kTitleScreen);
      ShowQueuedDialog();
      return;
    }
    ShowQueuedDialog();
    TutorialNudgeCountdown = TutorialNudgeDelay;
    return;
  }
  launchScreen(kTitleScreen);
}

void TitleScreen() {
  if (!CurrentLevelDisplayFile().empty()) {
    TLevelSceneGraphManager* levels = Engine() != nullptr ? Engine()->LevelSceneGraphManager() : nullptr;
    if (levels != nullptr) {
      if (TBaseLevelSceneGraph* level = levels->GetCurrentLevel()) level->OnScreenExit();
      levels->ProcessLevelUnloadEventOnCurrentLevel();
    }
    // One update without time raises the scene's exit and unload script events.
    ScreenSetUnloadPending = true;
    ExitScreenPending = true;
    UpdateWorld(0.0f);
    WorldLive = false;
  }
  // A scene's video would stay frozen on the title (it is updated on the scene screen
  // only) and keep new videos from starting.
  if (GlobalVideo != nullptr && GlobalVideo->IsPlaying()) GlobalVideo->Stop();
  clearLevelCache();
  LogStatus("On title Screen Show", kSource);
  IMenuEngine* menus = Engine() != nullptr ? Engine()->MenuSystem() : nullptr;
  if (menus != nullptr) menus->OnTitleScreenShow();
  LogStatus("Show main menu", kSource);
  if (menus != nullptr) menus->ShowMainMenu();
  LogStatus("Main Menu Shown", kSource);
  CommonTail(kTitleScreen);
}

void LeaveTitle() {
  IMenuEngine* menus = Engine() != nullptr ? Engine()->MenuSystem() : nullptr;
  if (menus != nullptr) menus->OnTitleScreenExit();
  TProfileEngine* profiles = Profiles();
  if (profiles == nullptr) return;
  if (profiles->profileList.empty() || StartProfileName.empty()) {
    StartIntroMovie(true);
    LogStatus("Launch Create Profile thread", kSource);
    LaunchLoadingThread(kNewGameJob);
    return;
  }
  if (Profile() == nullptr) {
    LogStatus("Load start profile", kSource);
    profiles->LoadProfile(StartProfileName, true);
  }
  TProfile* profile = Profile();
  if (profile == nullptr || !profile->m_LevelsCopied) {
    LogStatus("Launch game start cutscene", kSource);
    StartIntroMovie(false);
    LogStatus("Launch Loading thread", kSource);
    LaunchLoadingThread(kNewGameJob);
    return;
  }
  if (profile->currentGameScreen == kTitleScreen || profile->currentGameScreen == kCutsceneScreen || profile->currentGameScreen == kLoadingScreen)
    profile->currentGameScreen = kSceneScreen;
  if (!profile->startCutscenePlayed) {
    profile->startCutscenePlayed = true;
    if (!profile->startCutsceneFile.empty()) {
      launchCutscene(profile->startCutsceneFile, profile->currentGameScreen, 0.0f, 0.0f);
      ShowQueuedDialog();
      return;
    }
  }
  if (profile->m_MainQuestFinished && !profile->m_BonusQuestCutscenePlayed) {
    profile->m_BonusQuestCutscenePlayed = true;
    profile->currentGameScreen = kSceneScreen;
    profile->currentScreenSetID = 42;
    // The main quest's last step, as a script completes a task step.
    TutorialNudgeCountdown = TutorialNudgeDelay;
    if (profile->m_TaskList != nullptr) profile->m_TaskList->CompleteTaskStep("TASK_BRING_PHEONIX", "COMPLETE_MAIN_QUEST");
    if (ActiveUIBar != nullptr) ActiveUIBar->Checklist()->UpdateList();
    if (Engine()->MusicManager() != nullptr) Engine()->MusicManager()->StopSequence(true);
    launchCutscene(kBonusIntro, 2, 0.0f, 128.0f);
  } else {
    launchScreen(profile->currentGameScreen);
  }
  ShowQueuedDialog();
}

void CutsceneScreen() {
  LogStatus("Launch Screen Cutscene " + CutsceneFile, kSource);
  if (TProfile* profile = Profile()) {
    SaveProfile();
    if (profile->m_InventoryManager != nullptr) profile->m_InventoryManager->SetItemOnCursor(nullptr, false);
  }
  if (CutsceneFile == "data\\Videos\\Sizzle.mp4") {
    CutSceneLoad(CutsceneFile, 0, 0.0f, 159.0f);
  } else {
    LogStatus("Launch Screen Cutscene: Load Cutscene " + CutsceneFile, kSource);
    CutSceneLoad(CutsceneFile, 0, CutsceneStartX, CutsceneStartY);
  }
  if (!CutsceneTargetScreenSet.empty()) {
    // The cut-scene leads to another screen set: the scene is left before it plays, and
    // one update without time raises the scene's unload and exit events.
    ScreenSetUnloadPending = true;
    ExitScreenPending = true;
    LogStatus("Launch Screen Cutscene: Update world " + CutsceneFile, kSource);
    UpdateWorld(0.0f);
  }
  CutsceneRunning = true;
  LogStatus("Launch Screen Cutscene: Empty Sound queue" + CutsceneFile, kSource);
  EmptySoundQueue();
  ResetFrameRate();
  CutsceneFrameIndex = 0;
  CutsceneFrameTime = 0.0f;
  CutsceneFadeIn = 0.0f;
  LogStatus("Launch Screen Cutscene: Stop one shot sounds" + CutsceneFile, kSource);
  StopCutsceneSound();
  LogStatus("Launch Screen Cutscene: Launch sound" + CutsceneFile, kSource);
  CutSceneLaunchSounds(0);
  LogStatus("Launch Screen Cutscene end" + CutsceneFile, kSource);
  CommonTail(kCutsceneScreen);
}

void SceneScreen(int32_t code) {
  LogStatus("Empty Sound Queue", kSource);
  EmptySoundQueue();
  LogStatus("Clear Log", kSource);
  DebugText.clear();
  LogStatus("DisposeMinigame", kSource);
  TProfile* profile = Profile();
  if (TutorialPlaying) {
    LogStatus("Launch tutorial Level data\\tutorial.level", kSource);
    LoadScreenSetFromFile("data\\tutorial.level");
  } else if (profile != nullptr) {
    const int32_t index = profile->currentScreenSetID;
    LogStatus("Launch Level " + (InWorld(index) ? WorldDefinition.screenSet[index].filename : std::string()), kSource);
    ReadProfileScreenSet(*profile);
  }
  LogStatus("Load Level Data Launchscreen()", kSource);
  LoadLevelData();
  const std::string file = profile != nullptr && InWorld(profile->currentScreenSetID)
                               ? WorldDefinition.screenSet[profile->currentScreenSetID].filename
                               : std::string();
  LogStatus("Get Current Level SceneGraph for: " + file, kSource);
  TLevelSceneGraphManager* levels = Engine() != nullptr ? Engine()->LevelSceneGraphManager() : nullptr;
  if (TBaseLevelSceneGraph* level = levels != nullptr ? levels->GetCurrentLevel() : nullptr) {
    LogStatus("SceneGraph: " + level->m_LocationName, kSource);
    level->OnScreenEnter();
  }
  LogStatus("Initialize Screen Set", kSource);
  InitializeScreenSet();
  LogStatus("Cache Images", kSource);
  ScreenSetChangePending = false;
  PurgeOnDemandVisuals();
  LogStatus("Update Level Cache", kSource);
  updateLevelCache();
  LogStatus("Level Cache Updated", kSource);
  CommonTail(code);
}

// Code 106: the screen set a loading job has prepared is set up again, its textures made
// ready by two scene renders behind a plain screen of the transition colour.
void ReinitialiseScreenSet() {
  InitializeScreenSet();
  for (int pass = 0; pass < 2; ++pass) {
    BeginRendering();
    RenderScene(1);
    ClearScreen(TransitionRed / 256.0f, TransitionGreen / 256.0f, TransitionBlue / 256.0f, 1.0f);
    EndRendering();
    ResetFrameRate();
  }
  MovingLocation = false;
  ScreenSetChangePending = false;
  CalcFrameDuration();
  CommonTail(kSceneScreen);
}

void ScreenSetComplete() {
  SaveProfile();
  CursorDrawingEnabled = true;
  TProfile* profile = Profile();
  if (profile == nullptr) return;
  ReadProfileScreenSet(*profile);
  CurrentScreen = kScreenSetCompleteStep;
  // The reloaded screen set comes in with the opening fade that ends a screen-set change.
  SwitchFadeIn = true;
  TransitionRed = TransitionGreen = TransitionBlue = 0;
  profile->screensetComplete = false;
  if (profile->endCutscenePlayed) {
    launchScreen(kSceneScreen);
    return;
  }
  profile->endCutscenePlayed = true;
  if (!profile->endCutsceneFile.empty()) {
    launchCutscene(profile->endCutsceneFile, kSceneScreen, 0.0f, 0.0f);
  } else {
    launchScreen(kSceneScreen);
  }
}

void StatisticsLine(const std::string& line) {
  DebugLog(line);
  LogStatus(line, "ManageCutsceneFrame");
}

// The game's end after the credits or the bonus ending. False when no profile is loaded:
// the cut-scene's target and name are then left as they are.
bool GameEnd(const std::string& ended) {
  if (Engine() != nullptr && Engine()->VignetteManager() != nullptr) Engine()->VignetteManager()->UnloadVignettes();
  SaveProfile();
  launchScreen(kTitleScreen);
  if (TSoundManager* sounds = Sounds()) sounds->GlobalStopAll(500.0f);
  TProfile* profile = Profile();
  if (profile == nullptr) return false;
  TAchievementManager* achievements = profile->m_AchievementManager.get();
  const auto award = [achievements](const char* name) {
    if (achievements != nullptr) achievements->CompleteAchievement(name);
  };
  if (achievements != nullptr && achievements->GetSketchDone(7) && FirstTryPhoenix) {
    FirstTryPhoenix = false;
    award("QuickScrivel");
  }
  if (profile->m_MainQuestFinished) award("FlameOn");
  char played[64];
  std::snprintf(played, sizeof played, "%.3f", static_cast<double>(profile->m_GameTimePlayed));
  std::string text = played;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  StatisticsLine("ElapsedTime: " + text);
  StatisticsLine("Number of Skips: " + std::to_string(profile->m_NumSkipsUsed));
  StatisticsLine("Number of Hints: " + std::to_string(profile->m_NumHintsUsed));
  StatisticsLine("Number of Smart Guide Uses: " + std::to_string(profile->m_NumSmartGuideUsed));
  if (ended != kBonusEnding) return true;
  const bool unaided = profile->m_NumHintsUsed == 0 && profile->m_NumSkipsUsed == 0 && profile->m_NumSmartGuideUsed == 0;
  if (unaided && profile->m_GameTimePlayed <= 14400000.0f) award("SpeedDemon");
  if (unaided) award("WelcomeToTheTeam");
  if (profile->m_NumCutscenesSkipped == 0) award("FranklySpeaking");
  if (achievements != nullptr) achievements->m_WindowsOpen = 1;
  profile->Reset();
  profile->SetDifficultyMode(1);
  if (IMenuEngine* menus = Engine() != nullptr ? Engine()->MenuSystem() : nullptr) menus->CheckPlayCollectorsEdition();
  return true;
}

}  // namespace

void launchScreen(int32_t screen) {
  LogStatus("Wait for Loading Thread launchscreen", kSource);
  while (isLoadingThreadRunning()) ManageAndRenderWaitingFrame();
  ResetFrameRate();
  LogStatus("Launch screen " + std::to_string(screen), kSource);
  switch (screen) {
    case kLoadingScreen:
      StopMusic();
      LaunchLoadingThread(kStartupJob);
      return;
    case kInitGameStep:
      InitGame();
      return;
    case kQuitStep:
      GameRunning = false;
      CommonTail(kQuitStep);
      return;
    case kTitleScreen:
      TitleScreen();
      return;
    case kLeaveTitleStep:
      LeaveTitle();
      return;
    case kCutsceneScreen:
      CutsceneScreen();
      return;
    case kSceneScreen:
      SceneScreen(kSceneScreen);
      return;
    case kReinitScreenSetStep:
      ReinitialiseScreenSet();
      return;
    case kFadeEndStep:
      // The fade before a screen-set change is over: the scene frame carries the change
      // out in its next update instead of asking for the fade again.
      PendingFadeTarget.clear();
      return;
    case kScreenSetCompleteStep:
      ScreenSetComplete();
      return;
    case kLevelCompleteStep:
      NonInteractive = false;
      TransitionRed = TransitionGreen = TransitionBlue = 0;
      // Cleared here, or the scene frame would ask for this code after every fade.
      if (TProfile* profile = Profile()) profile->levelComplete = false;
      return;
    case kNextLevelStep:
      if (TProfile* profile = Profile()) {
        GenerateLevel(profile->levelID + 1);
        CurrentLens = "LENS_NORMAL";
        profile->currentGameScreen = kSceneScreen;
      }
      SaveProfile();
      TransitionRed = TransitionGreen = TransitionBlue = 0;
      launchScreen(kLeaveTitleStep);
      return;
    default:
      CommonTail(screen);
      return;
  }
}

void launchCutscene(const std::string& fileName, int32_t nextScreen, float x, float y) {
  CutsceneFile = fileName;
  CutsceneFrameIndex = 0;
  ResetFrameRate();
  CutsceneFrameTime = 0.0f;
  CutsceneFadeIn = 0.0f;
  CutsceneNextScreen = nextScreen;
  CutsceneStartX = x;
  CutsceneStartY = y;
  launchScreen(kCutsceneScreen);
}

bool isPlayingTutorialLevel() { return TutorialPlaying; }

void EndTutorial() {
  TProfileEngine* profiles = Profiles();
  if (profiles != nullptr) profiles->GetProfilesList();
  StartProfileName = ProfileNameBeforeTutorial;
  loadedScreenSetFile.clear();
  if (profiles != nullptr) profiles->LoadProfile(StartProfileName, true);
  TutorialPlaying = false;
  launchCloseTransition(kTitleScreen, 0, 0, 0, 500.0f, 0.0f);
}

void ProcessLevelToLaunch(const std::string& screenSetName) {
  int32_t found = -1;
  CurrentScreenSetIndex = -1;
  TProfileEngine* profiles = Profiles();
  if (profiles == nullptr) return;
  if (profiles->profileList.empty() || StartProfileName.empty()) {
    profiles->profileList.clear();
    if (StartDefaultProfile(*profiles)) Profile()->currentScreenSetID = -1;
  } else {
    if (Profile() == nullptr) profiles->LoadProfile(StartProfileName, true);
    if (Profile() == nullptr) StartDefaultProfile(*profiles);
  }
  TProfile* profile = Profile();
  if (profile == nullptr) return;
  if (profile->m_BadVersion) {
    // Its saved data cannot be used: nothing of it is played or copied over. As after the
    // title's Play, the "LOAD_SNAPSHOT" question waits on the title, and its answer
    // repairs the profile and goes on with Play.
    LogError("The profile " + profile->name + " cannot be read: " + screenSetName +
                 " is not launched, the title asks about its repair",
             kSource);
    PlayAfterSnapshot = true;
    launchScreen(kTitleScreen);
    return;
  }
  // A player made on the profile screen gets the screen-set copies with the new game's
  // start; launched straight into a screen set before that, the player would have no copy
  // to play in (a scene without pictures, and a save of that scene alone). The copies a
  // folder already holds are the player's and stay.
  if (!profile->m_LevelsCopied) profile->CopyLevels();
  CurrentScreenSetIndex = profile->currentScreenSetID;
  for (int32_t i = 0; i < WorldDefinition.numberOfScreenSets && found < 0; ++i) {
    if (WorldDefinition.screenSet[i].name == screenSetName) found = i;
  }
  if (found >= 0) {
    if (found != CurrentScreenSetIndex) {
      GenerateLevel(found);
      CurrentLens = "LENS_NORMAL";
    } else if (InWorld(profile->currentScreenSetID)) {
      LoadScreenSetFromFile(WorldDefinition.screenSet[profile->currentScreenSetID].filename);
    }
  }
  profile->startCutscenePlayed = true;
  launchScreen(kSceneScreen);
}

void ManageCutsceneFrame() {
  if (isWindowActive()) UpdateCutsceneFrame();
  if (CutsceneRunning) return;
  if (CutsceneMusicStarted) {
    StopMusicFadeOut();
    CutsceneMusicStarted = false;
  }
  CutSceneClear();
  TransitionRed = TransitionGreen = TransitionBlue = 0;
  if (!CutsceneTargetScreenSet.empty()) {
    if (TProfile* profile = Profile()) profile->currentScreenSetID = GetScreenSetID(CutsceneTargetScreenSet);
    nextLocationName = CutsceneTargetLocation;
  }
  const std::string ended = CurrentCutsceneName;
  if (ended == kEndingMovie) {
    CutsceneFile = kCredits;
    CurrentCutsceneName.clear();
    launchScreen(kCutsceneScreen);
    return;
  }
  if (UpperCaseAscii(ended) == UpperCaseAscii(kCredits) || ended == kBonusEnding) {
    if (!GameEnd(ended)) return;
  } else {
    launchScreen(CutsceneNextScreen);
  }
  CutsceneTargetScreenSet.clear();
  CutsceneTargetLocation.clear();
  CurrentCutsceneName.clear();
}
