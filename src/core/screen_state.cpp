#include "core/screen_state.h"

#include "core/frame_input.h"

int32_t CurrentScreen = 0;
bool CutsceneRunning = false;

void launchScreen(int32_t screen) {
  ClearFrameLeftButton();
  CurrentScreen = screen;
}

void ManageCutsceneFrame() {}
