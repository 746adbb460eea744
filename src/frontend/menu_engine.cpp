#include "frontend/menu_engine.h"

#include "platform/utilities.h"

// The pause menu starts with a fresh frame rate, so the time spent opening it is not
// taken as one long frame.
void TMenuEngine::ShowPauseMenu() { ResetFrameRate(); }
