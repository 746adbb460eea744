#include "core/loading_frames.h"

#include "platform/render/frame_draw.h"

void ManageGameLoadingFrame() {}

void RenderGameLoadingFrame() { ClearScreen(0, 0, 0, 1.0f); }

void RenderPauseScreen() {
  BeginRendering();
  ClearScreen(0, 0, 0, 1.0f);
  EndRendering();
}

void RenderCutsceneFrame() { ClearScreen(0, 0, 0, 1.0f); }
