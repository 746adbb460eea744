#include "core/app_main.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <sys/utsname.h>
#include <unistd.h>

#include <SDL.h>

#include "core/developer_keys.h"
#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/global_data.h"
#include "core/hint_item.h"
#include "core/level_cache.h"
#include "core/level_file.h"
#include "core/level_manager.h"
#include "core/new_game.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/screen_codes.h"
#include "core/world.h"
#include "core/world_definition.h"
#include "core/loaded_screen_set.h"
#include "core/loading_frames.h"
#include "core/loading_thread.h"
#include "core/screen_set.h"
#include "core/screen_state.h"
#include "core/single_instance.h"
#include "platform/archive.h"
#include "platform/factorials.h"
#include "platform/text/fonts.h"
#include "platform/text/font_bank.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/main_thread.h"
#include "platform/os/content_path.h"
#include "platform/os/utf16_reader.h"
#include "platform/os/window.h"
#include "platform/os/xml_doc.h"
#include "platform/random.h"
#include "platform/render/cursor_gamma.h"
#include "platform/render/frame_draw.h"
#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_restore.h"
#include "platform/render/sprite_store.h"
#include "platform/sound.h"
#include "platform/utilities.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/listeners.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "script/api/host_functions.h"
#include "script/api/path_api.h"
#include "script/api/script_variables_api.h"
#include "script/host/script_host.h"
#include "scene/animation/animation_engine.h"
#include "core/keywords.h"
#include "script/host/script_events.h"
#include "core/world_events.h"
#include "core/world_inventory.h"
#include "core/cursor.h"
#include "core/scene_frame.h"
#include "services/cutscene_player.h"
#include "services/dialog_manager.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "services/inventory_catalogue.h"
#include "services/music_manager.h"
#include "services/sound_manager.h"
#include "services/sound_wrp.h"
#include "services/sweeteners.h"
#include "services/tasks.h"
#include "services/ui_bar.h"
#include "services/video.h"
#include "frontend/main_menu.h"
#include "frontend/menu_engine.h"
#include "frontend/options_menu.h"
#include "vignettes/vignette_manager.h"
#include "levels/level_factory.h"

std::string ProgramFolder;
std::vector<std::string> CommandLineWords;
bool SystemCursorsUsable = true;
bool PausedByFocusLoss = false;
TSprite LoadingCursor;
TFont StartupFont;
TSprite SplashImages[MaxSplashImages];
int32_t SplashImageCount = 0;
TSprite PauseBackground;
const char* const SingleInstanceName = "TARNWICK-Scrivel";

std::function<void(bool)> FullScreenToggledHook;

namespace {

const char* const kBuild = "20090720";
const char* const kArchive = "data.pak";

std::string ErrorLine(const std::exception& error) {
  return std::string(error.what()) + ",error code:" + std::to_string(errno);
}

std::string ShortDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%d/%m/%Y", &local);
  return buffer;
}

// The platform version number: the kernel release as one integer, major x 65,536 +
// minor x 256 + patch (the kernel's own version code).
int32_t PlatformVersion() {
  utsname name{};
  if (uname(&name) != 0) return 0;
  int major = 0, minor = 0, patch = 0;
  std::sscanf(name.release, "%d.%d.%d", &major, &minor, &patch);
  return major * 65536 + minor * 256 + (patch > 255 ? 255 : patch);
}

std::string CurrentFolder() {
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

// The archive is opened only with its key from the installation settings; without one
// the loose files are used. False when a key is set and the archive cannot be opened.
bool OpenArchive() {
  const std::string key = ReadArchiveKey();
  if (key.empty()) return true;
  return pck_SetDataSource(kArchive, key);
}

// Raised when the game's data cannot be read: the game refuses to start and writes
// nothing (a profile loaded without its world would be saved over as a new game).
class EGameDataMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What of the game's data is missing or unreadable, or "" when the world definition can
// be read. A configured archive that is there but cannot be opened is refused even
// beside loose files; a configured archive that is not there leaves the loose files.
std::string MissingGameData(bool archiveOpened) {
  const char* const worldFile = "data\\WorldDefinition.ini";
  const std::string folder = ProgramFolder.empty() ? std::string(".") : ProgramFolder;
  const bool keyed = !ReadArchiveKey().empty();
  bool archiveExists = false;
  const std::string archivePath = ResolveFileName(kArchive, &archiveExists);
  if (keyed && archiveExists && !archiveOpened) return "the data archive " + archivePath + " cannot be read";
  bool loose = false;
  const std::string worldPath = ResolveContentPath(worldFile, &loose);
  if (loose) {
    std::FILE* file = std::fopen(worldPath.c_str(), "rb");
    if (file == nullptr) return worldPath + " cannot be read";
    std::fclose(file);
    return std::string();
  }
  if (keyed && archiveOpened && pck_FileExists(worldFile)) return std::string();
  std::string dataFolder;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (SameTextAscii(it->path().filename().string(), "data") && it->is_directory(typeError))
      dataFolder = it->path().string();
  }
  std::string what;
  if (dataFolder.empty()) {
    what = "the data folder " + folder + "/data is missing";
  } else if (::access(dataFolder.c_str(), R_OK | X_OK) != 0) {
    what = "the data folder " + dataFolder + " cannot be read";
  } else {
    what = dataFolder + "/WorldDefinition.ini is missing";
  }
  if (keyed && archiveOpened) what += " and the data archive " + archivePath + " does not hold it";
  if (keyed && !archiveExists) what += " and the data archive " + folder + "/" + kArchive + " is missing";
  return what;
}

bool AltHeld() { return GetSystemKeyState(SDLK_LALT) || GetSystemKeyState(SDLK_RALT); }

void StartUp() {
  InstallLayerCallbacks();
  InitializeEngineTables();
  // The script compiler and executer come before everything else: the decimal point
  // every later number conversion relies on is set there. The script API hands the host
  // its declarations, registrations and dispatcher first, so every compile sees them.
  InstallScriptApi();
  InitializeCompiler();
  // The data archive.
  const bool archiveOpened = OpenArchive();
  const std::string missing = MissingGameData(archiveOpened);
  if (!missing.empty()) throw EGameDataMissing("The game cannot start: " + missing);
  // properties.ini and the storage folder.
  GetStorageFolder();
  // The languages and the XML reader.
  LogStatus("Initailizing Languages", "Initialization");
  InitializeLanguages();
  InitializeXML();
  // The sound driver word is still the start value here; the options are read next.
  LogStatus("Initializing sound engine, engine=" + SoundDriver, "Initialization");
  InitSound(SoundDriver);
  // The player's options, then the command line's words over them.
  LogStatus("Loading Game Options", "Initialization");
  LoadGameOptions();
  ApplyCommandLine(CommandLineWords);
  // The archive again, now that the options are known, and the program's folder as the
  // working folder.
  LogStatus("Loading Pak File", "Initialization");
  OpenArchive();
  ProgramFolder = CurrentFolder();
  std::error_code ec;
  std::filesystem::current_path(ProgramFolder, ec);
  // The labels of the chosen language, and the texts needed before the window.
  LogStatus("initialize localization engine", "Initialization");
  InitializeLocalizationEngine();
  GameWindowTitle = NarrowText(GetLabel("WINDOW_TITLE"));
  Win256Message = GetLabel("WIN256_ERROR");
  // The renderer the options name, in the window or full screen they ask for.
  ConfiguredRenderer = NormalizeRendererWord(ConfiguredRenderer);
  LogStatus("Initialize renderer", "Initialization");
  const std::string fullScreenText = ConfiguredFullScreen ? "TRUE" : "FALSE";
  TRendererType backEnd = tNone;
  if (ConfiguredRenderer == "SOFTWARE") {
    LogStatus("Initializing graphics engine, Software Renderer, Fullscreen = " + fullScreenText, "Initialization");
    backEnd = tSoftware;
  } else if (ConfiguredRenderer == "OPENGL") {
    LogStatus("Initializing graphics engine, OpenGL Renderer, Fullscreen = " + fullScreenText, "Initialization");
    backEnd = tOpenGL;
  } else if (ConfiguredRenderer == "DIRECT3D") {
    // Direct3D 9 cannot be loaded here; the renderer's set-up takes OpenGL in its place.
    LogStatus("Initializing graphics engine, D3D9 Renderer, Fullscreen = " + fullScreenText, "Initialization");
    backEnd = tDirect3D9;
  }
  // "DIRECT3D7" has no back end: nothing starts.
  bool started = false;
  if (backEnd != tNone) {
    SetNextWindowPosition(ConfiguredWindowX, ConfiguredWindowY);
    started = InitializeRenderer(ConfiguredScreenWidth, ConfiguredScreenHeight, ConfiguredWindowX, ConfiguredWindowY,
                                 -1, ConfiguredFullScreen, GameWindowTitle, backEnd);
  }
  if (!started) throw std::runtime_error("Impossible to initialize video mode");
  // The window's title and gamma, and a first black frame.
  UpdateWindowTitle();
  ApplyGameGamma();
  BeginRendering();
  ClearScreen(0, 0, 0, 1.0f);
  EndRendering();
  // The FFmpeg libraries in use register their decoders themselves. The script
  // video lives from here to the end of the run; when it stops, the item that started it
  // hears of it.
  LogStatus("AV register", "Initialization");
  GlobalVideo = std::make_unique<TVideo>();
  GlobalVideo->SetOnStopCallbackFunction([] { GlobalVideo->ProcessLevelVideoCompleteEvent(); });
  // The font engine and the font bank.
  LogStatus("Initilize font", "Initialization");
  InitTTFEngine();
  InitializeFontBank();
  // The cut-scene engine.
  LogStatus("Initialize cutscene", "Initialization");
  InitializeCutSceneEngine();
  // Floating-point exceptions off, and 16-bit textures when asked for.
  DisableX87Exceptions();
  if (Force16BitMode) {
    Use16BitTextures = true;
    LogStatus("Forcing 16 bit colour texture storage", "Initialization");
  }
  // What the loading frames draw: the loading cursor and the start-up font.
  CreateSprite(LoadingCursor);
  LoadSprite("data\\Art\\cursors\\loading.png", "", LoadingCursor);
  LoadTTFFont("data\\font\\KozGoPro-Heavy.ttf", 12, 255, 255, 255, 800, 600, 0, 0, false, false, false, false,
              StartupFont);
  pck_LoadFile("DATA\\Cutscenes\\Intro\\qx2_intro_full.mp4", true);
  // The loading frame's percentage is drawn from these glyphs: rendering them here readies
  // the font's cache before the first loading frame. They are drawn fully transparent, so
  // this black frame, which stays up while the splash pictures load, shows no row of digits.
  BeginRendering();
  ClearScreen(0, 0, 0, 1.0f);
  DisplayText(u"0123456789 %", false, StartupFont, 0.0f, 0.0f, 0.0f, 1.0f);
  EndRendering();
  // Splash images on disk, at most ten.
  SplashImageCount = 0;
  for (int32_t n = 0; n < MaxSplashImages; ++n) {
    bool exists = false;
    ResolveContentPath("Splash" + std::to_string(n) + ".jpg", &exists);
    if (!exists) break;
    CreateSprite(SplashImages[n]);
    LoadSprite("Splash" + std::to_string(n) + ".jpg", "", SplashImages[n]);
    SplashImageCount = n + 1;
  }
  // The pause background.
  LoadPauseBackground();
  // The 2-D drawing needs no clip planes of its own until 3-D nodes exist.
  ShowMouse(false);
  GetPortalKey();
  // The main loop may run; depth buffering stays off for the 2-D scene.
  GameRunning = true;
  SetZBuffer(false);
  SetZBufferTest(false);
  SetZBufferWrite(false);
  launchScreen(kLoadingScreen);
  CalcFrameDuration();
}

void ToggleFullScreen() {
  LogStatus("Alt Enter Called", "MainLoop");
  DisposeWorkSprites();
  ConfiguredFullScreen = !ConfiguredFullScreen;
  ChangeRendererSettings(ConfiguredScreenWidth, ConfiguredScreenHeight, ConfiguredWindowX, ConfiguredWindowY, -1,
                         ConfiguredFullScreen, GameWindowTitle, RendererType);
  CreateWorkSprites();
  if (TGameEngine* engine = PublishedGameEngine()) engine->LoadIntoVRAM();
  if (FullScreenToggledHook) FullScreenToggledHook(ConfiguredFullScreen);
  ResetFrameRate();
  for (int32_t key : {static_cast<int32_t>(SDLK_LALT), static_cast<int32_t>(SDLK_RALT),
                      static_cast<int32_t>(SDLK_RETURN)}) {
    ClearSystemKeyState(key);
    ClearKeyState(key);
  }
}

}  // namespace

void ResumeAfterFocus() {
  PausedByFocusLoss = false;
  // The click that gave focus back does nothing.
  MouseLeftReleased = false;
  if (CutsceneRunning) {
    MouseLeftDown = false;
    MouseLeftLatch = false;
  }
  MouseLeftPressed = false;
  for (TVideo* video : {GlobalVideo.get(), CutsceneVideo.get()})
    if (video != nullptr && video->IsPlaying() && video->IsPaused()) video->Play();
  if (TSoundManager* sounds = EngineSoundManager ? EngineSoundManager() : nullptr) sounds->GlobalResumeAll();
  SetMusicVolume(SavedMusicVolume);
  if (TGameEngine* engine = PublishedGameEngine(); engine != nullptr && engine->MusicManager() != nullptr)
    engine->MusicManager()->SetVolume(SavedMusicVolume);
  // Back in force, the volume is the current one again: kept, it would outweigh a lower
  // volume chosen later in every save of the options.
  SavedMusicVolume = 0.0f;
  ApplyGameGamma();
}

void PauseForFocus() {
  PausedByFocusLoss = true;
  for (TVideo* video : {GlobalVideo.get(), CutsceneVideo.get()})
    if (video != nullptr && video->IsPlaying()) video->Pause();
  FloorFaderVolume();
  if (TSoundManager* sounds = EngineSoundManager ? EngineSoundManager() : nullptr) sounds->GlobalPauseAll();
  // The volume as set: without a sound device the heard one is 0, which would stick.
  SavedMusicVolume = GetSetMusicVolume();
  SetMusicVolume(0.0f);
  if (TGameEngine* engine = PublishedGameEngine(); engine != nullptr && engine->MusicManager() != nullptr)
    engine->MusicManager()->SetVolume(0.0f);
}

namespace {

void GameFrame() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine == nullptr) return;
  if (FrameEscapePressed && CurrentScreen != kTitleScreen && !CutsceneRunning) ProcessEscapeKey(*engine);
  engine->Update();
  engine->Render();
}

void LoadingFrame() {
  ManageGameLoadingFrame();
  BeginRendering();
  RenderGameLoadingFrame();
  EndRendering();
}

// One pass of the main loop.
void LoopPass() {
  AssertMainThread();
  PollEvents();
  RenderMouse();
  SDL_Delay(1);
  UpdateChrono(isWindowActive() ? 1.0f : 0.0f);
  CalcFrameDuration();
  MusicPump();
  GameClock = GetChrono();
  if (CheckEvent(SDL_QUIT) || (GetSystemKeyState(SDLK_F4) && AltHeld())) GameRunning = false;
  if (AltHeld() && GetSystemKeyState(SDLK_RETURN) && DesktopHeight > 800) ToggleFullScreen();
  UpdateFrameInput();
  ProcessDeveloperKeys();
  if (isWindowActive()) {
    if (PausedByFocusLoss) ResumeAfterFocus();
    const bool loading = isLoadingThreadRunning();
    if ((!loading && CurrentScreen != kLoadingScreen) || (loading && CurrentLoadingJob() == kLevelCacheJob)) {
      GameFrame();
    } else {
      LoadingFrame();
    }
  } else {
    if (!PausedByFocusLoss) PauseForFocus();
    SDL_Delay(1);
    ResetFrameRate();
    RenderPauseScreen();
  }
  if ((SDL_GetAppState() & (SDL_APPMOUSEFOCUS | SDL_APPINPUTFOCUS)) == 0) {
    ShowMouse(true);
    SetMouseCursor(0);
  } else if (!HardwareCursorInUse()) {
    ShowMouse(false);
  }
  MouseLeftReleased = false;
  MouseMiddleReleased = false;
  MouseRightReleased = false;
  MouseLeftPressed = false;
}

// Whether the start or the main loop ended on an exception: the game did not run as asked,
// which whoever started it learns from standard error and the exit status (the log may be
// where the failure lies).
bool RunFailed = false;

void ReportRunFailure(const std::string& message) {
  RunFailed = true;
  std::fprintf(stderr, "** ERROR **:%s\n", message.c_str());
  std::fflush(stderr);
}

void MainLoop() {
  // A quit during loading ends only once the loading thread has left the thread-safe
  // graphics mode.
  while (GameRunning || ThreadSafeGfx) {
    try {
      LoopPass();
    } catch (const std::exception& error) {
      const std::string line = ErrorLine(error);
      LogError(line, "MainLoop");
      RestoreRenderer();
      if (GetRestoreCount() > 2) {
        LogStatus("Too many restores, exiting Game", "MainLoop");
        ProcessExceptions(true);
        ShowMouse(true);
        // The game gave up: a failure to whoever started it, with the last error as reason.
        ReportRunFailure("Too many restores, exiting Game; the last error: " + line);
        break;
      }
    }
  }
}

void Log(const char* line) { LogStatus(line, "Finalization"); }

// Whether the saves at exit went wrong. A failed save is also written to standard error:
// the log may be what could not be written (a full disk), and the player's progress must
// not be lost without a trace. The process then ends with a failing status.
bool ExitSaveFailed = false;

void ReportExitSaveFailure(const std::string& message) {
  ExitSaveFailed = true;
  LogError(message, "Finalization");
  std::fprintf(stderr, "** ERROR **:%s\n", message.c_str());
  std::fflush(stderr);
}

// Whether the shut-down got past its saves; an exception before that leaves them undone.
bool ExitSavesDone = false;

void ShutDown() {
  while (isLoadingThreadRunning()) SDL_Delay(1);
  JoinLoadingThread();
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr) engine->PrepDestroy();
  EndCutsceneForShutDown();
  if (GlobalVideo != nullptr && GlobalVideo->IsPlaying()) GlobalVideo->Stop();
  if (TProfileEngine* profiles = engine != nullptr ? engine->ProfileEngine() : nullptr) {
    const std::string name = profiles->currProfile != nullptr ? profiles->currProfile->name : std::string();
    if (!profiles->SaveCurrentProfile())
      ReportExitSaveFailure("The profile " + name + " could not be saved at exit: its latest progress is lost");
  }
  if (!SaveGameOptions())
    ReportExitSaveFailure("The options could not be saved at exit to " + StorageFolder + "GameSettings.ini");
  ExitSavesDone = true;
  SetGamma(1.0f);
  StopMusic();
  Log("Restoring Screen Saver");
  SetScreenSaverActive(ScreenSaverWasActive);
  Log("Kill Game Data");
  KillGameData();
  GlobalVideo.reset();
  Log("End Cutscene engine");
  EndCutSceneEngine();
  Log("Free Level Dynamic Data");
  FreeLevelDynamicData();
  LogStatus("SoundEngine: MaxChannels:" + std::to_string(MaxChannelsInUse), "Finalization");
  Log("Stopping sound engine");
  EndSound();
  Log("Clear Level Cache");
  clearLevelCache();
  Log("Releasing display renderer");
  UnInitializeRenderer();
  Log("Dispose Game Engine");
  GameEnginePublished.store(false, std::memory_order_release);
  delete GameEngine;
  GameEngine = nullptr;
  Log("Dispose Compiler Engine");
  UnitiailizeCompiler();
  Log("Dispose Localization Engine");
  UnInitializeLocalizationEngine();
  Log("Disposing Languages");
  UninitializeLanguages();
  Log("Disposing Font Bank");
  DisposeFontBank();
  Log("Ending TTF Engine");
  FreeTTFFont(StartupFont);
  EndTTFEngine();
  std::error_code ec;
  if (!ProgramFolder.empty()) std::filesystem::current_path(ProgramFolder, ec);
  Log("Ending Pack File");
  pck_End();
  Log("Uninitialize XML");
  UnInitializeXML();
  Log("Clear X87 Exceptions");
  ClearX87Exceptions();
}

void FreeStartupAssets() {
  DisposeSprite(LoadingCursor);
  for (int32_t n = 0; n < SplashImageCount; ++n) DisposeSprite(SplashImages[n]);
  DisposeSprite(PauseBackground);
}

}  // namespace

void LoadPauseBackground() {
  if (PauseBackground.ColorData != nullptr || PauseBackground.AlphaData != nullptr) DisposeSprite(PauseBackground);
  CreateSprite(PauseBackground);
  LoadSprite(GetLocalizationFolder() + "Art\\UI\\pause\\Paused_BG.png", "", PauseBackground);
}

void ProcessEscapeKey(TGameEngine& engine) {
  TProfile* profile = engine.ProfileEngine() != nullptr ? engine.ProfileEngine()->currProfile.get() : nullptr;
  TInventoryManager* inventory = profile != nullptr ? profile->m_InventoryManager.get() : nullptr;
  const bool itemHeld = inventory != nullptr && inventory->GetItemOnCursor() != nullptr;
  if (itemHeld) inventory->SetItemOnCursor(nullptr, true);
  TDialogManager* dialogs = engine.DialogManager();
  const bool dialogUp = dialogs != nullptr && dialogs->IsDialogUp();
  if (dialogUp) dialogs->DialogDisplay().OnDialogPressed();
  if (!itemHeld && !dialogUp && engine.MenuSystem() != nullptr) engine.MenuSystem()->ShowPauseMenu();
}

namespace {

// The dialog box's click reaches the level or the script item that asked for the dialog
// and gives its item; level glints follow the items of the current screen set, and a new
// screen set clears the glints.
void InstallDialogAndGlintHooks() {
  DialogHooks.LevelDialogClicked = [](const std::string& label) {
    TGameEngine* engine = PublishedGameEngine();
    TLevelSceneGraphManager* levels = engine != nullptr ? engine->LevelSceneGraphManager() : nullptr;
    if (TBaseLevelSceneGraph* level = levels != nullptr ? levels->GetCurrentLevel() : nullptr)
      level->OnDialogClicked(label);
  };
  DialogHooks.ItemDialogClicked = [](int32_t item, const std::string& label) {
    const TItemCoreStuff* record = GetWorldItem(item);
    if (record == nullptr) return;
    CurrentItem = item;
    if (record->handleEvent[EVT_ONDIALOGCLICK]) ExecuteOnDialogClick(ItemScript(item), label);
  };
  DialogHooks.VignetteDialogClosed = [](int32_t vignette, const std::string& label) {
    TGameEngine* engine = PublishedGameEngine();
    if (engine != nullptr && engine->VignetteManager() != nullptr)
      engine->VignetteManager()->TriggerVignetteOnDialogClosed(vignette, label);
  };
  DialogHooks.CatalogueItem = CatalogueItem;
  DialogHooks.AddToInventory = [](std::unique_ptr<TInventoryItem> item, float x, float y) {
    AddToInventory(std::move(item), x, y, true);
  };
  InventoryHooks.SendToolToBar = [](TInventoryItem* item) { SendToolToBar(item, false); };
  InventoryHooks.AttachNodeToCursor = AttachNodeToCursor;
  InventoryHooks.ClearNodeOnCursor = ClearNodeOnCursor;
  // A held item put back without a flight gets its slot at the end of the strip at once.
  InventoryHooks.PutBackInToolbar = [](TInventoryItem* item) {
    if (ActiveUIBar != nullptr) ActiveUIBar->AddInventoryItem(item);
  };
  GlintHooks.LevelItem = [](const std::string& itemID, TGlintItemState& state) {
    const TItemCoreStuff* item = GetWorldItem(GetItemKeyword(itemID));
    if (item == nullptr) return false;
    const int32_t here = CurrentScreenSet.currentLocation;
    const bool valid = here >= 0 && here < std::min(CurrentScreenSet.nbLocations, kMaxLocations);
    state.active = item->active;
    state.inCurrentLocation =
        valid && SameKeyWord(item->location.key, CurrentScreenSet.location[static_cast<size_t>(here)].key.key);
    state.x = item->X * 1024.0f;
    state.y = item->Y * 768.0f;
    return true;
  };
  ScreenSetFileHooks.OnLevelChanged = [] {
    if (GameEngine != nullptr && GameEngine->GlintManager() != nullptr) GameEngine->GlintManager()->OnLevelChanged();
  };
}

// The toolbar and its check list reach the current screen, the current profile, the
// dialogs and the menus.
void InstallToolbarHooks() {
  const auto profile = []() -> TProfile* {
    TGameEngine* engine = PublishedGameEngine();
    return engine != nullptr && engine->ProfileEngine() != nullptr ? engine->ProfileEngine()->currProfile.get()
                                                                   : nullptr;
  };
  const auto menus = []() -> IMenuEngine* {
    TGameEngine* engine = PublishedGameEngine();
    return engine != nullptr ? engine->MenuSystem() : nullptr;
  };
  UIBarHooks.IsSceneScreen = [] { return CurrentScreen == kSceneScreen; };
  UIBarHooks.IsItemHeld = [profile] {
    TProfile* p = profile();
    return p != nullptr && p->m_InventoryManager != nullptr && p->m_InventoryManager->GetItemOnCursor() != nullptr;
  };
  UIBarHooks.ReturnHeldItem = [profile] {
    TProfile* p = profile();
    if (p != nullptr && p->m_InventoryManager != nullptr) p->m_InventoryManager->SetItemOnCursor(nullptr, true);
  };
  UIBarHooks.Dialogs = []() -> TDialogManager* {
    TGameEngine* engine = PublishedGameEngine();
    return engine != nullptr ? engine->DialogManager() : nullptr;
  };
  UIBarHooks.ShowHelpMenu = [menus] {
    if (IMenuEngine* m = menus()) m->ShowHelpMenu();
  };
  UIBarHooks.ShowPauseMenu = [menus] {
    if (IMenuEngine* m = menus()) m->ShowPauseMenu();
  };
  UIBarHooks.ShowSmartGuide = [menus](const std::string& guide) {
    if (IMenuEngine* m = menus()) m->ShowSmartGuide(guide);
  };
  UIBarHooks.SmartGuideUses = [profile]() -> int32_t* {
    TProfile* p = profile();
    return p != nullptr ? &p->m_NumSmartGuideUsed : nullptr;
  };
  UIBarHooks.HintsUsed = [profile]() -> int32_t* {
    TProfile* p = profile();
    return p != nullptr ? &p->m_NumHintsUsed : nullptr;
  };
  UIBarHooks.TaskList = [profile]() -> TTaskList* {
    TProfile* p = profile();
    return p != nullptr ? p->m_TaskList.get() : nullptr;
  };
  UIBarHooks.IsEasyDifficulty = [profile] {
    TProfile* p = profile();
    return p != nullptr && p->m_DifficultyMode == 0;
  };
  UIBarHooks.GlobalFriendlyValue = GetGlobalFriendlyValue;
  // The lock button's and the flights' cue to the tutorial's manager item.
  UIBarHooks.SetItemPath = SetItemPath;
  // The strip is rebuilt while a profile is read, on the loading thread at start-up,
  // before the engine is published: these read the engine itself.
  UIBarHooks.Inventory = []() -> TInventoryManager* {
    TProfileEngine* profiles = GameEngine != nullptr ? GameEngine->ProfileEngine() : nullptr;
    TProfile* p = profiles != nullptr ? profiles->currProfile.get() : nullptr;
    return p != nullptr ? p->m_InventoryManager.get() : nullptr;
  };
  UIBarHooks.Catalogue = []() -> TInventoryItemsManager* {
    return GameEngine != nullptr ? GameEngine->InventoryItemsManager() : nullptr;
  };
}

}  // namespace

void InstallLayerCallbacks() {
  FullScreenToggledHook = [](bool fullScreen) {
    if (ActiveMenuEngine != nullptr && ActiveMenuEngine->OptionsMenu() != nullptr)
      ActiveMenuEngine->OptionsMenu()->SetFullScreenValue(fullScreen);
  };
  SoundEventPlayer = PlaySoundEvent;
  VideoCompletedHook = [] { ProcessVideoCompletedEvent(); };
  CutsceneHooks.LoadingThreadRunning = isLoadingThreadRunning;
  SnapshotHooks.ProgressionID = [](TProfile& profile) { return profile.progressionID; };
  SnapshotHooks.SaveSnapshot = [](TProfile& profile, int32_t id) { profile.SaveSnapshot(id); };
  CutsceneHooks.RenderWaitingFrame = ManageAndRenderWaitingFrame;
  CutsceneHooks.MusicManager = []() -> TMusicManager* {
    TGameEngine* engine = PublishedGameEngine();
    return engine != nullptr ? engine->MusicManager() : nullptr;
  };
  // While a loading job runs, the profile's place in the world is the loading thread's to
  // write (a new game sets it): the main thread's loading frames (a cut-scene's sound) then
  // look up no screen set's preloaded sounds instead of reading it as it changes. Without a
  // level display (the title and its menus, before the first scene or after the cache was
  // cleared on the way back) no screen set's sounds are loaded, so none is current for
  // them either: the profile's place would name a list that is not there.
  CurrentScreenSetName = [] {
    if (IsMainThread() && isLoadingThreadRunning()) return std::string();
    if (currentLevelDisplay == nullptr) return std::string();
    return GetCurrentScreenSetFileName();
  };
  // Only once the start-up job has published the engine: its managers are complete then.
  EngineSoundManager = []() -> TSoundManager* {
    TGameEngine* engine = PublishedGameEngine();
    return engine != nullptr ? engine->SoundManager() : nullptr;
  };
  SweetenerHooks.ScreenSetNames = [] {
    std::vector<std::string> names;
    for (int32_t i = 0; i < WorldDefinition.numberOfScreenSets; ++i) names.push_back(WorldDefinition.screenSet[i].name);
    return names;
  };
  SweetenerHooks.CurrentScreenSetName = GetCurrentScreenSetName;
  SweetenerHooks.CurrentLocation = [] { return CurrentScreenSet.currentLocation; };
  SampleVolumeChanged = [](float volume) {
    if (GameEngine != nullptr && GameEngine->SoundManager() != nullptr) GameEngine->SoundManager()->SetVolume(volume);
  };
  // A restored or switched renderer rebuilds the scene's render target.
  DisposeWorkSpritesHook = DisposeWorkSprites;
  CreateWorkSpritesHook = CreateWorkSprites;
  // The engine owns the managers of the layers above the game core through their
  // interfaces.
  EngineFactories.VignetteManager = [] { return std::make_unique<TVignetteManager>(); };
  EngineFactories.MenuEngine = [](TBaseSceneNode* layer) { return std::make_unique<TMenuEngine>(layer); };
  // The answer to the out-of-date question resumes the title's Play.
  ProfileHooks.LaunchPlay = [] {
    if (ActiveMenuEngine != nullptr && ActiveMenuEngine->MainMenu() != nullptr) ActiveMenuEngine->MainMenu()->launchPlay();
  };
  // New games and the screen-set identity read the world definition that the engine
  // loads, and the engine's current profile.
  NewGameHooks.WorldScreenSetCount = [] { return WorldDefinition.numberOfScreenSets; };
  NewGameHooks.WorldScreenSetName = [](int32_t index) { return WorldDefinition.screenSet[index].name; };
  NewGameHooks.WorldScreenSetFileName = [](int32_t index) { return WorldDefinition.screenSet[index].filename; };
  NewGameHooks.CurrentProfile = []() -> TProfileLevelState* {
    if (GameEngine == nullptr || GameEngine->ProfileEngine() == nullptr) return nullptr;
    return GameEngine->ProfileEngine()->currProfile.get();
  };
  NewGameHooks.LeavePreviousLevelModes = [] {
    NonInteractive = false;
    VignetteOpen = false;
    ChosenHintStep = -1;
  };
  NewGameHooks.SetScreenStateScreenSetIndex = [](int32_t index) { CurrentScreenSetIndex = index; };
  // The music manager resumes sequences from the current profile and finds the current
  // screen set's sequence in the world definition.
  CurrentMusicProgress = []() -> TMusicProgressManager* {
    if (GameEngine == nullptr || GameEngine->ProfileEngine() == nullptr) return nullptr;
    TProfile* profile = GameEngine->ProfileEngine()->currProfile.get();
    return profile != nullptr ? profile->m_musicProgressManager.get() : nullptr;
  };
  CurrentScreenSetMusicSequence = [] {
    const int32_t id = GetCurrentScreenSetID();
    if (id < 0 || id >= WorldDefinition.numberOfScreenSets) return std::string();
    return WorldDefinition.screenSet[id].musicSequence;
  };
  // The current level's root nodes count as attached to the scene (mouse-over tests).
  IsLevelRootNode = [](const TBaseSceneNode* node) {
    TGameEngine* engine = PublishedGameEngine();
    TLevelSceneGraphManager* levels = engine != nullptr ? engine->LevelSceneGraphManager() : nullptr;
    TBaseLevelSceneGraph* level = levels != nullptr ? levels->GetCurrentLevel() : nullptr;
    return level != nullptr && level->IsBaseSceneNodeARoot(node);
  };
  InstallDialogAndGlintHooks();
  InstallToolbarHooks();
  // The hand-written levels put their constructors into the level factory's rows.
  InstallLevelFactories();
  // A screen set of the previous format sizes the current level display's item table.
  ScreenSetFileHooks.OnPreviousScreenSetRead = [](int32_t nbItems) {
    if (currentLevelDisplay == nullptr) return;
    currentLevelDisplay->nbItems = nbItems;
    currentLevelDisplay->item.resize(static_cast<size_t>(std::max(0, nbItems)));
  };
}

void InitializeEngineTables() {
  InitFactorialArray();
  RegisterAppearanceAnimDecoders();
  RegisterTransformAnimDecoders();
  RegisterPathAnimDecoders();
  RegisterAnimSequenceDecoders();
}

std::string NormalizeRendererWord(const std::string& word) {
  if (word == "SOFTWARE" || word == "OPENGL" || word == "DIRECT3D7" || word == "DIRECT3D") return word;
  return "DIRECT3D";
}

void ApplyCommandLine(const std::vector<std::string>& words) {
  const auto word = [&](size_t position) {
    return position <= words.size() ? UpperCaseAscii(words[position - 1]) : std::string();
  };
  const std::string first = word(1);
  if (first == "WINDOW") ConfiguredFullScreen = false;
  if (first == "FULLSCREEN") ConfiguredFullScreen = true;
  const std::string second = word(2);
  if (second == "SOFTWARE" || second == "OPENGL" || second == "DIRECT3D") ConfiguredRenderer = second;
  const std::string third = word(3);
  if (third == "320X240" || third == "640X480" || third == "800X600" || third == "1024X768")
    ResolutionFromText(third, ConfiguredScreenWidth, ConfiguredScreenHeight);
}

void FloorFaderVolume() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine == nullptr || engine->AnimationEngine() == nullptr) return;
  engine->AnimationEngine()->Run(EFadeSoundAnim, 16.0f);
  for (TBaseAnimation* animation : engine->AnimationEngine()->GetAnimations(EFadeSoundAnim)) {
    TFadeSoundAnim* fade = static_cast<TFadeSoundAnim*>(animation);
    if (fade->m_Sound != nullptr) fade->m_Sound->SetCurrentVolume(0.0f);
  }
}

void ProcessExceptions(bool quit) {
  if (quit) GameRunning = false;
}

int RunApplication(int argc, char** argv) {
  // The number format, the main thread, the random generator and the command line.
  std::setlocale(LC_NUMERIC, "C");
  RecordMainThread();
  Randomize();
  ProgramFolder = CurrentFolder();
  BaseFolder = ProgramFolder;
  CommandLineWords.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  // One running copy only, taken before the log opens: a second copy must not empty the running copy's log,
  // so it reports on standard error and opens no log of its own. A refused start is a
  // failure to whoever started it (a launcher, a script), so it ends with a failing status.
  // The lock is taken in the runtime folder and then in the storage folder (made here if
  // missing, as the start makes it): two copies on one player's files would each save its
  // own progress over the other's, whatever runtime folder each was given. A storage
  // folder that cannot be locked refuses the start too, with its reason: played unlocked,
  // it could be another copy's. (Neither refusal opens the log: it may be a running copy's.)
  std::string lockFailure;
  std::string makeFailure;
  const bool running = !AcquireSingleInstance(SingleInstanceName) ||
                       AcquireDataFolderInstance(PrepareStorageFolder(&makeFailure), &lockFailure) ==
                           TDataFolderLock::Held;
  // A folder that could not be made cannot be locked either: the cause comes first.
  if (!lockFailure.empty() && !makeFailure.empty()) lockFailure = makeFailure + ", so " + lockFailure;
  if (running || !lockFailure.empty()) {
    ReleaseSingleInstance();
    ShowMouse(true);
    if (running) {
      std::fprintf(stderr, "** ERROR **:Application already running, exiting ...\n");
    } else {
      std::fprintf(stderr, "** ERROR **:The game cannot make sure it is the only copy on its files: %s, exiting ...\n",
                   lockFailure.c_str());
    }
    return 1;
  }
  InitializeLogger(argc > 0 ? argv[0] : "scrivel");
  // The start lines of the log.
  LogStatus("Starting " + GameIdString + " build " + kBuild, "Initialization");
  LogStatus("Booting up from folder:" + ProgramFolder, "Initialization");
  LogStatus("Date:" + ShortDate(), "Initialization");
  LogStatus("Windows Revision:" + std::to_string(PlatformVersion()), "Initialization");
  // The screen saver's setting, restored at the end.
  ScreenSaverWasActive = IsScreenSaverActive();

  try {
    StartUp();
  } catch (const EGameDataMissing& refused) {
    // Nothing has been loaded, so nothing is saved or shut down: the message is all.
    LogError(refused.what(), "Initialization");
    std::fprintf(stderr, "** ERROR **:%s\n", refused.what());
    pck_End();
    UninitializeLogger();
    ReleaseSingleInstance();
    return 1;
  } catch (const std::exception& error) {
    LogError(ErrorLine(error), "Initialization");
    ShowMouse(true);
    ProcessExceptions(true);
    ReportRunFailure("The game could not start: " + ErrorLine(error));
  }
  try {
    MainLoop();
  } catch (const std::exception& error) {
    LogError(ErrorLine(error), "MainLoop");
    ShowMouse(true);
    ProcessExceptions(true);
    ReportRunFailure("The game stopped on an error: " + ErrorLine(error));
  }
  try {
    ShutDown();
  } catch (const std::exception& error) {
    LogError(ErrorLine(error), "Finalization");
    ShowMouse(true);
    if (!ExitSavesDone) ReportExitSaveFailure(std::string("The game could not save at exit: ") + error.what());
  }
  FreeStartupAssets();
  LogStatus(GameWindowTitle + " Ended.", "Finalization");
  UninitializeLogger();
  ReleaseSingleInstance();
  return ExitSaveFailed || RunFailed ? 1 : 0;
}
