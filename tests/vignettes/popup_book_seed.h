#pragma once
// The saved game the pop-up book's program row starts from, written apart from the tests
// that include program_process.h (its helpers share names with the engine's globals).
#include <string>

// Gives the saved profile "Player" a pop-up book one decal short of its floor code: the
// book opened, the three symbols found, the statue raised and the spring, summer and fall
// decals on their buttons; the winter decal's slot waits. Empty when written, else what
// went wrong.
std::string SeedPopupBookOneDecalShort(const std::string& storageFolder, const std::string& contentRoot);
