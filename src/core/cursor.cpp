/*
 * Drawing a cursor takes two steps. RenderCursorAndLens settles whether a cursor may show at all
 * and which kind the world suggests, then RenderItemCursor lets a scene node under the mouse
 * replace that kind and draws it, from a platform slot or from an animated set. Positions and
 * sizes are fractions of a 1024 by 768 design screen. The helpers return null when there is no
 * engine or inventory, so the functions can run before a profile exists.
 */
#include "core/cursor.h"

#include <algorithm>
#include <cmath>

#include "core/app_main.h"
#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/global_data.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/world.h"
#include "core/world_inventory.h"
#include "platform/render/cursor_gamma.h"
#include "platform/render/frame_draw.h"
#include "platform/utilities.h"
#include "scene/mouse_handler.h"
#include "scene/nodes/base_scene_node.h"
#include "services/dialog_manager.h"
#include "services/inventory_manager.h"

namespace {

TInventoryItem* HeldItem() {
  TInventoryManager* inventory = CurrentPlayerInventory();
  return inventory != nullptr ? inventory->GetItemOnCursor() : nullptr;
}

TDialogManager* Dialogs() {
  TGameEngine* engine = PublishedGameEngine();
  return engine != nullptr ? engine->DialogManager() : nullptr;
}

// The platform has no colour system cursors: the slot the platform applied shows its own
// picture, its hotspot on the mouse.
void RenderCursorSlot() {
  // CurrentCursor indexes both CursorSlots and CursorKinds below, so an out-of-range value has to
  // stop here.
  if (!MouseVisible || CurrentCursor < 0 || CurrentCursor >= CursorKindCount) return;
  TSprite& picture = CursorSlots[CurrentCursor].Sprite;
  if (picture.ColorData == nullptr || picture.Width <= 0 || picture.Height <= 0) return;
  const TCursorKind& shape = CursorKinds[CurrentCursor];
  RenderSprite(FrameMouseX - shape.hotspotX / 1024.0f, FrameMouseY - shape.hotspotY / 768.0f,
               picture.Width / 1024.0f, picture.Height / 768.0f, 1.0f, true, &picture);
}

}  // namespace

bool HardwareCursorInUse() { return HardwareCursorOption && SystemCursorsUsable; }

int32_t CursorFrameAt(float timeMs, int32_t frameDelay, int32_t frames) {
  if (frameDelay <= 0 || frames <= 0) return 0;
  // Rounding gives frame 0 half a delay at the start: with a delay of 100 and 4 frames, 40 ms
  // gives 0, 250 ms gives 2 and 350 ms gives 4, which wraps to 0.
  const double step = std::nearbyint(static_cast<double>(timeMs) / frameDelay);
  const int64_t frame = static_cast<int64_t>(step) % frames;
  // The remainder of a negative time is negative in C++; -1 of 4 frames becomes 3, a valid index.
  return static_cast<int32_t>(frame < 0 ? frame + frames : frame);
}

void RenderItemCursor(int32_t kind) {
  if (!CursorDrawingEnabled) return;
  if (MouseHandler != nullptr && MouseHandler->m_CurrentMouseOverTarget != nullptr) {
    kind = MouseHandler->m_CurrentMouseOverTarget->m_CursorID;
    if (kind == 0) kind = CursorKindPointer;
  }
  if (HardwareCursorInUse()) {
    SetMouseCursor(kind);
    RenderMouse();
    RenderCursorSlot();
    return;
  }
  if (kind < 1 || kind >= CursorKindCount) return;
  // Tested here as well as in RenderCursorAndLens, because the node under the mouse may have just
  // changed the kind to talk.
  if (kind == CursorKindTalk && HeldItem() != nullptr) return;
  TCursorSet& set = CursorSets[kind];
  if (set.nbFrames <= 0) return;
  // The count is capped at MaxCursorFrames so that the index stays inside the frame array.
  TSprite& frame = set.frame[CursorFrameAt(GameClock, set.frameDelay, std::min(set.nbFrames, MaxCursorFrames))];
  const float width = frame.Width / 1024.0f;
  const float height = frame.Height / 768.0f;
  // Other kinds are centred on the mouse: a 32-pixel-wide picture starts 16/1024 to its left. The
  // pointer's hot spot is its top-left corner, the hand's lies 4 pixels in and 7 down.
  float x = FrameMouseX - width / 2.0f;
  float y = FrameMouseY - height / 2.0f;
  if (kind == CursorKindPointer) {
    x = FrameMouseX;
    y = FrameMouseY;
  } else if (kind == CursorKindHand) {
    x = FrameMouseX - 4.0f / 1024.0f;
    y = FrameMouseY - 7.0f / 768.0f;
  }
  RenderSprite(x, y, width, height, 1.0f, true, &frame);
}

void RenderCursorAndLens() {
  TDialogManager* dialogs = Dialogs();
  if (dialogs != nullptr && dialogs->IsDialogUp()) {
    RenderItemCursor(CursorKindPointer);
    return;
  }
  if (MovingLocation || ScreenSetChangePending) return;
  if (dialogs != nullptr && dialogs->IsMousedOver()) return;
  const TInventoryItem* held = HeldItem();
  if (held != nullptr && !held->m_RenderCursor) return;
  if (held != nullptr && RedRingDisplay) return;
  int32_t kind = 0;
  // While input is blocked or a menu is open the kind stays 0, which is drawn as the pointer.
  if (!NonInteractive && !MenuOpen) {
    if (const TItemCoreStuff* item = GetWorldItem(GetItemUnderMouse())) kind = item->specificCursor;
  }
  if (kind == 0) {
    RenderItemCursor(CursorKindPointer);
  } else if (kind == CursorKindTalk) {
    if (held == nullptr) RenderItemCursor(CursorKindTalk);
  } else {
    RenderItemCursor(kind);
  }
}

void RenderLensContents() {}

void AttachNodeToCursor(TBaseSceneNode* node) {
  if (CursorLayer != nullptr) CursorLayer->AddChild(node, true);
}

void ClearNodeOnCursor() {
  if (CursorLayer != nullptr) CursorLayer->ClearChildren(false, false);
}

std::string GetItemNameOnCursor() {
  TInventoryManager* inventory = CurrentPlayerInventory();
  return inventory != nullptr ? inventory->GetItemOnCursorName() : std::string();
}

bool HasMouseMoved() {
  if (MouseHandler == nullptr) return false;
  const float dx = MouseHandler->m_NewMousePos.X() - MouseHandler->m_OldMousePos.X();
  const float dy = MouseHandler->m_NewMousePos.Y() - MouseHandler->m_OldMousePos.Y();
  // Compares squares, which avoids a root: a move of (1, 1) gives 2 and does not count, (2, 0)
  // gives 4 and does.
  return dx * dx + dy * dy >= 3.0f;
}
