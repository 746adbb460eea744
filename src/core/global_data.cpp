#include "core/global_data.h"

#include <cstring>

#include "core/app_main.h"
#include "core/game_engine.h"
#include "core/level_cache.h"
#include "core/level_file.h"
#include "core/loading_frames.h"
#include "core/screen_codes.h"
#include "core/screen_state.h"
#include "core/transitions.h"
#include "core/loading_thread.h"
#include "core/screen_set.h"
#include "core/world.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/render/cursor_gamma.h"
#include "platform/render/draw_line.h"
#include "platform/render/sprite_store.h"
#include "platform/text/font_bank.h"
#include "platform/utilities.h"
#include "scene/particles/particle_engine.h"

// clang-format off
const TCursorKind CursorKinds[CursorKindCount] = {
    {"",             "Pointer.png",         26, 35,  0,  0, 0,     0},
    {"talk",         "talk\\3.png",         64, 64, 32, 32, 4,   400},
    {"left",         "left\\0.png",         65, 27, 32, 13, 1,    60},
    {"right",        "right\\0.png",        65, 27, 32, 13, 1,    60},
    {"up",           "up\\0.png",           27, 65, 13, 32, 1,    60},
    {"down",         "down\\0.png",         27, 65, 13, 32, 1,    60},
    {"vignette",     "vignette\\0.png",     45, 45, 22, 22, 1, 10000},
    {"upright",      "upright\\0.png",      51, 46, 25, 23, 1,    60},
    {"downright",    "downright\\0.png",    51, 46, 25, 23, 1,    60},
    {"downleft",     "downleft\\0.png",     51, 46, 25, 23, 1,    60},
    {"upleft",       "upleft\\0.png",       51, 46, 25, 23, 1,    60},
    {"in",           "in\\0.png",           59, 29, 29, 14, 1,    60},
    {"out",          "out\\0.png",          86, 25, 43, 12, 1,    60},
    {"puzzle",       "puzzle\\0.png",       32, 38, 16, 19, 1,    60},
    {"hand",         "hand\\0.png",         38, 41,  4,  7, 1, 10000},
    {"exitpainting", "exitpainting\\0.png", 106, 44, 53, 22, 1, 10000},
    {"pointer",      "Pointer.png",         26, 35,  0,  0, 1, 10000},
    {"rotate",       "rotate\\0.png",       65, 65, 32, 32, 1, 10000},
};
// clang-format on

TCursorSet CursorSets[CursorKindCount];
TSprite BlackSprite;
TSprite WhiteSprite;
TSprite SceneRenderTarget;
TFont* PanelFont = nullptr;
bool CursorDrawingEnabled = false;

namespace {

const char* const kCursorFolder = "data\\Art\\cursors\\";

// Every image loaded here counts towards the engine's figure of interface video memory.
void CountUIVRAM(const TSprite& sprite) {
  if (GameEngine == nullptr || GameEngine->DebugInfo() == nullptr) return;
  GameEngine->DebugInfo()->UIVRAM += sprite.Width * sprite.Height * 4;
}

void LoadGlobalImage(const std::string& fileName, TSprite& sprite) {
  CreateSprite(sprite);
  LoadSprite(fileName, "", sprite);
  CountUIVRAM(sprite);
}

void LoadCursorSet(int32_t kind) {
  TCursorSet& set = CursorSets[kind];
  const TCursorKind& shape = CursorKinds[kind];
  set.nbFrames = shape.frames;
  set.frameDelay = shape.frameDelay;
  for (int32_t i = 0; i < shape.frames && i < MaxCursorFrames; ++i) {
    std::string file = CursorImageName(kind);
    if (shape.frames > 1) file = kCursorFolder + std::string(shape.name) + "\\" + std::to_string(i) + ".png";
    TSprite& frame = set.frame[i];
    if (frame.ColorData != nullptr || frame.AlphaData != nullptr) DisposeSprite(frame);
    LoadGlobalImage(file, frame);
  }
}

void CreateSceneRenderTarget() {
  ReserveSprite(1024, 768, SceneRenderTarget);
  SceneRenderTarget.isTarget = true;
  SceneRenderTarget.NoAlphaMode = true;
  if (SceneRenderTarget.AlphaData != nullptr) std::memset(SceneRenderTarget.AlphaData, 255, 1024 * 768);
  RefreshSpriteData(SceneRenderTarget);
  LogStatus("Create Work Sprite", "Create Work Sprite");
}

// The order in which the software sets load, after set 0 (which has no frames).
constexpr int32_t kSoftwareSetOrder[] = {1, 4, 7, 3, 8, 5, 9, 2, 10, 11, 12, 13, 16, 6, 14, 15, 17};

}  // namespace

std::string CursorImageName(int32_t kind) {
  if (kind == CursorKindExitPainting) return GetLocalizationFolder() + "Art\\cursors\\" + CursorKinds[kind].file;
  return kCursorFolder + std::string(CursorKinds[kind].file);
}

void LoadExitPaintingCursor() {
  const TCursorKind& shape = CursorKinds[CursorKindExitPainting];
  LoadCursorSet(CursorKindExitPainting);
  LoadMouseCursor(CursorImageName(CursorKindExitPainting), CursorKindExitPainting, 0, shape.width, shape.height,
                  shape.hotspotX, shape.hotspotY);
}

void InitGlobalData() {
  CursorDrawingEnabled = true;
  LogStatus("Loading Global Data", "InitGlobalData");
  PanelFont = getFont("panelFont");
  LoadGlobalImage("data\\Art\\black.jpg", BlackSprite);
  LoadGlobalImage("data\\Art\\white.jpg", WhiteSprite);
  LoadGlobalImage("data\\Art\\line.png", LineSprite);

  // System cursors: the first one that cannot be built ends the attempt.
  int32_t built = 0;
  for (int32_t kind = 0; kind < CursorKindCount; ++kind) {
    const TCursorKind& shape = CursorKinds[kind];
    if (!LoadMouseCursor(CursorImageName(kind), kind, 0, shape.width, shape.height, shape.hotspotX, shape.hotspotY))
      break;
    ++built;
  }
  SystemCursorsUsable = built == CursorKindCount;

  LoadingPercentage = 82;
  // The work sprites of the start-up job: the loading screen is on show, so there is no
  // level display to reload (and the screen code is the main thread's to read).
  CreateSceneRenderTarget();

  CursorSets[0].nbFrames = 0;
  for (int32_t kind : kSoftwareSetOrder) {
    LoadCursorSet(kind);
    if (kind == 2) LoadingPercentage = 83;
  }

  LoadingPercentage = 85;
  LoadingPercentage = 86;
  CurrentLensID = 1;
  ShowScreenPending = false;
  HeldItemChanged = false;
  InPhotoEvent = false;
  NonInteractive = false;
  MenuOpen = false;
  VignetteOpen = false;
  ClickConsumed = true;
  // The transitions, the cut-scene flag and the loaded screen-set file belong to the main
  // thread, whose loading frame reads them while this job runs: it sets their start values
  // itself once the job has ended (InitMainThreadStartValues).
  LoadingPercentage = 88;
  NumMenusOpen = 0;
  ShowLoadingScreen = true;

  // The factorial table was filled at start-up, before any thread ran: filling it again
  // here, on the loading thread, would write a table the main thread may be reading.
  LoadingPercentage = 89;
  LoadingPercentage = 92;
  CurrentScreenSet.nbItems = 0;
  LogStatus("Global Data Loaded.", "InitGlobalData");
  LoadingPercentage = 93;
}

void InitMainThreadStartValues() {
  FrameElapsedTime = 0.0f;
  TransitionFadeTime = 2000.0f;
  ClosingAlpha = 0.0f;
  OpeningAlpha = 0.0f;
  TransitionHoldTime = 0.0f;
  TransitionHolding = false;
  loadedScreenSetFile.clear();
  CutsceneRunning = false;
}

void InitGameData() {
  LogStatus("Loading Game Data", "InitGameData");
  LoadingPercentage = 94;
  LoadingPercentage = 95;
  LoadingPercentage = 96;
  LogStatus("Game Data Loaded", "InitGameData");
  CurrentLensID = 1;
  CurrentScreenSet.lastGameMusicPlayed.clear();
  ShakeOffsetX = 0.0f;
  ShakeOffsetY = 0.0f;
  ShakeActive = false;
  LoadingPercentage = 97;
  LoadingPercentage = 98;
  LoadingPercentage = 99;
}

void CreateWorkSprites() {
  CreateSceneRenderTarget();
  // On the scene screen the level display's pictures were released with the old mode:
  // they go back to video memory.
  if (CurrentScreen == kSceneScreen) LoadLevelData();
}

void DisposeWorkSprites() {
  DisposeSprite(SceneRenderTarget);
  if (CurrentScreen == kSceneScreen) ClearLevelData();
}

void KillGameData() {
  LogStatus("Killing game data", "KillGameData");
  // The current level display's images; the cache itself is cleared later in shut-down.
  if (currentLevelDisplay != nullptr)
    for (TSprite& sprite : currentLevelDisplay->visual) DisposeSprite(sprite);
}

void ClearParticles() { NumActiveParticles = 0; }
