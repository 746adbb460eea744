#include "core/game_globals.h"

std::string GameIdString = "ScrivelII-CE";
