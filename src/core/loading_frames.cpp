/*
 * Steps and draws the frames shown while a loading job or cut-scene runs, and the pause picture.
 * ManageGameLoadingFrame is the update: while either runs it advances the animations, the text
 * fade and the splash pictures, and once both have ended it joins the thread and launches the
 * job's screen. The render functions draw from the state that update left. The splash index is
 * shared with the loading thread, which can sleep in WaitForSplashSequence until StepSplash has
 * moved it past the last picture.
 */
#include "core/loading_frames.h"

#include <condition_variable>
#include <mutex>

#include <SDL.h>

#include "core/app_main.h"
#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/global_data.h"
#include "core/loading_thread.h"
#include "core/profile_engine.h"
#include "core/screen_codes.h"
#include "core/screen_state.h"
#include "core/world_events.h"
#include "core/transitions.h"
#include "platform/logger.h"
#include "platform/os/utf16_reader.h"
#include "platform/render/frame_draw.h"
#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_store.h"
#include "platform/render/vram_usage.h"
#include "platform/text/fonts.h"
#include "platform/utilities.h"
#include "scene/animation/animation_engine.h"
#include "services/cutscene_player.h"

std::atomic<int32_t> SplashIndex{0};
float SplashTime = 0.0f;
float SplashAlpha = 0.0f;
std::atomic<bool> SplashFinished{false};
float ProgressTextAlpha = 0.0f;
std::atomic<bool> ShowLoadingScreen{false};

namespace {

std::mutex SplashMutex;
std::condition_variable SplashMoved;

void NextSplash() {
  {
    // The index is atomic, but the lock is still needed: without it the waiter could test the old
    // index, miss the notification before it sleeps, and never wake.
    std::lock_guard<std::mutex> lock(SplashMutex);
    SplashIndex = SplashIndex + 1;
  }
  SplashTime = 0.0f;
  SplashAlpha = 0.0f;
  SplashMoved.notify_all();
}

std::u16string Percent(int32_t value) {
  // Digits, space and percent sign are ASCII, so each char becomes one UTF-16 unit.
  const std::string text = std::to_string(value) + " %";
  return std::u16string(text.begin(), text.end());
}

}  // namespace

void StepSplash(bool clicked, float frameMs) {
  // Keeps the index from passing the picture count, whatever clicks follow.
  if (SplashIndex >= SplashImageCount) return;
  if (clicked) {
    NextSplash();
    return;
  }
  SplashTime += frameMs;
  // The alpha is 0.5 at 250 ms, 1 from 500 ms, and 0.5 again at 2,250 ms. At 2,500 ms the next
  // picture starts from 0, and time left over is dropped.
  if (SplashTime < 500.0f) {
    SplashAlpha = SplashTime / 500.0f;
  } else if (SplashTime < 2000.0f) {
    SplashAlpha = 1.0f;
  } else if (SplashTime < 2500.0f) {
    SplashAlpha = (2500.0f - SplashTime) / 500.0f;
  } else {
    NextSplash();
  }
}

void WaitForSplashSequence() {
  std::unique_lock<std::mutex> lock(SplashMutex);
  // The condition is tested before sleeping, so a finished sequence returns at once, and again on
  // each wake-up.
  SplashMoved.wait(lock, [] { return SplashIndex >= SplashImageCount; });
}

void ManageGameLoadingFrame() {
  // A cut-scene that outlasts the loading job holds back the change of screen until it ends.
  if (!isLoadingThreadRunning() && !CutsceneRunning) {
    JoinLoadingThread();
    StopThreadSafeGfx();
    if (StartupJobFailed) {
      // No engine to initialise a game with: the game ends.
      LogError("The start-up job failed; the game cannot start", "ManageGameLoadingFrame");
      // Cleared so that the failure is handled once.
      StartupJobFailed = false;
      ProcessExceptions(true);
      return;
    }
    // The start-up job has ended (the join above hands its writes over): the state that
    // the main thread owns gets its start values here, before the game is initialised.
    if (CurrentLoadingJob() == kStartupJob) InitMainThreadStartValues();
    if (NewGameSavePending) {
      NewGameSavePending = false;
      if (TGameEngine* engine = PublishedGameEngine()) engine->ProfileEngine()->SaveCurrentProfile();
    }
    launchScreen(CurrentLoadingJob());
    return;
  }
  // Gives processor time to the loading thread. A cut-scene skips the pause so that its playback
  // is not slowed.
  if (!CutsceneRunning) SDL_Delay(20);
  if (TGameEngine* engine = PublishedGameEngine()) {
    if (engine->AnimationEngine() != nullptr) engine->AnimationEngine()->Update(static_cast<float>(getFrameDuration()));
  }
  if (CutsceneRunning) UpdateCutsceneFrame();
  // Tested again after the cut-scene update: should that end the cut-scene, the text starts fading
  // in on this same frame.
  if (!CutsceneRunning) {
    ProgressTextAlpha += TimedValue(5.0f);
    if (ProgressTextAlpha > 1.0f) ProgressTextAlpha = 1.0f;
  }
  StepSplash(FrameLeftClick, static_cast<float>(getFrameDuration()));
}

void RenderGameLoadingFrame() {
  // With depth off, later draws cover earlier ones, so the order below is the layering.
  SetZBuffer(false);
  SetZBufferTest(false);
  SetZBufferWrite(false);
  ClearScreen(0.0f, 0.0f, 0.0f, 1.0f);
  if (CutsceneRunning) CutsceneRenderFrame(CutsceneFrameIndex, CutsceneFrameProgress, true);
  SetFontColor(255, 255, 255, StartupFont);
  DisplayCenteredText(Percent(LoadingPercentage), false, StartupFont, 0.5f, 0.5f, ProgressTextAlpha, 1.0f);
  // Read once, so the range test and the array access use the same value.
  const int32_t index = SplashIndex;
  if (!SplashFinished && index < SplashImageCount) {
    // Wipes the percentage and any cut-scene picture, leaving the splash alone on black.
    ClearScreen(0.0f, 0.0f, 0.0f, 1.0f);
    TSprite& splash = SplashImages[index];
    // Positions are fractions of a 1024 by 768 layout: a picture 512 wide starts at 0.25 and spans
    // 0.5.
    RenderSprite((1024.0f - splash.Width) / 2.0f / 1024.0f, 0.0f, splash.Width / 1024.0f, splash.Height / 768.0f,
                 SplashAlpha, true, &splash);
  } else if (!CutsceneRunning && ShowLoadingScreen && ScreenWidth > 0 && ScreenHeight > 0) {
    // Dividing by the real screen size keeps the symbol at its pixel size: 64 pixels on a
    // 1280-wide screen is 0.05. The test above prevents division by zero.
    RenderRotatedSprite(0.5f, 0.5651041865348816f, GameClock / 200.0f,
                        static_cast<float>(LoadingCursor.Width) / ScreenWidth,
                        static_cast<float>(LoadingCursor.Height) / ScreenHeight, 1.0f, 255, 255, 255, true,
                        &LoadingCursor);
  }
  // Drawn last, so a transition covers everything else.
  ManageAndRenderTransitions();
}

void RenderCutsceneFrame() {
  SetZBuffer(false);
  SetZBufferTest(false);
  SetZBufferWrite(false);
  ClearScreen(0.0f, 0.0f, 0.0f, 1.0f);
  CutsceneRenderFrame(CutsceneFrameIndex, CutsceneFrameProgress, true);
  SetFontColor(255, 255, 255, StartupFont);
  TGameEngine* engine = PublishedGameEngine();
  // Without a published engine or its debug data, only the cut-scene is drawn.
  if (engine != nullptr && engine->DebugInfo() != nullptr && engine->DebugInfo()->display) {
    const std::string rate = "Frame Rate: " + std::to_string(GetFPS()) + " FPS";
    const std::string vram = "VRAM USED:" + std::to_string(getVRAMUsage() / 1048576) + " MB";
    DisplayText(AnsiToWide(rate), false, StartupFont, 0.00625f, 0.05f, 1.0f, 1.0f);
    DisplayText(AnsiToWide(vram), false, StartupFont, 0.00625f, 5.0f / 600.0f, 1.0f, 1.0f);
  }
}

void RenderPauseScreen() {
  // Opens and closes its own frame, unlike the two renders above, so it must not be called inside
  // one.
  BeginRendering();
  ClearScreen(0.0f, 0.0f, 0.0f, 1.0f);
  RenderSprite(331.0f / 1024.0f, 225.0f / 768.0f, PauseBackground.Width / 1024.0f, PauseBackground.Height / 768.0f,
               1.0f, true, &PauseBackground);
  EndRendering();
}
