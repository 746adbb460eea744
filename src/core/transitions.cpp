/*
 * Runs a screen change as a small state machine kept in the globals below. launchCloseTransition
 * only stores the request and arms the closing fade. Each later call of ManageAndRenderTransitions
 * moves it on, from ClosingAlpha through TransitionHolding to OpeningAlpha, and both fades share
 * one colour and fade time.
 */
#include "core/transitions.h"

#include <string>

#include "core/global_data.h"
#include "core/screen_state.h"
#include "platform/logger.h"
#include "platform/render/frame_draw.h"
#include "platform/utilities.h"

float ClosingAlpha = 0.0f;
float OpeningAlpha = 0.0f;
int32_t TransitionNextScreen = -1;
uint8_t TransitionRed = 0, TransitionGreen = 0, TransitionBlue = 0;
float TransitionFadeTime = 2000.0f;
float TransitionHoldTime = 0.0f;
bool TransitionHolding = false;

namespace {

void DrawSheet(float alpha) {
  RenderSpriteColoured(0.0f, 0.0f, 1.0f, 1.0f, alpha, TransitionRed, TransitionGreen, TransitionBlue, false,
                       &WhiteSprite);
}

// One fade step of alpha towards 0. A fade time of 0 (or less) ends the fade at once
// instead of dividing by it.
float Faded(float alpha, float dt) {
  // With a fade time of 2000, a 16 ms frame takes off 0.008, so a fade from 1 lasts about 125
  // frames.
  const float next = TransitionFadeTime > 0.0f ? alpha - dt / TransitionFadeTime : 0.0f;
  return next <= 0.0f ? 0.0f : next;
}

}  // namespace

void launchCloseTransition(int32_t nextScreen, uint8_t red, uint8_t green, uint8_t blue, float fadeTime,
                           float holdTime) {
  LogStatus("Launch Closing Transition Current Screen: " + std::to_string(CurrentScreen) +
                " Next Screen:" + std::to_string(nextScreen),
            "launchCloseTransition");
  ClosingAlpha = 1.0f;
  TransitionNextScreen = nextScreen;
  TransitionRed = red;
  TransitionGreen = green;
  TransitionBlue = blue;
  TransitionFadeTime = fadeTime;
  TransitionHoldTime = holdTime;
}

void ManageAndRenderTransitions() {
  const float dt = FrameElapsedTime;
  if (OpeningAlpha > 0.0f) {
    OpeningAlpha = Faded(OpeningAlpha, dt);
    DrawSheet(OpeningAlpha);
  }
  if (ClosingAlpha > 0.0f) {
    ClosingAlpha = Faded(ClosingAlpha, dt);
    // The hold block below runs in this same call, so a hold time of 0 launches the next screen
    // without an extra frame.
    if (ClosingAlpha <= 0.0f) TransitionHolding = true;
    DrawSheet(1.0f - ClosingAlpha);
  }
  if (TransitionHolding) {
    TransitionHoldTime -= dt;
    if (TransitionHoldTime <= 0.0f) {
      TransitionHolding = false;
      if (TransitionNextScreen > -1) {
        launchScreen(TransitionNextScreen);
      } else {
        LogWarning("Tansition to same screen", "ManageAndRenderTransitions");
      }
      // Set even when no screen was launched, so the sheet still clears. The opening block has
      // already been passed, so its first step comes in the next call.
      OpeningAlpha = 1.0f;
    }
    DrawSheet(1.0f);
  }
}
