#include "core/scene_frame.h"

#include "core/app_main.h"
#include "core/cursor.h"
#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/hint_item.h"
#include "core/level_base.h"
#include "core/level_cache.h"
#include "core/level_file.h"
#include "core/level_manager.h"
#include "core/loaded_screen_set.h"
#include "core/new_game.h"
#include "core/profile_engine.h"
#include "core/scene_render.h"
#include "core/screen_codes.h"
#include "core/screen_set.h"
#include "core/screen_state.h"
#include "core/transitions.h"
#include "core/world.h"
#include "core/world_definition.h"
#include "core/world_events.h"
#include "platform/input.h"
#include "platform/logger.h"
#include "platform/render/render_state.h"
#include "platform/text/fonts.h"
#include "platform/utilities.h"
#include "scene/mouse_handler.h"
#include "services/cutscene_player.h"
#include "services/dialog_manager.h"
#include "services/inventory_manager.h"
#include "services/item_flights.h"
#include "services/ui_bar.h"

std::string NextScreenSetFile;
std::string PendingFadeTarget;
bool SwitchFadeIn = false;
bool HeldItemPressed = false;
float MoveDuration = 0.0f;

namespace {

TProfile* CurrentProfile() {
  TGameEngine* engine = PublishedGameEngine();
  TProfileEngine* profiles = engine != nullptr ? engine->ProfileEngine() : nullptr;
  return profiles != nullptr ? profiles->currProfile.get() : nullptr;
}

TInventoryItem* ItemOnCursor() {
  TProfile* profile = CurrentProfile();
  return profile != nullptr && profile->m_InventoryManager != nullptr ? profile->m_InventoryManager->GetItemOnCursor() : nullptr;
}

bool DialogIsUp() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr && engine->DialogManager() != nullptr && engine->DialogManager()->IsDialogUp();
}

TLevelSceneGraphManager* Levels() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr ? engine->LevelSceneGraphManager() : nullptr;
}

void CurrentLevelScreenExit() {
  TLevelSceneGraphManager* levels = Levels();
  if (levels == nullptr) return;
  if (TBaseLevelSceneGraph* level = levels->GetCurrentLevel()) level->OnScreenExit();
}

bool MouseOverVignette() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr && engine->VignetteManager() != nullptr && engine->VignetteManager()->GetIsMousedOver();
}

// Over the toolbar's background; without a toolbar (engines built in parts), its zone at
// the bottom of the screen stands for it.
bool MouseOverToolbar() {
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->UIBar() != nullptr) return engine->UIBar()->IsMousedOver();
  return FrameMouseY >= ToolbarZoneTop;
}

bool IsNavigationCursor(int32_t kind) {
  switch (kind) {
    case 2: case 3: case 4: case 5: case 7: case 8: case 9: case 10: case 11: case 12: case 15: return true;
    default: return false;
  }
}

constexpr int32_t kVignetteCursor = 6;

int32_t CursorKindOf(int32_t item) {
  const TItemCoreStuff* record = GetWorldItem(item);
  return record != nullptr ? record->specificCursor : -1;
}

// Leaves the current screen set for NextScreenSetFile: its exit and unload events, the
// profile saved, then the new one launched at nextLocationName.
void ChangeScreenSet() {
  WorldLive = false;
  CurrentLevelScreenExit();
  if (TLevelSceneGraphManager* levels = Levels()) levels->ProcessLevelUnloadEventOnCurrentLevel();
  ScreenSetUnloadPending = true;
  ExitScreenPending = true;
  UpdateWorld(0.0f);
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->ProfileEngine() != nullptr) engine->ProfileEngine()->SaveCurrentProfile();
  TProfile* profile = CurrentProfile();
  const std::string target = ScreenSetFileNamePart(NextScreenSetFile);
  // Every entry is compared: the last one with the same file name wins.
  bool known = false;
  for (int32_t i = 0; i < WorldDefinition.numberOfScreenSets && i < MaxScreenSets; ++i) {
    if (ScreenSetFileNamePart(WorldDefinition.screenSet[i].filename) != target) continue;
    if (profile != nullptr) profile->currentScreenSetID = i;
    CurrentScreenSetIndex = i;
    known = true;
  }
  if (target == ScreenSetFileNamePart("data\\tutorial.level")) {
    if (profile != nullptr) profile->currentScreenSetID = -1;
    CurrentScreenSetIndex = -1;
    known = true;
  }
  // A file the world definition does not list changes no screen-set number, so the
  // launch below starts the current screen set again: said in the log, or the player's
  // way out would seem to do nothing at all.
  if (!known)
    LogWarning("Screen set change to " + NextScreenSetFile +
               ": the world definition has no screen set of that file; the current one is launched again");
  launchScreen(kSceneScreen);
  SwitchFadeIn = true;
  TransitionRed = TransitionGreen = TransitionBlue = 0;
  NextScreenSetFile.clear();
}

}  // namespace

void ManageGameFrame() {
  // A request with nothing to change to (an empty file name, or the file read last) is
  // over once its fade is: left pending, the scene would never take a click again.
  if (ScreenSetChangePending && !SwitchFadeIn && PendingFadeTarget.empty() && ClosingAlpha <= 0.0f &&
      (NextScreenSetFile.empty() || NextScreenSetFile == loadedScreenSetFile)) {
    ScreenSetChangePending = false;
    NextScreenSetFile.clear();
  }
  // The items take the pointer only in live play: no cut-in, menu, move or change pending.
  const bool interactive = !NonInteractive && !MenuOpen && !MovingLocation && !ScreenSetChangePending;
  const bool dialogUp = DialogIsUp();
  // The fade that precedes a screen-set change (none while a dialog is up, so the
  // change then happens at once).
  if (!PendingFadeTarget.empty() && ClosingAlpha <= 0.0f && !dialogUp)
    launchCloseTransition(kFadeEndStep, 0, 0, 0, TransitionFadeTime, 0.0f);
  // The opening fade after a screen-set change is over: the change is done.
  if (SwitchFadeIn && OpeningAlpha <= 0.0f) {
    ScreenSetChangePending = false;
    SwitchFadeIn = false;
  }
  // A requested screen set is loaded once the closing fade has ended.
  if (!NextScreenSetFile.empty() && NextScreenSetFile != loadedScreenSetFile && ClosingAlpha <= 0.0f) {
    ChangeScreenSet();
    return;
  }
  TProfile* profile = CurrentProfile();
  // A completed screen set fades out to its completion step.
  if (profile != nullptr && profile->screensetComplete && ClosingAlpha <= 0.0f && !DialogIsUp())
    launchCloseTransition(kScreenSetCompleteStep, 0, 0, 0, 500.0f, 0.0f);
  // The press of this frame may reach the items; a new press re-arms the click. The
  // input layer's edge also catches a press released within the same frame.
  WorldClick = MouseLeftPressed && interactive;
  if (WorldClick) ClickConsumed = false;
  // The held item is pressed on while the left button stays down.
  HeldItemPressed = ItemOnCursor() != nullptr && interactive && FrameLeftHeld;
  // The item under the pointer, for the cursor and the held item.
  ItemUnderMouse = GetItemUnderMouse();
  // A held item released over the toolbar is not dropped on the scene.
  if (!FrameLeftHeld && HeldItemDropPending && FrameMouseY >= ToolbarZoneTop) HeldItemDropPending = false;
  // The world (or the cut-scene clock) runs while the window is active.
  if (isWindowActive()) {
    if (CutsceneRunning) {
      UpdateCutsceneFrame();
    } else {
      UpdateWorld(1.0f);
    }
  }
  // A completed level fades out to its completion step.
  profile = CurrentProfile();
  if (profile != nullptr && profile->levelComplete && ClosingAlpha <= 0.0f)
    launchCloseTransition(kLevelCompleteStep, 0, 0, 0, 500.0f, 0.0f);
  // Dragging the held item.
  TGameEngine* engine = PublishedGameEngine();
  if (HeldItemPressed && ItemOnCursor() != nullptr && interactive && !HeldItemChanged && !MouseOverVignette() &&
      !ClickConsumed) {
    HeldItemDropPending = true;
    if (VignetteOpen && engine != nullptr && engine->VignetteManager() != nullptr) engine->VignetteManager()->justPicked = true;
  }
  // A scene node (a level node, a toolbar button) took the press.
  TMouseHandler* handler = engine != nullptr ? engine->MouseHandler() : nullptr;
  if (handler != nullptr && handler->m_CurrentMouseLeftButtonDownTarget != nullptr) {
    HeldItemChanged = true;
    HeldItemDropPending = false;
  }
  // A click on empty scene (or on an item that takes no held item) puts the held
  // item back.
  if (!VignetteOpen && WorldClick && !MouseOverToolbar()) {
    const bool onNothing = ItemUnderMouse < 0;
    const bool keeps = IsNavigationCursor(CursorKindOf(CurrentItem)) || CursorKindOf(ItemUnderMouse) == kVignetteCursor;
    profile = CurrentProfile();
    if ((onNothing || !keeps) && ItemOnCursor() != nullptr && !HeldItemChanged)
      profile->m_InventoryManager->SetItemOnCursor(nullptr, true);
  }
  // The end of a move between two locations.
  if (MovingLocation) {
    // A move of no length (or of a length no script meant) ends at once rather than
    // never: its progress would be stuck at NaN or run backwards.
    MoveProgress = MoveDuration > 0.0f ? MoveProgress + FrameElapsedTime / (MoveDuration * 1000.0f) : 1.0f;
    if (MoveProgress >= 1.0f) {
      CurrentLevelScreenExit();
      MovingLocation = false;
      PurgeOnDemandVisuals();
      CurrentScreenSet.currentLocation = MoveTargetLocation;
      updateLevelCache();
      ShowScreenPending = true;
      WorldLive = false;
    }
  }
  // The held item's change is spent with the frame.
  HeldItemChanged = false;
}

void RenderGameFrame() {
  SetZBuffer(false);
  SetZBufferTest(false);
  SetZBufferWrite(false);
  if (CutsceneRunning) {
    CutsceneRenderFrame(CutsceneFrameIndex, CutsceneFrameProgress, true);
    return;
  }
  if (ScenePrecacheRequested.exchange(false)) PrecacheSceneImages();
  RenderScene(1);
  RenderLensContents();
  RenderHintItem();
  // Whatever the scene's nodes left, text drawn after the scene starts out white.
  SetFontColor(255, 255, 255, StartupFont);
}

void SendToolToBar(TInventoryItem* item, float x, float y, bool stackItem) {
  if (item == nullptr) return;
  // One item object never has two flights: a second request changes nothing at all.
  TItemFoundAnimManager* flights = ActiveItemAnimationManager;
  if (flights != nullptr && flights->IsItemAnimating(item)) return;
  // The toolbar comes up, hiding again by itself unless the player locked it open.
  if (ActiveUIBar != nullptr) ActiveUIBar->Show(!ActiveUIBar->GetLock());
  if (flights != nullptr) flights->AddInventoryItemAnimation(item, x, y, stackItem);
}

void SendToolToBar(TInventoryItem* item, bool stackItem) {
  SendToolToBar(item, FrameMouseX * 1024.0f, FrameMouseY * 768.0f, stackItem);
}
