#pragma once
// Screen transitions: a full-screen sheet of one colour fades in over the old picture
// (the closing fade), stays for a hold time, the next screen is launched, and the sheet
// fades out over the new picture (the opening fade). Main thread only.
#include <cstdint>

// 1 - the sheet's opacity while the closing fade runs; 0 when none runs.
extern float ClosingAlpha;
// The sheet's opacity while the opening fade runs; 0 when none runs.
extern float OpeningAlpha;
// The screen launched at the end of the hold; -1 or below: none.
extern int32_t TransitionNextScreen;
extern uint8_t TransitionRed, TransitionGreen, TransitionBlue;
extern float TransitionFadeTime;  // ms, both fades
extern float TransitionHoldTime;  // ms left of the hold
extern bool TransitionHolding;

void launchCloseTransition(int32_t nextScreen, uint8_t red, uint8_t green, uint8_t blue, float fadeTime,
                           float holdTime);
// Once per rendered frame, after everything else: advances both fades by the engine's
// frame time, launches the next screen at the end of the hold (before this frame's sheet
// is drawn) and draws the sheets.
void ManageAndRenderTransitions();
