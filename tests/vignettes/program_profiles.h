#pragma once
// Saved profiles written before the program starts, through the real profile engine on the
// sample's data (kept apart from program_process.h, whose helper shares the storage
// folder's name).
#include <string>

// The start profile "Player" with the cello jigsaw one move from solved: the billboard
// piece given, every piece but the first upright on its place, the first at its start
// (a quarter turn off, in the middle of the board).
void WriteCelloOneMoveLeftProfile(const std::string& storageFolder);
