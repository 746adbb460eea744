/*
 * Turns raw mouse and keyboard samples into the per-frame globals. UpdateFrameInput collects the
 * samples and hands them to StepFrameInput, which compares them with what the previous step
 * stored. That makes one step per frame a rule: a second one in the same frame would already find
 * the key up in the stored state and wipe out its release.
 */
#include "core/frame_input.h"

#include <SDL.h>

#include "platform/input.h"
#include "platform/render/renderer.h"

float FrameMouseX = 0.0f;
float FrameMouseY = 0.0f;
bool FrameLeftHeld = false;
bool FramePreviousLeftHeld = false;
bool FrameLeftClick = false;
bool FrameMiddleClick = false;
bool FrameEscapePressed = false;
bool FrameCtrlHeld = false;
const int32_t FrameTrackedKeys[14] = {SDLK_a, SDLK_c, SDLK_d, SDLK_h, SDLK_i,         SDLK_m, SDLK_o,
                                      SDLK_p, SDLK_r, SDLK_s, SDLK_t, SDLK_BACKQUOTE, SDLK_q, SDLK_ESCAPE};
bool FrameKeyReleased[FrameKeyCount] = {};
bool FrameKeyHeldLastFrame[FrameKeyCount] = {};

static_assert(FrameKeyCount == SDLK_LAST, "key tables are indexed by SDL key code");

bool IsKeyReleased(int32_t sdlKey) { return sdlKey >= 0 && sdlKey < FrameKeyCount && FrameKeyReleased[sdlKey]; }

// With side bars the pointer is measured inside the picture and pinned to its edges. Width 1000
// and stretchRatio 0.75 give bars of 125 pixels: x = 125 gives 0, x = 500 gives 375 / 750 = 0.5, x
// = 875 gives 1. Without bars x is not clamped, and y never is.
void FrameMousePosition(int32_t x, int32_t y, int32_t width, int32_t height, float stretchRatio, float& mouseX,
                        float& mouseY) {
  if (width <= 0 || height <= 0) {
    mouseX = 0.0f;
    mouseY = 0.0f;
    return;
  }
  if (stretchRatio < 1.0f) {
    const float bar = (1.0f - stretchRatio) / 2.0f * static_cast<float>(width);
    if (static_cast<float>(x) <= bar) {
      mouseX = 0.0f;
    } else if (static_cast<float>(x) >= static_cast<float>(width) - bar) {
      mouseX = 1.0f;
    } else {
      mouseX = (static_cast<float>(x) - bar) / (static_cast<float>(width) - 2.0f * bar);
    }
  } else {
    mouseX = static_cast<float>(x) / static_cast<float>(width);
  }
  mouseY = static_cast<float>(y) / static_cast<float>(height);
}

void StepFrameInput(const TMouse& sample, int32_t width, int32_t height, float stretchRatio, bool leftReleased,
                    bool middleReleased, const bool* keysHeldNow) {
  FrameMousePosition(sample.X, sample.Y, width, height, stretchRatio, FrameMouseX, FrameMouseY);
  FramePreviousLeftHeld = FrameLeftHeld;
  FrameLeftHeld = sample.Left;
  FrameLeftClick = leftReleased;
  FrameMiddleClick = middleReleased;
  // Must come before the loop, which overwrites Escape's entry in FrameKeyHeldLastFrame; after it
  // the press could no longer be detected.
  FrameEscapePressed = !FrameKeyHeldLastFrame[SDLK_ESCAPE] && keysHeldNow[SDLK_ESCAPE];
  for (int32_t key : FrameTrackedKeys) {
    FrameKeyReleased[key] = FrameKeyHeldLastFrame[key] && !keysHeldNow[key];
    FrameKeyHeldLastFrame[key] = keysHeldNow[key];
  }
  FrameCtrlHeld = keysHeldNow[SDLK_LCTRL] || keysHeldNow[SDLK_RCTRL];
}

void UpdateFrameInput() {
  TMouse sample;
  GetMouseInput(sample);
  // Starts all false; the tracked keys and the two Ctrl keys filled in below are the only entries
  // StepFrameInput reads.
  bool held[FrameKeyCount] = {};
  for (int32_t key : FrameTrackedKeys) held[key] = GetSystemKeyState(key);
  held[SDLK_LCTRL] = GetSystemKeyState(SDLK_LCTRL);
  held[SDLK_RCTRL] = GetSystemKeyState(SDLK_RCTRL);
  StepFrameInput(sample, ScreenWidth, ScreenHeight, PictureWidth, MouseLeftReleased, MouseMiddleReleased, held);
}

// A button still down at the next step then reads as held now but not in the previous frame, like
// a fresh press.
void ClearFrameLeftButton() {
  FrameLeftHeld = false;
  FramePreviousLeftHeld = false;
  FrameLeftClick = false;
}
