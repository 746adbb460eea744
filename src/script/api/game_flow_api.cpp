#include "script/api/game_flow_api.h"

#include "platform/utilities.h"

void ExitGame() { GameRunning = false; }
