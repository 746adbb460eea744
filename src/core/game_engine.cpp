#include "core/game_engine.h"

TGameEngine* GameEngine = nullptr;
