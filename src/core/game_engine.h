#pragma once
// The one engine object: it creates, owns, updates, renders and frees every game
// manager, the two scene roots with their layers, the matrix stack of node updates and
// the smart-guide ring. The loading thread's start-up job creates and initialises it;
// the main loop calls Update and Render once per frame; shut-down calls PrepDestroy and
// later Destroy.
//
// Managers that live above the game core (the vignettes, the menus) are owned through
// the interfaces of engine_interfaces.h. Every manager is made by a factory of
// EngineFactories, which start-up fills (InstallLayerCallbacks); by default each makes the
// manager of its unit, and the higher layers' factories make nothing until installed.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/engine_interfaces.h"
#include "scene/nodes/base_scene_node.h"

class TAchievementDisplayManager;
class TAnimationEngine;
class TCleanUpManager;
class TDebugInfo;
class TDialogManager;
class TGlintManager;
class TInventoryItemsManager;
class TItemFoundAnimManager;
class TLevelSceneGraphManager;
class TMouseHandler;
class TMusicManager;
class TParticleEngine;
class TProfileEngine;
class TSceneNode;
class TSoundManager;
class TSoundSweetnersManager;
class TTimerManager;
class TTopBar;
class TUIBar;

struct TEngineFactories {
  std::function<std::unique_ptr<TCleanUpManager>()> CleanUpManager;
  std::function<std::unique_ptr<TDebugInfo>()> DebugInfo;
  std::function<std::unique_ptr<TSoundManager>()> SoundManager;
  std::function<std::unique_ptr<TMusicManager>()> MusicManager;
  std::function<std::unique_ptr<TAnimationEngine>()> AnimationEngine;
  std::function<std::unique_ptr<TInventoryItemsManager>()> InventoryItemsManager;
  std::function<std::unique_ptr<IVignetteManager>()> VignetteManager;
  std::function<std::unique_ptr<TLevelSceneGraphManager>()> LevelSceneGraphManager;
  std::function<std::unique_ptr<TDialogManager>()> DialogManager;
  std::function<std::unique_ptr<TTimerManager>()> TimerManager;
  std::function<std::unique_ptr<TGlintManager>(TBaseSceneNode* layer)> GlintManager;
  std::function<std::unique_ptr<TSoundSweetnersManager>()> SoundSweetnersManager;
  std::function<std::unique_ptr<TItemFoundAnimManager>(TBaseSceneNode* layer)> ItemAnimationManager;
  std::function<std::unique_ptr<TMouseHandler>()> MouseHandler;
  std::function<std::unique_ptr<TParticleEngine>()> ParticleEngine;
  std::function<std::unique_ptr<TTopBar>(TBaseSceneNode* layer)> TopBar;
  std::function<std::unique_ptr<TUIBar>(TBaseSceneNode* layer)> UIBar;
  std::function<std::unique_ptr<TAchievementDisplayManager>(TBaseSceneNode* layer)> AchievementDisplayManager;
  std::function<std::unique_ptr<TProfileEngine>()> ProfileEngine;
  std::function<std::unique_ptr<IMenuEngine>(TBaseSceneNode* layer)> MenuEngine;
};
// Each factory of its own unit's manager; the vignette and menu factories empty.
TEngineFactories DefaultEngineFactories();
extern TEngineFactories EngineFactories;

class TGameEngine {
 public:
  TGameEngine();
  ~TGameEngine();
  TGameEngine(const TGameEngine&) = delete;
  TGameEngine& operator=(const TGameEngine&) = delete;

  void Initialize();
  void Update();
  void Render();
  void LoadIntoVRAM();
  void OnLanguageChanged();
  void PrepDestroy();
  // Frees everything in its logged order; each member is null once freed. Runs from the
  // destructor when it has not run.
  void Destroy();

  TDebugInfo* DebugInfo() const { return m_DebugInfo.get(); }
  TProfileEngine* ProfileEngine() const { return m_ProfileEngine.get(); }
  TUIBar* UIBar() const { return m_UIBar.get(); }
  TMouseHandler* MouseHandler() const { return m_MouseHandler.get(); }
  IVignetteManager* VignetteManager() const { return m_VignetteManager.get(); }
  TLevelSceneGraphManager* LevelSceneGraphManager() const { return m_LevelSceneGraphManager.get(); }
  TDialogManager* DialogManager() const { return m_DialogManager.get(); }
  TParticleEngine* ParticleEngine() const { return m_ParticleEngine.get(); }
  TSoundManager* SoundManager() const { return m_SoundManager.get(); }
  TMusicManager* MusicManager() const { return m_MusicManager.get(); }
  TTimerManager* TimerManager() const { return m_TimerManager.get(); }
  TGlintManager* GlintManager() const { return m_GlintManager.get(); }
  IMenuEngine* MenuSystem() const { return m_MenuSystem.get(); }
  TTopBar* TopBar() const { return m_TopBar.get(); }
  TInventoryItemsManager* InventoryItemsManager() const { return m_InventoryItemsManager.get(); }
  TSoundSweetnersManager* SoundSweetnersManager() const { return m_SoundSweetnersManager.get(); }
  TItemFoundAnimManager* ItemAnimationManager() const { return m_ItemAnimationManager.get(); }
  TAchievementDisplayManager* AchievementDisplayManager() const { return m_AchievementDisplayManager.get(); }
  TAnimationEngine* AnimationEngine() const { return m_AnimationEngine.get(); }
  TCleanUpManager* CleanUpManager() const { return m_CleanUpManager.get(); }

  // Fields in their order.
  std::unique_ptr<TDebugInfo> m_DebugInfo;
  std::unique_ptr<TProfileEngine> m_ProfileEngine;
  std::unique_ptr<TUIBar> m_UIBar;
  std::unique_ptr<TMouseHandler> m_MouseHandler;
  std::unique_ptr<IVignetteManager> m_VignetteManager;
  std::unique_ptr<TLevelSceneGraphManager> m_LevelSceneGraphManager;
  std::unique_ptr<TDialogManager> m_DialogManager;
  std::unique_ptr<TParticleEngine> m_ParticleEngine;
  std::unique_ptr<TSoundManager> m_SoundManager;
  std::unique_ptr<TMusicManager> m_MusicManager;
  std::unique_ptr<TTimerManager> m_TimerManager;
  std::unique_ptr<TGlintManager> m_GlintManager;
  std::unique_ptr<IMenuEngine> m_MenuSystem;
  std::unique_ptr<TTopBar> m_TopBar;
  std::unique_ptr<TInventoryItemsManager> m_InventoryItemsManager;
  std::unique_ptr<TSoundSweetnersManager> m_SoundSweetnersManager;
  std::unique_ptr<TAnimationEngine> m_AnimationEngine;
  std::unique_ptr<TItemFoundAnimManager> m_ItemAnimationManager;
  std::unique_ptr<TAchievementDisplayManager> m_AchievementDisplayManager;
  std::unique_ptr<TCleanUpManager> m_CleanUpManager;
  TSceneNode* m_RedRing = nullptr;  // a child of the above-cursor root, which frees it
  // The bottom entry is m_BaseMatrix, the identity; node updates push and pop above it.
  TMatrixStack m_MatrixStack;
  std::unique_ptr<TMatrix> m_BaseMatrix;

 private:
  bool m_Destroyed = true;  // nothing to free until Initialize
};

// The engine object. Set as soon as the loading thread creates it (code run by Initialize
// reaches it), but the main thread uses it only once GameEnginePublished holds.
extern TGameEngine* GameEngine;
// Stored with release by the start-up job once the game data is initialised; the main
// thread reads it with acquire before it touches the engine.
extern std::atomic<bool> GameEnginePublished;
// The engine for the main thread: GameEngine once published, null before.
TGameEngine* PublishedGameEngine();

// The ten layers of the scene root, in render order, and the above-cursor root is
// OverlayRoot (scene graph). Null until Initialize; cleared by Destroy.
extern TBaseSceneNode* GlintsLayer;
extern TBaseSceneNode* VignetteLayer;
extern TBaseSceneNode* TipBannerLayer;
extern TBaseSceneNode* UIBarLayer;
extern TBaseSceneNode* FlyingItemsLayer;
extern TBaseSceneNode* MenuLayer;
extern TBaseSceneNode* DialogLayer;
extern TBaseSceneNode* CursorLayer;
extern TBaseSceneNode* AchievementLayer;
extern TBaseSceneNode* MouseFollowLayer;

// Counts down scene time to the tutorial nudge (ms); set to 45,000 when play starts, a
// level is launched from the command line and a task step is completed.
extern float TutorialNudgeCountdown;
constexpr float TutorialNudgeDelay = 45000.0f;
// The developer switch that shows the smart-guide ring at the mouse.
extern bool RedRingDisplay;

// The engine's frame time for a measured frame duration: capped at 500 ms while the
// window is active, 0 while it is not.
float EngineFrameTime(float frameDuration, bool windowActive);
