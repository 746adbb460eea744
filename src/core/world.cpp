#include "core/world.h"

#include <algorithm>
#include <cmath>

#include "core/game_engine.h"
#include "core/global_data.h"
#include "core/hint_item.h"
#include "core/item_paths.h"
#include "core/level_base.h"
#include "core/level_cache.h"
#include "core/level_manager.h"
#include "core/loaded_screen_set.h"
#include "core/profile_engine.h"
#include "core/transitions.h"
#include "platform/main_thread.h"
#include "platform/matrices.h"
#include "platform/os/utf16_reader.h"
#include "platform/random.h"
#include "platform/render/renderer.h"
#include "platform/utilities.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/mouse_handler.h"
#include "scene/particles/particle_engine.h"
#include "core/frame_input.h"
#include "script/host/script_events.h"
#include "script/host/script_host.h"
#include "services/dialog_manager.h"
#include "services/inventory_manager.h"
#include "core/world_inventory.h"
#include "core/cursor.h"

TProfileVariables* CurrentProfileVariables = nullptr;
bool WorldLive = false;
bool MenuOpen = false;
int32_t NumMenusOpen = 0;
bool NonInteractive = false;
bool VignetteOpen = false;
bool ClickConsumed = false;
bool ShowScreenPending = false;
bool HeldItemChanged = false;
bool InPhotoEvent = false;
bool MovingLocation = false;
bool ScreenSetChangePending = false;
float ShakeOffsetX = 0.0f;
float ShakeOffsetY = 0.0f;
bool ShakeActive = false;
int32_t CurrentLensID = 0;
std::string CurrentLens;
bool WorldClick = false;
int32_t ItemClicked = -1;
int32_t ItemUnderMouse = -1;
bool HeldItemDropPending = false;
bool ScreenSetUnloadPending = false;
bool ExitScreenPending = false;
bool LocationMoveStarted = false;
int32_t MoveTargetLocation = 0;
int32_t MoveMiddleLocation = -1;
int32_t ShakeAmplitude = 0;
float ShakeTimeLeft = 0.0f;
bool ShakeEndless = false;

std::string GetItemName(int32_t Index) {
  const TItemCoreStuff* item = GetWorldItem(Index);
  return item != nullptr ? item->key.key.substr(0, 32) : std::string();
}

void RunLevelMainBlocks() {
  if (currentLevelDisplay == nullptr) return;
  for (size_t i = 0; i < currentLevelDisplay->item.size(); ++i) {
    CurrentItem = static_cast<int32_t>(i);
    ExecuteScript(currentLevelDisplay->item[i].script);
  }
}

TItemCoreStuff* GetWorldItem(int32_t Index) {
  const int32_t count = std::min(CurrentScreenSet.nbItems, static_cast<int32_t>(CurrentScreenSet.item.size()));
  if (Index < 0 || Index >= count) return nullptr;
  return &CurrentScreenSet.item[static_cast<size_t>(Index)];
}

int32_t FindNamedVariable(const itemFriendlyVar* Entries, int32_t Count, int32_t Capacity, const std::string& Name) {
  const std::string key = UpperCaseAscii(Name.substr(0, kVarStringLength));
  Count = std::clamp(Count, 0, Capacity);
  int32_t found = -1;
  for (int32_t i = 0; i < Count; ++i) {
    if (Entries[i].key == key) found = i;
  }
  return found;
}

int32_t AddNamedVariable(itemFriendlyVar* Entries, int32_t& Count, int32_t Capacity, const std::string& Name) {
  const int32_t existing = FindNamedVariable(Entries, Count, Capacity, Name);
  if (existing >= 0) return existing;
  if (Count < 0 || Count >= Capacity) return -1;
  const int32_t index = Count;
  // Only the key is written: the slot's values stay as they were, the caller sets one.
  Entries[index].key = UpperCaseAscii(Name.substr(0, kVarStringLength));
  Count = index + 1;
  return index;
}

std::string ItemScript(int32_t index) {
  if (currentLevelDisplay == nullptr || index < 0 ||
      index >= static_cast<int32_t>(currentLevelDisplay->item.size())) {
    return std::string();
  }
  return currentLevelDisplay->item[static_cast<size_t>(index)].script;
}

namespace {

constexpr float kPi = 3.14159265358979323846f;

bool HasEvent(int32_t index, int32_t event) {
  const TItemCoreStuff* item = GetWorldItem(index);
  return item != nullptr && item->handleEvent[static_cast<size_t>(event)];
}

bool DialogUp() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr && engine->DialogManager() != nullptr && engine->DialogManager()->IsDialogUp();
}

TMouseHandler* WorldMouseHandler() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr ? engine->MouseHandler() : nullptr;
}

bool MouseOverVignette() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr && engine->VignetteManager() != nullptr && engine->VignetteManager()->GetIsMousedOver();
}

bool TransitionsClear() { return ClosingAlpha <= 0.0f && OpeningAlpha <= 0.0f; }

std::string AnimationName(const TItemCoreStuff& item) {
  if (item.currentAnimation < 0 || item.currentAnimation >= kMaxItemAnimations) return std::string();
  return item.animation[static_cast<size_t>(item.currentAnimation)].key.key;
}

void RaiseAnimationFrame(int32_t index, const std::string& script) {
  const TItemCoreStuff* item = GetWorldItem(index);
  if (item == nullptr || !item->handleEvent[EVT_ONANIMATIONFRAME]) return;
  CurrentItem = index;
  ExecuteOnAnimationFrame(script, AnimationName(*item), item->currentFrame);
}

// The path callers: the current item is set first and the item's script is re-read,
// since an earlier event may have replaced the level display.
TItemPathEvents WorldPathEvents() {
  TItemPathEvents events;
  events.OnPathStart = [](int32_t item, const std::string& move) {
    CurrentItem = item;
    ExecuteOnPathStart(ItemScript(item), move);
  };
  events.OnPathEnd = [](int32_t item, const std::string& move) {
    CurrentItem = item;
    ExecuteOnPathEnd(ItemScript(item), move);
  };
  events.OnPathNodeReach = [](int32_t item, const std::string& move, int32_t step) {
    CurrentItem = item;
    ExecuteOnPathNode(ItemScript(item), move, step);
  };
  events.OnAnimationFrame = [](int32_t item, const std::string& animation, int32_t frame) {
    CurrentItem = item;
    ExecuteOnAnimationFrame(ItemScript(item), animation, frame);
  };
  return events;
}

// The item's hit test against the mouse, through the hierarchy its current animation
// names; an animation without hit volumes ("*None*") or a name the item does not hold
// is never hit.
bool HitTestItem(TItemCoreStuff& item) {
  if (item.currentAnimation < 0 || item.currentAnimation >= kMaxItemAnimations) return false;
  const TItemAnimation& animation = item.animation[static_cast<size_t>(item.currentAnimation)];
  if (animation.m_BoundingHierarchyName == "*None*" || item.m_BoundingHierarchy == nullptr) return false;
  auto* hierarchy = dynamic_cast<TBoundingHierarchy*>(item.m_BoundingHierarchy->getValue(animation.m_BoundingHierarchyName));
  if (hierarchy == nullptr) return false;
  if (item.m_WorldMatrix == nullptr) item.m_WorldMatrix = TMatrixPtr(new TMatrix());
  if (item.m_InvertWorldMatrix == nullptr) item.m_InvertWorldMatrix = TMatrixPtr(new TMatrix());
  TMatrix& world = *item.m_WorldMatrix;
  world.MakeIdentityMatrix();
  world.Translate(-animation.m_CenterX, -animation.m_CenterY, 0.0f);
  world.Scale(item.SizeX, item.SizeY, 1.0f);
  world.Rotate(item.Angle * 180.0f / kPi);
  world.Translate(item.X * 1024.0f, item.Y * 768.0f, 0.0f);
  *item.m_InvertWorldMatrix = world;
  item.m_InvertWorldMatrix->Invert();
  hierarchy->UpdateBoundingVolumes(item.m_WorldMatrix.get(), item.m_InvertWorldMatrix.get(), nullptr);
  return hierarchy->Intersect(FrameMouseX * 1024.0f, FrameMouseY * 768.0f, 0.0f);
}

void StepShake(float t) {
  if (!ShakeActive) {
    ShakeOffsetX = 0.0f;
    ShakeOffsetY = 0.0f;
    return;
  }
  const int32_t half = ShakeAmplitude / 2;
  const float width = static_cast<float>(std::max(ScreenWidth, 1));
  const float height = static_cast<float>(std::max(ScreenHeight, 1));
  ShakeOffsetX = static_cast<float>(Random(ShakeAmplitude) - half) / width;
  ShakeOffsetY = static_cast<float>(Random(ShakeAmplitude) - half) / height;
  if (!ShakeEndless) {
    ShakeTimeLeft -= t;
    if (ShakeTimeLeft < 0.0f) ShakeActive = false;
  }
}

// Frame animation of one item for a frame of t ms.
void StepFrames(int32_t index, float t, const std::string& script) {
  TItemCoreStuff* item = GetWorldItem(index);
  if (item == nullptr) return;
  item->currentFrameChrono += t;
  if (t <= 0.0f || item->currentAnimation < 0 || item->currentAnimation >= kMaxItemAnimations) return;
  int32_t animationIndex = item->currentAnimation;
  while (true) {
    item = GetWorldItem(index);
    if (item == nullptr || item->currentAnimation != animationIndex) return;
    const TItemAnimation& animation = item->animation[static_cast<size_t>(animationIndex)];
    const float duration = static_cast<float>(animation.FrameDuration);
    if (duration <= 0.0f || item->currentFrameChrono < duration) return;
    item->currentFrameChrono -= duration;
    if (animation.FrameEnd < animation.FrameStart) {
      item->currentFrame -= 1;
      if (item->currentFrame < animation.FrameEnd) item->currentFrame = animation.FrameLoop ? animation.FrameStart : animation.FrameEnd;
    } else {
      item->currentFrame += 1;
      if (item->currentFrame > animation.FrameEnd) item->currentFrame = animation.FrameLoop ? animation.FrameStart : animation.FrameEnd;
    }
    RaiseAnimationFrame(index, script);
    item = GetWorldItem(index);
    // A remainder equal to the duration waits for the next update.
    if (item == nullptr || !(item->currentFrameChrono > duration)) return;
  }
}

// The step's animation replaces the current one when the step names another.
void StepAnimation(int32_t index, const std::string& script) {
  TItemCoreStuff* item = GetWorldItem(index);
  if (item == nullptr) return;
  if (item->currentMove < 0 || item->currentMove >= item->nbMoves ||
      item->currentMove >= static_cast<int32_t>(item->move.size())) {
    return;
  }
  const TItemMove& move = item->move[static_cast<size_t>(item->currentMove)];
  if (item->currentStep < 0 || item->currentStep >= move.nbSteps ||
      item->currentStep >= static_cast<int32_t>(move.step.size())) {
    return;
  }
  const int32_t id = move.step[static_cast<size_t>(item->currentStep)].animation.id;
  if (id == item->currentAnimation) return;
  if (id < 0 || id >= kMaxItemAnimations) return;
  item->currentAnimation = id;
  item->currentFrame = item->animation[static_cast<size_t>(id)].FrameStart;
  item->currentFrameChrono = 0.0f;
  RaiseAnimationFrame(index, script);
}

bool InLocation(const TItemCoreStuff& item, int32_t location) { return item.location.id == location; }

bool InMoveLocations(const TItemCoreStuff& item) {
  return MovingLocation && (InLocation(item, MoveTargetLocation) || InLocation(item, MoveMiddleLocation));
}

// Cursor kinds that keep the held item after a click: the arrow, vignette, in, out and
// exit-painting cursors.
bool KeepsHeldItem(int32_t kind) { return (kind >= 2 && kind <= 12) || kind == 15; }

}  // namespace

void InitializeScreenSet() {
  AssertMainThread();
  ShowScreenPending = true;
  ClearParticles();
  for (int32_t i = 0; i < CurrentScreenSet.nbItems; ++i) {
    TItemCoreStuff* item = GetWorldItem(i);
    if (item == nullptr) break;
    item->isMouseOver = false;
    CurrentItem = i;
    if (item->handleEvent[EVT_ONANIMATIONFRAME]) {
      std::string script;
      if (currentLevelDisplay != nullptr) {
        script = ItemScript(i);
      } else {
        CompileItemScript(CodeToString(item->source), script);
      }
      RaiseAnimationFrame(i, script);
      item = GetWorldItem(i);
      if (item == nullptr) break;
    }
    TItemPose pose = CurrentPoseOf(*item);
    GetItemPathCoord(*item, item->currentMove, item->currentStep, 0.0f, pose);
    SetCurrentPose(*item, pose);
  }
}

void UpdateWorld(float timeFactor) { UpdateWorldFor(static_cast<float>(getFrameDuration()) * timeFactor); }

void UpdateWorldFor(float t) {
  AssertMainThread();
  TLevelCoreStuff& level = CurrentScreenSet;
  // Nothing is clicked and no location move has started yet this frame.
  ItemClicked = -1;
  LocationMoveStarted = false;
  // The screen shake.
  StepShake(t);
  // Idle countdown, then the load and unload events.
  for (int32_t i = 0; i < level.nbItems; ++i) {
    TItemCoreStuff* item = GetWorldItem(i);
    if (item == nullptr) break;
    if (item->IdleCoef > 0) item->IdleCoef -= 1;
    if (item->IdleCoef != 0) continue;
    CurrentItem = i;
    if (ScreenSetUnloadPending && item->handleEvent[EVT_ONSCREENSETUNLOAD]) ExecuteOnScreenSetUnload(ItemScript(i));
    if (ScreenSetLoadPending && HasEvent(i, EVT_ONSCREENSETLOAD)) {
      CurrentItem = i;
      ExecuteOnScreenSetLoad(ItemScript(i));
    }
  }
  // A loaded screen set brings the world to life; one being unloaded stops it and its warbles.
  if (ScreenSetLoadPending) WorldLive = true;
  if (ScreenSetUnloadPending) {
    WorldLive = false;
    StopAllWarbles(level);
  }
  if (!MenuOpen && !VignetteOpen) {
    // Hover reset.
    for (int32_t i = 0; i < level.nbItems; ++i) {
      TItemCoreStuff* item = GetWorldItem(i);
      if (item == nullptr) break;
      const bool away = !InLocation(*item, level.currentLocation) && !ScreenSetChangePending && item->layer != 0 &&
                        !InMoveLocations(*item);
      if (!item->active || away) item->isMouseOver = false;
    }
    // Item pass.
    int32_t hover = -1;
    int32_t click = -1;
    int32_t clickZ = -100000;
    std::string clickScript;
    const TItemPathEvents pathEvents = WorldPathEvents();
    for (int32_t i = 0; i < level.nbItems; ++i) {
      TItemCoreStuff* item = GetWorldItem(i);
      if (item == nullptr) break;
      const bool placed = InLocation(*item, level.currentLocation) || ScreenSetChangePending || item->layer == 0 ||
                          InMoveLocations(*item);
      if (!placed || !item->active || item->IdleCoef != 0 || item->currentAnimation < 0 || item->currentMove < 0) {
        continue;
      }
      const std::string script = ItemScript(i);
      // A disable countdown that runs out hides and deactivates the item.
      if (item->DisableCoef > 0) {
        item->DisableCoef -= 1;
        if (item->DisableCoef == 0) {
          item->active = false;
          item->visible = false;
        }
      }
      // An item of layer 0 is drawn relative to its own location: its emitters are offset by
      // half the background shift between that location and the current one.
      CurrentItem = i;
      float offX = 0.0f;
      float offY = 0.0f;
      if (item->layer == 0) {
        const int32_t own = item->location.id;
        const int32_t current = level.currentLocation;
        if (own >= 0 && own < kMaxLocations && current >= 0 && current < kMaxLocations) {
          offX = static_cast<float>(level.location[static_cast<size_t>(own)].BgX - level.location[static_cast<size_t>(current)].BgX) * 0.5f;
          offY = static_cast<float>(level.location[static_cast<size_t>(own)].BgY - level.location[static_cast<size_t>(current)].BgY) * 0.5f;
        }
      }
      const bool wasOver = item->isMouseOver;
      // Hit test, only where nothing above took the pointer and no transition runs.
      TMouseHandler* handler = WorldMouseHandler();
      const bool testable = !NonInteractive && item->active && item->visible &&
                            (InLocation(*item, level.currentLocation) || item->layer == 0) &&
                            (handler == nullptr || !handler->m_MouseOverAlreadyProcessed) && TransitionsClear();
      item->isMouseOver = testable && HitTestItem(*item);
      // The item must be shown in the layers the hit test looks at.
      item->isMouseOver = item->isMouseOver && (item->displayMask & HitTestMask) != 0;
      // Mouse-over lost, and the top-most hovered item (no hover while a dialog is up).
      const bool dialogUp = DialogUp();
      if (!dialogUp) {
        if (wasOver && !item->isMouseOver && item->handleEvent[EVT_ONMOUSEOVERLOST]) {
          ExecuteOnMouseOverLost(script, GetItemNameOnCursor(), CurrentLens);
          item = GetWorldItem(i);
          if (item == nullptr) break;
        }
        if (item->isMouseOver) {
          const TItemCoreStuff* best = GetWorldItem(hover);
          if (hover == -1 || best == nullptr || best->zOrder <= item->zOrder) hover = i;
        }
      }
      // A click goes to the top-most item with a click event.
      if (WorldClick && item->isMouseOver && !NonInteractive && !MenuOpen && !VignetteOpen && !MovingLocation &&
          !ScreenSetChangePending && !ClickConsumed && !MouseOverVignette() && !DialogUp() && TransitionsClear()) {
        // A click on the hint item walks the hint steps again and clears the hint.
        if (i == level.HintItem) {
          ProcessHintedItem();
          item = GetWorldItem(i);
          if (item == nullptr) break;
        }
        if (item->handleEvent[EVT_ONPHOTO] && item->DisableCoef == 0 && item->zOrder >= clickZ) {
          clickZ = item->zOrder;
          click = i;
          clickScript = script;
        }
        HeldItemDropPending = false;
      }
      // The path start event.
      PlayItemPathStart(i, pathEvents);
      // The screen show and exit events (a script may have freed the item).
      item = GetWorldItem(i);
      if (item == nullptr) break;
      if (item->handleEvent[EVT_ONPLAYERSHOWSCREEN] && ShowScreenPending && InLocation(*item, level.currentLocation)) {
        CurrentItem = i;
        ExecuteOnPlayerShowScreen(script);
        item = GetWorldItem(i);
        if (item == nullptr) break;
      }
      if (item->handleEvent[EVT_ONPLAYEREXITSCREEN] && ExitScreenPending && InLocation(*item, level.currentLocation)) {
        CurrentItem = i;
        ExecuteOnPlayerExitScreen(script);
      }
      // The path step.
      StepItemPath(i, t, pathEvents);
      // The item's particle emitters follow it.
      item = GetWorldItem(i);
      if (item == nullptr) break;
      TGameEngine* engine = PublishedGameEngine();
      TParticleEngine* particles = engine != nullptr ? engine->ParticleEngine() : nullptr;
      if (item->m_NumEmitters > 0 && particles != nullptr) {
        for (size_t e = 0; e < item->m_Emitters.size(); ++e) {
          const std::string& name = item->m_Emitters[e];
          if (name.empty()) continue;
          particles->SetEmitterPosition(name, (item->X + offX) * 1024.0f, (item->Y + offY) * 768.0f);
          if (item->m_EmitterInheritItemRotation[e]) particles->SetEmitterRotation(name, item->Angle * 180.0f / kPi);
          particles->UpdateEmitter(name, FrameElapsedTime);
        }
      }
      // Frame events, then the animation step.
      StepFrames(i, t, script);
      StepAnimation(i, script);
    }
    // The level's own nodes above the hovered item take the mouse first.
    TGameEngine* engine = PublishedGameEngine();
    TLevelSceneGraphManager* levels = engine != nullptr ? engine->LevelSceneGraphManager() : nullptr;
    TBaseLevelSceneGraph* levelObject = levels != nullptr ? levels->GetCurrentLevel() : nullptr;
    TMouseHandler* handler = WorldMouseHandler();
    if (levelObject != nullptr && handler != nullptr && !NonInteractive && !MenuOpen && !VignetteOpen &&
        !MovingLocation && !ScreenSetChangePending && !MouseOverVignette() && !DialogUp() && TransitionsClear()) {
      const TItemCoreStuff* hovered = GetWorldItem(hover);
      if (hovered == nullptr) {
        levelObject->UpdateMouseEvents(handler, INT32_MIN, 0);
      } else {
        const bool taken = levelObject->UpdateMouseEvents(handler, hovered->zOrder, hovered->layer);
        // A node that had the pointer last frame but lies below the item was not visited
        // and so could not let go of it: unless a node took the pointer this frame, the
        // item has it (else a move from such a node straight onto the item, within one
        // frame, would leave every click on the item cancelled until the pointer left it).
        if (!taken || !handler->m_MouseOverAlreadyProcessed) {
          if (handler->m_CurrentMouseOverTarget != nullptr) {
            handler->m_CurrentMouseOutTarget = handler->m_CurrentMouseOverTarget;
            handler->m_ExecuteMouseOutEvent = true;
          }
          handler->m_CurrentMouseOverTarget = nullptr;
        }
        if (handler->m_CurrentMouseOverTarget != nullptr) {
          hover = -1;
          click = -1;
        }
      }
    }
    // The mouse-over event of the hovered item.
    if (hover != -1 && HasEvent(hover, EVT_ONMOUSEOVER)) {
      CurrentItem = hover;
      ExecuteOnMouseOver(ItemScript(hover), GetItemNameOnCursor(), CurrentLens);
    }
    // Scripts ran since the click was chosen: check it again.
    const TItemCoreStuff* clicked = GetWorldItem(click);
    if (clicked != nullptr && clicked->handleEvent[EVT_ONPHOTO] && clicked->DisableCoef == 0) {
      CurrentItem = click;
      InPhotoEvent = true;
      ExecuteOnPhoto(clickScript, GetItemNameOnCursor(), CurrentLens);
      ClickConsumed = true;
      // The event may have changed the current item, its cursor or the held item.
      const TItemCoreStuff* current = GetWorldItem(CurrentItem);
      const int32_t kind = current != nullptr ? current->specificCursor : 0;
      if (!KeepsHeldItem(kind) && !HeldItemChanged) {
        if (TInventoryManager* inventory = CurrentPlayerInventory()) inventory->SetItemOnCursor(nullptr, true);
      }
      ItemUnderMouse = GetItemUnderMouse();
      InPhotoEvent = false;
      ItemClicked = click;
      HeldItemDropPending = false;
    }
  }
  // The one-frame flags are spent.
  ShowScreenPending = false;
  ExitScreenPending = LocationMoveStarted;
  ScreenSetLoadPending = false;
  ScreenSetUnloadPending = false;
}

int32_t GetItemUnderMouse() {
  int32_t best = -999999;
  int32_t result = -1;
  for (int32_t i = 0; i < CurrentScreenSet.nbItems; ++i) {
    const TItemCoreStuff* item = GetWorldItem(i);
    if (item == nullptr) break;
    if (!item->isMouseOver || !item->active || !item->visible) continue;
    const int32_t key = static_cast<int32_t>(item->layer) * 1000 + item->zOrder;
    if (best <= key) {
      best = key;
      result = i;
    }
  }
  return result;
}

void StopWarble(TItemCoreStuff& item) {
  item.m_EnableWarble = false;
  item.m_WarbleGridPoints.clear();
  item.m_WarbleNumXGridPoints = 0;
  item.m_WarbleNumYGridPoints = 0;
}

void StopAllWarbles(TLevelCoreStuff& level) {
  for (int32_t i = 0; i < level.nbItems && i < static_cast<int32_t>(level.item.size()); ++i)
    StopWarble(level.item[static_cast<size_t>(i)]);
}
