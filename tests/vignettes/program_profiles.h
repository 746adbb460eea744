#pragma once
// Saved profiles written before the program starts, through the real profile engine on the
// sample's data (kept apart from program_process.h, whose helper shares the storage
// folder's name).
#include <string>

// The start profile "Player" with the cello jigsaw one move from solved: the billboard
// piece given, every piece but the first upright on its place, the first at its start
// (a quarter turn off, in the middle of the board).
void WriteCelloOneMoveLeftProfile(const std::string& storageFolder);

// The start profile "Player" with the pop-up book one decal short of its floor code: the
// book opened, the three symbols found, the statue raised and the spring, summer and fall
// decals on their buttons; the winter decal's slot waits.
void WritePopupBookOneDecalShortProfile(const std::string& storageFolder);
