/*
 * Owns the game's managers and two node trees and takes them through creation, the frame and
 * shutdown. Initialize builds the managers through the EngineFactories table, so start-up can
 * supply ones from higher layers. Update advances input, managers, the current screen and the
 * trees; Render draws the result, and CurrentScreen picks the screen's functions in both.
 * PrepDestroy works on live objects and so belongs before Destroy, which frees them in a fixed
 * order. Some managers are also reached through Active pointers, set by Initialize and cleared by
 * Destroy.
 */
#include "core/game_engine.h"

#include "core/app_main.h"
#include "core/cursor.h"
#include "core/developer_keys.h"
#include "core/game_settings.h"
#include "core/global_data.h"
#include "core/level_cache.h"
#include "core/level_manager.h"
#include "core/loading_frames.h"
#include "core/loading_thread.h"
#include "core/profile_engine.h"
#include "core/scene_frame.h"
#include "core/screen_codes.h"
#include "core/screen_state.h"
#include "core/transitions.h"
#include "core/world.h"
#include "core/world_definition.h"
#include "core/world_inventory.h"
#include "platform/input.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/render/cursor_gamma.h"
#include "platform/render/frame_draw.h"
#include "platform/render/render_state.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_restore.h"
#include "platform/render/sprite_store.h"
#include "platform/text/font_bank.h"
#include "platform/utilities.h"
#include "scene/animation/animation_engine.h"
#include "scene/mouse_handler.h"
#include "scene/nodes/scene_node.h"
#include "scene/particles/particle_engine.h"
#include "scene/transform.h"
#include "services/achievement_display.h"
#include "services/dialog_manager.h"
#include "services/glint_manager.h"
#include "services/inventory.h"
#include "services/inventory_catalogue.h"
#include "services/item_flights.h"
#include "services/music_manager.h"
#include "services/sound_manager.h"
#include "services/sweeteners.h"
#include "services/top_bar.h"
#include "services/ui_bar.h"
#include "services/video.h"

TGameEngine* GameEngine = nullptr;
std::atomic<bool> GameEnginePublished{false};
// Initialize calls each entry once, so replacing one afterwards does not affect a manager that is
// already built.
TEngineFactories EngineFactories = DefaultEngineFactories();

// The layers are children of SceneRoot, created by Initialize. These are plain pointers that own
// nothing; Destroy sets them to null after deleting the root.
TBaseSceneNode* GlintsLayer = nullptr;
TBaseSceneNode* VignetteLayer = nullptr;
TBaseSceneNode* TipBannerLayer = nullptr;
TBaseSceneNode* UIBarLayer = nullptr;
TBaseSceneNode* FlyingItemsLayer = nullptr;
TBaseSceneNode* MenuLayer = nullptr;
TBaseSceneNode* DialogLayer = nullptr;
TBaseSceneNode* CursorLayer = nullptr;
TBaseSceneNode* AchievementLayer = nullptr;
TBaseSceneNode* MouseFollowLayer = nullptr;

// Update lowers this only while all the conditions for the hint nudge hold, so it pauses during a
// dialog, with a menu open or away from the scene screen.
float TutorialNudgeCountdown = 0.0f;
bool RedRingDisplay = false;

namespace {

template <class T>
std::function<std::unique_ptr<T>()> Make() {
  return [] { return std::make_unique<T>(); };
}

template <class T>
std::function<std::unique_ptr<T>(TBaseSceneNode*)> MakeOnLayer() {
  return [](TBaseSceneNode* layer) { return std::make_unique<T>(layer); };
}

// Logs even when the member is null, for which reset does nothing. A unique_ptr becomes null
// before its object's destructor runs, so code called from that destructor finds the engine's
// member already empty.
template <class T>
void Dispose(const char* line, std::unique_ptr<T>& member) {
  LogStatus(line, "Finalization");
  member.reset();
}

// Software back end: a try of the hardware back end every 30 s of game time, at most three
// in a row.
void RetryHardwareRenderer() {
  if (RendererType != tSoftware || RetryCount >= 3) return;
  RetryTime += TimedValue(10.0f);
  if (RetryTime < 30.0f) return;
  // The attempt is counted and the timer cleared before the switch, so a failed try waits the full
  // interval again. After the third failure the first line of this function stops further tries.
  ++RetryCount;
  RetryTime = 0.0f;
  SwitchToHardwareRenderer();
  // Success gives back all three attempts, in case the renderer falls back to software later.
  if (RendererType != tSoftware) RetryCount = 0;
}

}  // namespace

// The vignette manager and menu engine default to null, which is why the engine checks those two
// before use. Every other entry builds a real object.
TEngineFactories DefaultEngineFactories() {
  TEngineFactories f;
  f.CleanUpManager = Make<TCleanUpManager>();
  f.DebugInfo = Make<TDebugInfo>();
  f.SoundManager = Make<TSoundManager>();
  f.MusicManager = Make<TMusicManager>();
  f.AnimationEngine = Make<TAnimationEngine>();
  f.InventoryItemsManager = [] { return std::make_unique<TInventoryItemsManager>(InventoryItemFiles()); };
  f.VignetteManager = [] { return std::unique_ptr<IVignetteManager>(); };
  f.LevelSceneGraphManager = Make<TLevelSceneGraphManager>();
  // DialogLayer is read when the factory is called, not when the table is built; at that earlier
  // time it is still null. The layers must therefore exist before this entry runs.
  f.DialogManager = [] { return std::make_unique<TDialogManager>(DialogLayer); };
  f.TimerManager = Make<TTimerManager>();
  f.GlintManager = MakeOnLayer<TGlintManager>();
  f.SoundSweetnersManager = Make<TSoundSweetnersManager>();
  f.ItemAnimationManager = MakeOnLayer<TItemFoundAnimManager>();
  f.MouseHandler = Make<TMouseHandler>();
  f.ParticleEngine = [] { return std::make_unique<TParticleEngine>(true, &LoadingPercentage); };
  f.TopBar = MakeOnLayer<TTopBar>();
  f.UIBar = MakeOnLayer<TUIBar>();
  f.AchievementDisplayManager = MakeOnLayer<TAchievementDisplayManager>();
  f.ProfileEngine = Make<TProfileEngine>();
  f.MenuEngine = [](TBaseSceneNode*) { return std::unique_ptr<IMenuEngine>(); };
  return f;
}

// Lets another thread ask for the engine while it may still be under construction: it gets null
// until the flag is set. The acquire load, paired with a release store of the flag, makes the
// pointer and everything written before that store visible to the caller.
TGameEngine* PublishedGameEngine() {
  return GameEnginePublished.load(std::memory_order_acquire) ? GameEngine : nullptr;
}

// An inactive window stops game time altogether, and a long stall is cut to 500, so a frame of
// 2300 advances timers and animations by 500 instead of making them jump.
float EngineFrameTime(float frameDuration, bool windowActive) {
  if (!windowActive) return 0.0f;
  return frameDuration > 500.0f ? 500.0f : frameDuration;
}

TGameEngine::TGameEngine() = default;

// Destroy sets m_Destroyed, so an engine that was shut down explicitly is not torn down a second
// time here.
TGameEngine::~TGameEngine() {
  if (!m_Destroyed) Destroy();
}

void TGameEngine::Initialize() {
  m_Destroyed = false;
  // Created first and freed last, so ActiveCleanUpManager is valid while the other managers and
  // the nodes are built and destroyed.
  m_CleanUpManager = EngineFactories.CleanUpManager();
  ActiveCleanUpManager = m_CleanUpManager.get();
  LoadWorldDefinition();
  CreateLevelCache();
  // The frame time is the main thread's (its loading frame reads it while this runs on the
  // loading thread): it starts at 0 with the main thread's other start values
  // (InitMainThreadStartValues).

  SceneRoot = new TBaseSceneNode(true);
  // All layers must exist before the managers are created below, since several factories take a
  // layer or, for the dialog manager, read its global.
  for (TBaseSceneNode** layer : {&GlintsLayer, &VignetteLayer, &TipBannerLayer, &UIBarLayer, &FlyingItemsLayer,
                                 &MenuLayer, &DialogLayer, &CursorLayer, &AchievementLayer, &MouseFollowLayer}) {
    *layer = new TBaseSceneNode();
    SceneRoot->AddChild(*layer, true);
  }
  OverlayRoot = new TBaseSceneNode(true);

  m_DebugInfo = EngineFactories.DebugInfo();
  m_SoundManager = EngineFactories.SoundManager();
  m_MusicManager = EngineFactories.MusicManager();
  m_AnimationEngine = EngineFactories.AnimationEngine();
  ActiveAnimationEngine = m_AnimationEngine.get();
  m_InventoryItemsManager = EngineFactories.InventoryItemsManager();
  m_VignetteManager = EngineFactories.VignetteManager();
  m_LevelSceneGraphManager = EngineFactories.LevelSceneGraphManager();
  m_DialogManager = EngineFactories.DialogManager();
  m_TimerManager = EngineFactories.TimerManager();
  ActiveTimerManager = m_TimerManager.get();
  m_GlintManager = EngineFactories.GlintManager(GlintsLayer);
  m_SoundSweetnersManager = EngineFactories.SoundSweetnersManager();
  m_ItemAnimationManager = EngineFactories.ItemAnimationManager(FlyingItemsLayer);
  ActiveItemAnimationManager = m_ItemAnimationManager.get();
  m_MouseHandler = EngineFactories.MouseHandler();

  m_BaseMatrix = std::make_unique<TMatrix>();
  m_BaseMatrix->MakeIdentityMatrix();
  // The stack holds a raw pointer to a matrix that m_BaseMatrix owns. This identity matrix is the
  // starting transform for both node trees and the level in Update.
  m_MatrixStack.push_back(m_BaseMatrix.get());
  LoadingPercentage = 1;

  // The cut-scene engine, once it exists, reads the particle engine through the engine.
  m_ParticleEngine = EngineFactories.ParticleEngine();
  ActiveParticleEngine = m_ParticleEngine.get();

  m_TopBar = EngineFactories.TopBar(TipBannerLayer);
  m_UIBar = EngineFactories.UIBar(UIBarLayer);
  ActiveUIBar = m_UIBar.get();
  m_AchievementDisplayManager = EngineFactories.AchievementDisplayManager(AchievementLayer);
  ActiveAchievementDisplayManager = m_AchievementDisplayManager.get();

  m_ProfileEngine = EngineFactories.ProfileEngine();
  // With no start profile nothing is loaded here, so currProfile can be null; Update and
  // PrepDestroy check for that.
  if (!StartProfileName.empty()) m_ProfileEngine->LoadProfile(StartProfileName, true);
  LoadingPercentage = 65;

  m_MenuSystem = EngineFactories.MenuEngine(MenuLayer);
  LoadingPercentage = 80;

  m_RedRing = new TSceneNode("RedRing", "DATA\\ART\\SmartGuide\\Ring.png", true, false);
  m_RedRing->SetName("RedRing");
  m_RedRing->Transform()->m_Position.SetVec(0.0f, 0.0f, 0.0f);
  // The ring hangs under OverlayRoot, which Render draws after the cursor. m_RedRing is only a
  // second pointer to it, so Destroy clears it without deleting it.
  OverlayRoot->AddChild(m_RedRing, true);
  m_RedRing->SetAnchorToImageCenter();
  m_RedRing->Transform()->SetVisible(false);
}

// Order matters throughout: the frame time is set first because everything after it uses it, the
// mouse handler is fed before anything reads its position, and the node trees are updated last,
// after managers and the screen's function have changed them.
void TGameEngine::Update() {
  FrameElapsedTime = EngineFrameTime(static_cast<float>(getFrameDuration()), isWindowActive());
  const float dt = FrameElapsedTime;

  TProfile* profile = m_ProfileEngine != nullptr ? m_ProfileEngine->currProfile.get() : nullptr;
  if (profile != nullptr && m_DialogManager != nullptr && WorldLive && !profile->m_hasNoticedHint &&
      !m_DialogManager->IsDialogUp() && profile->m_DifficultyMode == 0 && !MenuOpen && CurrentScreen == kSceneScreen) {
    TutorialNudgeCountdown -= dt;
    if (TutorialNudgeCountdown < 0.0f && !MenuOpen) {
      if (m_UIBar != nullptr) m_UIBar->Show();
      m_DialogManager->ShowDialog("tutorial_gentlenudge", "");
      // Marks the profile so that the nudge is shown once for it, not again on the next frame
      // while the countdown is still below zero.
      profile->m_hasNoticedHint = true;
    }
  }

  TMouse mouse;
  GetMouseInput(mouse);
  m_MouseHandler->Update(mouse.X, mouse.Y, mouse.Left, mouse.Middle, mouse.Right, mouse.Scroll);

  m_AnimationEngine->Update(dt);
  m_TimerManager->Update();
  if (m_VignetteManager != nullptr) m_VignetteManager->Update();
  m_TopBar->Update();
  if (m_MenuSystem != nullptr) m_MenuSystem->Update(dt);

  VignetteLayer->Transform()->SetVisible(CurrentScreen == kSceneScreen);
  // Persistent vignettes do not hold back the glints. With three open and two of them persistent,
  // blocking is 1 and the glint manager is told to be inactive; with only the two persistent ones
  // it is 0 and glints run.
  int32_t blocking = 0;
  if (m_VignetteManager != nullptr)
    blocking = m_VignetteManager->GetNumOpenVignettes() - m_VignetteManager->GetNumPersistentVignettesOpen();
  m_GlintManager->Update(CurrentScreen == kSceneScreen && blocking == 0);
  if (CurrentScreen == kSceneScreen) m_SoundSweetnersManager->Update(dt);

  RetryHardwareRenderer();
  // The flag is only raised here; this function does not lower it when the count returns to zero.
  if (NumMenusOpen > 0) MenuOpen = true;

  // Opens the frame's mouse event round. The overlay tree is visited before the scene tree, the
  // current screen's function runs next, and ExecuteEvents closes the round, so that function runs
  // before the collected events are carried out.
  m_MouseHandler->ResetEvents();
  const TVec3 at(m_MouseHandler->m_NewMousePos.m_X, m_MouseHandler->m_NewMousePos.m_Y, 0.0f);
  CursorLayer->Transform()->m_Position.SetVec(at);
  MouseFollowLayer->Transform()->m_Position.SetVec(at);
  OverlayRoot->UpdateMouseEvents(m_MouseHandler.get());
  SceneRoot->UpdateMouseEvents(m_MouseHandler.get());

  switch (CurrentScreen) {
    case kSceneScreen:
      // Uses the limited frame time, so time spent with the window inactive is not added to the
      // profile's play time.
      if (profile != nullptr) profile->m_GameTimePlayed += dt;
      // The scene video started by a script advances with the scene.
      if (GlobalVideo != nullptr && GlobalVideo->IsPlaying()) GlobalVideo->Update(dt);
      ManageGameFrame();
      break;
    case kCutsceneScreen:
      ManageCutsceneFrame();
      break;
    case kLoadingScreen:
      ManageGameLoadingFrame();
      break;
    default:
      break;
  }
  m_MouseHandler->ExecuteEvents();

  if (m_RedRing != nullptr) {
    // Set before OverlayRoot is updated, so the ring follows this frame's mouse position and not
    // the last one.
    m_RedRing->Transform()->m_Position.SetVec(at);
    m_RedRing->Transform()->SetVisible(RedRingDisplay);
  }
  OverlayRoot->Update(m_MatrixStack, nullptr, dt);
  SceneRoot->Update(m_MatrixStack, nullptr, dt);
  if (m_LevelSceneGraphManager != nullptr) {
    if (TBaseLevelSceneGraph* level = m_LevelSceneGraphManager->GetCurrentLevel()) level->Update(m_MatrixStack, dt);
  }
  // Runs after both trees and the level have finished their updates, when this function no longer
  // walks any nodes.
  m_CleanUpManager->Update();
}

// Draws from back to front: the screen's own picture, the scene tree with its layers, the cursor,
// the overlay tree, transitions and finally the debug text. Moving a call changes what covers
// what.
void TGameEngine::Render() {
  if (HardwareCursorInUse()) ShowMouse(true);
  BeginRendering();
  ClearScreen(0.0f, 0.0f, 0.0f, 1.0f);
  if (CurrentScreen == kSceneScreen) {
    // A fully opaque pause, options or help menu hides the scene, so drawing it is skipped.
    // Without a menu engine the scene is drawn.
    if (m_MenuSystem == nullptr || !m_MenuSystem->IsPauseOptionsOrHelpActiveVisible()) RenderGameFrame();
  } else if (CurrentScreen == kLoadingScreen) {
    RenderGameLoadingFrame();
  } else if (CurrentScreen == kCutsceneScreen) {
    RenderCutsceneFrame();
  }
  if (!CutsceneRunning) SceneRoot->Render(1024, 768, 1.0f, 1.0f, false, true, false, nullptr, false, nullptr);
  // No cursor is drawn during cut-scenes, loading or quitting. The title screen, non-interactive
  // mode and open menus get the plain pointer; otherwise the cursor comes with the lens.
  if (CurrentScreen != kCutsceneScreen && CurrentScreen != kLoadingScreen && CurrentScreen != kQuitStep) {
    if (CurrentScreen == kTitleScreen || NonInteractive || MenuOpen) {
      RenderItemCursor(CursorKindPointer);
    } else {
      RenderCursorAndLens();
    }
  }
  if (!CutsceneRunning) OverlayRoot->Render(1024, 768, 1.0f, 1.0f, false, true, false, nullptr, false, nullptr);
  ManageAndRenderTransitions();
  RenderDebugInfo(*this);
  EndRendering();
}

void TGameEngine::LoadIntoVRAM() {
  if (SceneRoot != nullptr) SceneRoot->LoadImageIntoVRAM();
  if (OverlayRoot != nullptr) OverlayRoot->LoadImageIntoVRAM();
}

void TGameEngine::OnLanguageChanged() {
  // The language data is reloaded first because the steps below build on it. PanelFont was
  // obtained from the font bank being disposed, so it has to be fetched again from the new one
  // before the bars and menus rebuild their texts.
  ReInitializeLocalizationEngine();
  DisposeFontBank();
  InitializeFontBank();
  PanelFont = getFont("panelFont");
  UpdateWindowTitle();
  LoadExitPaintingCursor();
  LoadPauseBackground();
  if (m_UIBar != nullptr) m_UIBar->OnLanguageChanged();
  if (m_MenuSystem != nullptr) m_MenuSystem->OnLanguageChanged();
  if (m_AchievementDisplayManager != nullptr) m_AchievementDisplayManager->OnLanguageChanged();
}

// Lets the objects prepare while all of them still exist. The node on the cursor is let go before
// the two trees are prepared, and the animation engine comes last.
void TGameEngine::PrepDestroy() {
  if (m_VignetteManager != nullptr) m_VignetteManager->PrepDestroy();
  if (m_LevelSceneGraphManager != nullptr) m_LevelSceneGraphManager->PrepDestroy();
  TProfile* profile = m_ProfileEngine != nullptr ? m_ProfileEngine->currProfile.get() : nullptr;
  if (profile != nullptr && profile->m_InventoryManager != nullptr) profile->m_InventoryManager->PrepDestroy();
  ClearNodeOnCursor();
  if (OverlayRoot != nullptr) OverlayRoot->PrepDestroy();
  if (SceneRoot != nullptr) SceneRoot->PrepDestroy();
  if (m_AnimationEngine != nullptr) m_AnimationEngine->PrepDestroy();
}

void TGameEngine::Destroy() {
  m_Destroyed = true;
  LogStatus("Disposing Matrix Stack", "Finalization");
  // The stack goes before the base matrix, so it never holds a pointer to a freed matrix.
  m_MatrixStack.clear();
  m_BaseMatrix.reset();
  Dispose("Disposing Menu System", m_MenuSystem);
  Dispose("Disposing Top Bar", m_TopBar);
  Dispose("Disposing Vignette Manager", m_VignetteManager);
  Dispose("Disposing SceneGraph Manager", m_LevelSceneGraphManager);
  // Each Active pointer is cleared before its manager is freed, here and below, so code that runs
  // during the teardown finds null and not a dying object.
  ActiveUIBar = nullptr;
  Dispose("Disposing UI Bar", m_UIBar);
  ActiveTimerManager = nullptr;
  Dispose("Disposing Time Manager", m_TimerManager);
  Dispose("Disposing Debug Info", m_DebugInfo);
  Dispose("Disposing Glint Manager", m_GlintManager);
  Dispose("Disposing Sweetners Manager", m_SoundSweetnersManager);
  Dispose("Disposing Inventory Items Manager", m_InventoryItemsManager);
  Dispose("Disposing Dialog Manager", m_DialogManager);
  ActiveAchievementDisplayManager = nullptr;
  if (m_AchievementDisplayManager != nullptr)
    Dispose("Disposing Achievement Display Manager", m_AchievementDisplayManager);
  ActiveItemAnimationManager = nullptr;
  Dispose("Disposing Item Animation Manager", m_ItemAnimationManager);
  LogStatus("Disposing Root Scene Nodes", "Finalization");
  // Managers built on a layer are freed before the trees, so their destructors can still reach
  // their nodes.
  delete SceneRoot;
  SceneRoot = nullptr;
  LogStatus("Disposing Above Cursor Scene Nodes", "Finalization");
  delete OverlayRoot;
  OverlayRoot = nullptr;
  m_RedRing = nullptr;
  for (TBaseSceneNode** layer : {&GlintsLayer, &VignetteLayer, &TipBannerLayer, &UIBarLayer, &FlyingItemsLayer,
                                 &MenuLayer, &DialogLayer, &CursorLayer, &AchievementLayer, &MouseFollowLayer})
    *layer = nullptr;
  Dispose("Disposing Sound Manager", m_SoundManager);
  Dispose("Disposing Music Manager", m_MusicManager);
  Dispose("Disposing Profile Engine", m_ProfileEngine);
  ActiveParticleEngine = nullptr;
  Dispose("Disposing Particle Engine", m_ParticleEngine);
  LogStatus("Disposing Animation Engine", "Finalization");
  // A last pass with no elapsed time, made while ActiveAnimationEngine is still set but after both
  // roots and their layers have become null.
  if (m_AnimationEngine != nullptr) m_AnimationEngine->Update(0.0f);
  ActiveAnimationEngine = nullptr;
  m_AnimationEngine.reset();
  Dispose("Disposing Mouse Handler", m_MouseHandler);
  LogStatus("Disposing Clean Up Manager", "Finalization");
  ActiveCleanUpManager = nullptr;
  m_CleanUpManager.reset();
}
