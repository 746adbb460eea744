#include "core/cursor.h"

#include <cmath>

#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/global_data.h"
#include "core/world.h"
#include "platform/render/cursor_gamma.h"
#include "platform/render/frame_draw.h"
#include "platform/utilities.h"
#include "scene/mouse_handler.h"
#include "services/dialog_manager.h"

int32_t CursorFrameAt(float timeMs, int32_t frameDelay, int32_t frames) {
  if (frameDelay <= 0 || frames <= 0) return 0;
  const double step = std::nearbyint(static_cast<double>(timeMs) / frameDelay);
  const int64_t frame = static_cast<int64_t>(step) % frames;
  return static_cast<int32_t>(frame < 0 ? frame + frames : frame);
}

void RenderItemCursor(int32_t kind) {
  if (!CursorDrawingEnabled) return;
  if (MouseHandler != nullptr && MouseHandler->m_CurrentMouseOverTarget != nullptr) {
    kind = MouseHandler->m_CurrentMouseOverTarget->m_CursorID;
    if (kind == 0) kind = CursorKindPointer;
  }
  if (HardwareCursorOption) {
    SetMouseCursor(kind);
    RenderMouse();
    return;
  }
  if (kind < 1 || kind >= CursorKindCount) return;
  TCursorSet& set = CursorSets[kind];
  if (set.nbFrames <= 0) return;
  TSprite& frame = set.frame[CursorFrameAt(GameClock, set.frameDelay, set.nbFrames)];
  const float width = frame.Width / 1024.0f;
  const float height = frame.Height / 768.0f;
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
  TGameEngine* engine = PublishedGameEngine();
  if (engine != nullptr && engine->DialogManager() != nullptr && engine->DialogManager()->IsDialogUp()) {
    RenderItemCursor(CursorKindPointer);
    return;
  }
  if (MovingLocation || ScreenSetChangePending) return;
  RenderItemCursor(CursorKindPointer);
}

void ClearNodeOnCursor() {
  if (CursorLayer != nullptr) CursorLayer->ClearChildren(false, false);
}
