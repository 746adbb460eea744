#pragma once
// Globals that the game core owns and the lower layers read.
#include <string>

// The game id; the log writer and the storage folders are named after it.
extern std::string GameIdString;
