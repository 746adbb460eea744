/*
 * Turns developer shortcuts into actions on the running game and draws the debug text over the
 * picture. ProcessDeveloperKeys reads the frame's input and mostly flips shared flags, which later
 * drawing code picks up: RenderDebugInfo reads MusicDebugDisplay and the display flag of the
 * engine's debug info. The overlay is built in two stages, first gathering figures from globals
 * and managers, then formatting them into positioned lines. Writing a snapshot differs from the
 * other shortcuts in that it holds up the game in PromptText's own event loop until the prompt
 * closes.
 */
#include "core/developer_keys.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>

#include <SDL.h>

#include "core/app_main.h"
#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/level_base.h"
#include "core/level_cache.h"
#include "core/level_manager.h"
#include "core/loading_thread.h"
#include "core/new_game.h"
#include "core/profile_engine.h"
#include "core/world.h"
#include "platform/debug_text.h"
#include "platform/input.h"
#include "platform/logger.h"
#include "platform/os/memory.h"
#include "platform/os/string_list.h"
#include "platform/os/user_folders.h"
#include "platform/os/utf16_reader.h"
#include "platform/os/window.h"
#include "platform/render/cursor_gamma.h"
#include "platform/render/frame_draw.h"
#include "platform/render/renderer.h"
#include "platform/render/vram_usage.h"
#include "platform/sound.h"
#include "platform/text/fonts.h"
#include "platform/utilities.h"
#include "scene/mouse_handler.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/particles/particle_engine.h"
#include "services/inventory_manager.h"
#include "services/music_manager.h"
#include "services/check_list.h"
#include "services/tasks.h"
#include "services/ui_bar.h"

bool MusicDebugDisplay = false;
// The last state SetHitVolumes applied; Ctrl+C passes its opposite, so the flag and the nodes
// change together.
bool HitVolumesDisplay = false;
// Holds the latest prompt answer. It is cleared after a successful snapshot and keeps its text
// when parsing or writing fails.
std::string SnapshotAnswer;
TSnapshotHooks SnapshotHooks;

namespace {

const char* const kSource = "DeveloperKeys";
// Limits typed characters only; a default text handed to PromptText is not shortened to it.
constexpr size_t kMaxPromptLength = 64;

// The returned pointer is borrowed from the profile engine, which keeps ownership. Callers have to
// expect null.
TProfile* CurrentProfile(TGameEngine* engine) {
  if (engine == nullptr || engine->ProfileEngine() == nullptr) return nullptr;
  return engine->ProfileEngine()->currProfile.get();
}

TTask* FirstActiveTask(TProfile* profile) {
  if (profile == nullptr || profile->m_TaskList == nullptr) return nullptr;
  return profile->m_TaskList->GetFirstActiveTask();
}

// A letter key acts in the frame it is released while Ctrl is held.
bool CtrlLetter(int32_t key) { return FrameCtrlHeld && IsKeyReleased(key); }

void SetHitVolumes(TGameEngine* engine, bool on) {
  HitVolumesDisplay = on;
  // Sets the given state instead of flipping each node, so layers that disagreed before end up
  // alike. The current level is told separately, after the three shared layers.
  for (TBaseSceneNode* node : {SceneRoot, FlyingItemsLayer, OverlayRoot}) {
    if (node != nullptr) node->m_IsRenderingBoundingVolumes = on;
  }
  TLevelSceneGraphManager* levels = engine != nullptr ? engine->LevelSceneGraphManager() : nullptr;
  if (TBaseLevelSceneGraph* level = levels != nullptr ? levels->GetCurrentLevel() : nullptr)
    level->SetRenderBoundingVolumes(on);
}

// A screenshot that cannot be written is a developer's problem, not the frame's: it is
// logged instead of ending the frame.
void ScreenShot(const std::string& fileName) {
  try {
    TakeScreenShot(fileName);
  } catch (const std::exception& error) {
    LogError(std::string("Screenshot not written: ") + error.what(), kSource);
  }
}

void TaskScreenShot(TProfile* profile) {
  TTask* task = FirstActiveTask(profile);
  if (task == nullptr) return;
  const TTaskStep* step = task->GetFirstUnfinishedTask();
  // A task without an unfinished step still gets a picture; its file name then ends in the hyphen
  // before the extension.
  ScreenShot(SmartGuideScreenShotName(task->m_TaskLabel, step != nullptr ? step->m_StepLabel : std::string()));
}

void GiveDebugItem(TProfile* profile) {
  // Done before the profile checks, so the lens changes even when no item can be given.
  if (CurrentLens == "LENS_ORDINARY") CurrentLens = "LENS_NORMAL";
  if (profile == nullptr || profile->m_InventoryManager == nullptr) return;
  // Pressing the key again while the inventory has the item adds no second one.
  if (profile->m_InventoryManager->GetItem("debug") != nullptr) return;
  auto item = std::make_unique<TInventoryItem>("debug");
  profile->m_InventoryManager->AddItem(item);
}

// A whole decimal integer with an optional sign, nothing else; false otherwise.
bool ParseSnapshotNumber(const std::string& text, int32_t& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars accepts a minus sign but no plus, so a leading plus is skipped by hand.
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  // The end test rejects trailing text: "12" and "+12" both give 12, while "12a" stops at the
  // letter and fails. A number too large for 32 bits fails through the error code, and a failed
  // parse leaves the value as it was.
  return error == std::errc() && end == last && first != last;
}

void DrawPrompt(const std::string& caption, const std::string& prompt, const std::string& text) {
  // The prompt draws complete frames of its own, since the main loop does not run while it is
  // open. Clearing to black removes the previous text, and the underscore added below marks the
  // typing position.
  BeginRendering();
  ClearScreen(0.0f, 0.0f, 0.0f, 1.0f);
  SetFontColor(255, 255, 255, StartupFont);
  DisplayText(AnsiToWide(caption), false, StartupFont, 0.1f, 0.35f, 1.0f, 1.0f);
  DisplayText(AnsiToWide(prompt), false, StartupFont, 0.1f, 0.42f, 1.0f, 1.0f);
  DisplayText(AnsiToWide(text + "_"), false, StartupFont, 0.1f, 0.49f, 1.0f, 1.0f);
  EndRendering();
}

std::string DeviceName() {
  switch (RendererType) {
    case tSoftware: return "Software";
    case tOpenGL: return "OpenGL";
    case tDirect3D7: return "DirectX 7";
    case tDirect3D9: return "DirectX 9";
    default: return "";
  }
}

// Divides as floating point to keep fractions: 1572864 bytes give "1.5".
std::string MiB(int32_t bytes) { return FormatDecimals(bytes / 1048576.0, 2); }

std::string TrueFalse(bool value) { return value ? "true" : "false"; }

}  // namespace

bool DeveloperKeysActive() { return DebugMode && !NonInteractive && !MovingLocation && !ScreenSetChangePending; }

void ProcessDeveloperKeys() {
  // The checks below are independent, not a chain, so several shortcuts released in the same frame
  // all act.
  if (!DeveloperKeysActive()) return;
  TGameEngine* engine = PublishedGameEngine();
  TProfile* profile = CurrentProfile(engine);
  // Flips the option alone; HardwareCursorInUse also needs SystemCursorsUsable, so the drawn
  // cursor may stay the same.
  if (CtrlLetter(SDLK_a)) HardwareCursorOption = !HardwareCursorOption;
  // These inputs work without Ctrl, unlike the letter shortcuts.
  if (GetSystemKeyState(SDLK_F10) || GetSystemKeyState(SDLK_0) || FrameMiddleClick) DebugText.clear();
  if (IsKeyReleased(SDLK_BACKQUOTE) && engine != nullptr && engine->DebugInfo() != nullptr)
    engine->DebugInfo()->display = !engine->DebugInfo()->display;
  if (CtrlLetter(SDLK_m)) MusicDebugDisplay = !MusicDebugDisplay;
  if (CtrlLetter(SDLK_c)) SetHitVolumes(engine, !HitVolumesDisplay);
  if (CtrlLetter(SDLK_p)) ScreenShot("");
  if (CtrlLetter(SDLK_t)) TaskScreenShot(profile);
  if (CtrlLetter(SDLK_i) && profile != nullptr && profile->m_TaskList != nullptr) {
    profile->m_TaskList->CompleteFirstActiveTask();
    // The checklist is refreshed after the task is completed, so that it is rebuilt from the new
    // state. There may be no bar on the current screen.
    if (ActiveUIBar != nullptr) ActiveUIBar->Checklist()->UpdateList();
  }
  if (CtrlLetter(SDLK_o) && profile != nullptr && profile->m_TaskList != nullptr)
    profile->m_TaskList->CompleteFirstActiveTaskStep();
  if (CtrlLetter(SDLK_d)) GiveDebugItem(profile);
  if (CtrlLetter(SDLK_r)) RedRingDisplay = !RedRingDisplay;
  if (CtrlLetter(SDLK_s) && engine != nullptr && profile != nullptr) WriteSnapshot(*engine);
}

// Runs until Enter, Escape or a quit event. An empty result means cancelled, quit or confirmed
// with nothing typed; callers can't tell these apart.
std::string PromptText(const std::string& caption, const std::string& prompt, const std::string& defaultText) {
  std::string text = defaultText;
  // SDL 1.2 fills in the typed character of a key event only with this turned on; without it no
  // text could be entered.
  SDL_EnableUNICODE(1);
  bool confirmed = false;
  bool done = false;
  while (!done) {
    SDL_Event event;
    // Takes all waiting events before the next drawing, but stops at the one that closes the
    // prompt, leaving later ones in the queue for the game.
    while (!done && SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT) {
        // Quitting has to reach the main loop as well, so the flag is cleared here in addition to
        // closing the prompt.
        GameRunning = false;
        done = true;
      } else if (event.type == SDL_KEYDOWN) {
        const SDLKey key = event.key.keysym.sym;
        const uint16_t typed = event.key.keysym.unicode;
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
          confirmed = done = true;
        } else if (key == SDLK_ESCAPE) {
          done = true;
        } else if (key == SDLK_BACKSPACE) {
          if (!text.empty()) text.pop_back();
        } else if (typed >= 32 && typed < 127 && text.size() < kMaxPromptLength) {
          text += static_cast<char>(typed);
        }
      }
    }
    if (done) break;
    DrawPrompt(caption, prompt, text);
    // Gives the processor a rest between passes; keys are therefore looked at about every 10 ms
    // plus the drawing time.
    SDL_Delay(10);
  }
  // The key that closed the prompt may still be down: it must not count as pressed in
  // the game's next frame (Escape would open the pause menu).
  FrameKeyHeldLastFrame[SDLK_ESCAPE] = GetSystemKeyState(SDLK_ESCAPE);
  // Escape discards the edited text as well as the default.
  return confirmed ? text : std::string();
}

void WriteSnapshot(TGameEngine& engine) {
  TProfileEngine* profiles = engine.ProfileEngine();
  TProfile* profile = profiles != nullptr ? profiles->currProfile.get() : nullptr;
  if (profile == nullptr) return;
  // Both hooks are needed, one for the suggested number and one for the writing, so this is
  // checked before the prompt interrupts the game.
  if (!SnapshotHooks.ProgressionID || !SnapshotHooks.SaveSnapshot) {
    LogWarning("Snapshots cannot be written: the profile has no snapshot files", kSource);
    return;
  }
  SnapshotAnswer = PromptText("Snapshot ID", "Please enter the snapshot ID",
                              std::to_string(SnapshotHooks.ProgressionID(*profile)));
  // Comes before the test for an empty answer, so the mouse is shown after a cancelled prompt too.
  ShowMouse(true);
  if (SnapshotAnswer.empty()) return;
  // Parsed before the counters are touched, so a mistyped answer loses nothing.
  int32_t id = 0;
  if (!ParseSnapshotNumber(SnapshotAnswer, id)) {
    LogWarning("Snapshot ID is not a number: " + SnapshotAnswer, kSource);
    return;
  }
  try {
    // The order matters: the profile is saved while it still holds its real counts, and then the
    // counters are zeroed so that the snapshot starts from 0. If this save throws, the counters
    // are untouched.
    profiles->SaveCurrentProfile();
    profile->m_NumSkipsUsed = 0;
    profile->m_NumCutscenesSkipped = 0;
    profile->m_NumHintsUsed = 0;
    SnapshotHooks.SaveSnapshot(*profile, id);
    SnapshotAnswer.clear();
    ShowMessageBox("Snapshot generated", GameWindowTitle);
  } catch (const std::exception& error) {
    LogError(std::string("Snapshot not written: ") + error.what(), kSource);
  }
}

std::string SmartGuideScreenShotName(const std::string& taskLabel, const std::string& stepLabel) {
  // Replacing characters before the path is built keeps separators in a label from adding folders:
  // "Find Key" and "Step 1" give "Find_Key-Step_1.bmp". The test works on bytes, so a two-byte
  // UTF-8 letter becomes two underscores.
  std::string name = taskLabel + "-" + stepLabel;
  for (char& c : name) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.';
    if (!kept) c = '_';
  }
  return (std::filesystem::path(SystemTempFolder()) / "SmartGuide" / (name + ".bmp")).string();
}

std::string FormatDecimals(double value, int32_t decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(decimals), value);
  std::string text = buffer;
  // Zeros are trimmed only after a decimal point; otherwise 100 with no decimals would shrink to
  // "1". With two decimals, 1.5 goes from "1.50" to "1.5", and 2 from "2.00" to "2".
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  // A small negative value can round to zero and keep its sign: -0.001 with two decimals becomes
  // "-0.00", then "-0".
  if (text == "-0") text = "0";
  return text;
}

// Collects the values in one place so that DebugOverlayLines needs nothing but its argument.
// Figures of a missing manager, profile or task keep their defaults. Besides reading, it updates
// the channel peak.
TDebugOverlayFigures GatherDebugOverlayFigures(TGameEngine& engine) {
  TDebugOverlayFigures f;
  f.fps = GetFPS();
  f.vramBytes = getVRAMUsage();
  if (const TDebugInfo* info = engine.DebugInfo()) {
    f.uiVRAM = info->UIVRAM;
    f.lensVRAM = info->lensVRAM;
    f.particleVRAM = info->particleVRAM;
  }
  f.device = DeviceName();
  if (const TParticleEngine* particles = engine.ParticleEngine()) {
    f.emitters = particles->m_TotalEmitterCount;
    f.particles = particles->GetNumActiveParticles();
  }
  f.mouseX = FrameMouseX;
  f.mouseY = FrameMouseY;
  if (const TMouseHandler* mouse = engine.MouseHandler()) f.mouseScroll = mouse->m_NewMouseState.Scroll;
  f.stretchX = PictureWidth;
  f.stretchY = PictureHeight;
  f.outputWidth = ScreenWidth;
  f.loadingStatus = GetLoadingProgressText();
  f.cachedLevels = LevelCacheCount();
  ReadWorkingSetBytes(f.memoryBytes);
  f.leftHeld = FrameLeftHeld;
  f.previousLeftHeld = FramePreviousLeftHeld;
  f.leftClick = FrameLeftClick;
  TProfile* profile = CurrentProfile(&engine);
  f.itemHeld = profile != nullptr && profile->m_InventoryManager != nullptr &&
               profile->m_InventoryManager->GetItemOnCursor() != nullptr;
  f.screenWidth = ConfiguredScreenWidth;
  f.screenHeight = ConfiguredScreenHeight;
  f.desktopWidth = DesktopWidth;
  f.desktopHeight = DesktopHeight;
  f.userDebugValue = UserDebugValue;
  f.screenSetName = GetCurrentScreenSetName();
  f.screenSetFileName = GetCurrentScreenSetFileName();
  if (TTask* task = FirstActiveTask(profile)) {
    f.hasTask = true;
    f.taskLabel = task->m_TaskLabel;
    if (const TTaskStep* step = task->GetFirstUnfinishedTask()) {
      f.hasStep = true;
      f.stepLabel = step->m_StepLabel;
    }
  }
  f.elapsedMs = FrameElapsedTime;
  f.channelsInUse = ChannelsPlaying();
  // The peak is raised before it is copied, so the maximum shown is never below the current count.
  if (f.channelsInUse > MaxChannelsInUse) MaxChannelsInUse = f.channelsInUse;
  f.maxChannels = MaxChannelsInUse;
  return f;
}

// Each entry carries its own height on a 600-unit screen, so the order in the list does not decide
// where a line appears. RenderDebugInfo looks for the value 215 to place the script text; moving
// that line means changing both places.
std::vector<TDebugOverlayLine> DebugOverlayLines(const TDebugOverlayFigures& f) {
  // The width of one side bar in output pixels: a picture filling 0.75 of a 1920-pixel output
  // leaves 480, so 240 on each side. A full-width picture gives 0.
  const auto bar = static_cast<int64_t>(std::nearbyint((1.0 - f.stretchX) / 2.0 * f.outputWidth));
  std::vector<TDebugOverlayLine> lines = {
      {65, "Frame Rate: " + std::to_string(f.fps) + " FPS"},
      {5, "VRAM USED: " + std::to_string(f.vramBytes / 1048576) + " MB"},
      {20, "UI VRAM: " + MiB(f.uiVRAM) + " MB"},
      {35, "Lens VRAM: " + MiB(f.lensVRAM) + " MB"},
      {50, "Particle VRAM: " + MiB(f.particleVRAM) + " MB"},
      {80, "Device: " + f.device},
      {95, "Num Emitters: " + std::to_string(f.emitters)},
      {110, "Num Particles: " + std::to_string(f.particles)},
      {125, "Mouse X Position: " + std::to_string(static_cast<int64_t>(f.mouseX * 1024.0f))},
      {140, "Mouse Y Position: " + std::to_string(static_cast<int64_t>(f.mouseY * 768.0f))},
      {155, "Mouse Scroll: " + std::to_string(f.mouseScroll)},
      {170, "Bar Width: " + std::to_string(bar)},
      {200, "BG Thread: " + f.loadingStatus},
      {215, "Level cache: " + std::to_string(f.cachedLevels) + " levels, " + std::to_string(f.memoryBytes / 1048576) +
                " Mb used"},
      {230, "leftButton: " + TrueFalse(f.leftHeld)},
      {245, "prevleftButton: " + TrueFalse(f.previousLeftHeld)},
      {260, "leftClick: " + TrueFalse(f.leftClick)},
      {275, "toolDrag: " + TrueFalse(f.itemHeld)},
      {290, "Current Band SX: " + FormatDecimals(f.stretchX, 4)},
      {305, "Current Band DY: " + FormatDecimals(f.stretchY, 4)},
      {335, "Screen Dimensions: " + std::to_string(f.screenWidth) + "x" + std::to_string(f.screenHeight)},
      {350, "Window Dimensions: " + std::to_string(f.desktopWidth) + "x" + std::to_string(f.desktopHeight)},
      {365, "UserDebugValue: " + f.userDebugValue},
      {380, "File: " + f.screenSetName},
      {395, "FileName: " + f.screenSetFileName},
  };
  // The heights 410 and 425 stay reserved: without a task or step the lines are left out and those
  // below do not move up.
  if (f.hasTask) {
    lines.push_back({410, "Current Task: " + f.taskLabel});
    if (f.hasStep) lines.push_back({425, "Current Task Step: " + f.stepLabel});
  }
  lines.push_back({440, "Elapsed Time: " + FormatDecimals(f.elapsedMs, 4)});
  lines.push_back({455, "ChannelsInUse: " + std::to_string(f.channelsInUse)});
  lines.push_back({475, "MaxChannels: " + std::to_string(f.maxChannels)});
  return lines;
}

void RenderDebugInfo(TGameEngine& engine) {
  // Figures are gathered only while the overlay is shown, so a hidden overlay costs no queries and
  // does not raise the channel peak here.
  if (engine.DebugInfo() != nullptr && engine.DebugInfo()->display) {
    for (const TDebugOverlayLine& line : DebugOverlayLines(GatherDebugOverlayFigures(engine))) {
      // Heights are divided by 600 to give screen fractions; a line at 300 would start halfway
      // down.
      DisplayText(AnsiToWide(line.text), false, StartupFont, 5.0f / 800.0f, line.y / 600.0f, 1.0f, 1.0f);
      // The script debug text sits between the level cache line and the button lines.
      if (line.y == 215)
        DisplayPaddedText(AnsiToWide(DebugText), false, StartupFont, 0.375f, 5.0f / 600.0f, 1.0f, 0.5f, 1.0f);
    }
  }
  // Has its own switch, so the music list can appear with or without the overlay. Both start near
  // the left edge and can overlap.
  if (MusicDebugDisplay && engine.MusicManager() != nullptr) {
    TStringList lines;
    engine.MusicManager()->DumpDebug(&lines);
    // Spacing follows the font: a line skip of 24 gives 24/768 = 0.03125, which puts the third
    // entry at 0.0625.
    const float lineHeight = static_cast<float>(StartupFont.m_LineSkip) / 768.0f;
    for (int32_t i = 0; i < lines.Count(); ++i)
      DisplayText(AnsiToWide(lines[i]), false, StartupFont, 5.0f / 1024.0f, static_cast<float>(i) * lineHeight, 1.0f,
                  1.0f);
  }
}
