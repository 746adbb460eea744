#pragma once
// The single-instance check: named locks held for the life of the process. The name
// becomes a lock file in $XDG_RUNTIME_DIR (else the temporary folder), and another of the
// same name in the data folder the player's files live in; each is held with an exclusive
// flock, which the system releases when the process ends, however it ends. The runtime
// folder's lock refuses a second copy of the same session; the data folder's lock refuses
// a second copy on the same player's files whatever its runtime folder (another or none),
// since two copies on one data folder would save over each other's progress.
#include <string>

// Takes the lock of that name in the runtime folder. False when another process holds it.
// A lock file that cannot be made at all (a missing or read-only folder) refuses nothing:
// only a lock that another process holds refuses the start.
bool AcquireSingleInstance(const std::string& name);
// Takes the lock of that name in the data folder, the same way.
bool AcquireDataFolderInstance(const std::string& name, const std::string& dataFolder);
// Releases the locks taken by this process (for tests; the process end releases them too).
void ReleaseSingleInstance();
// The lock files' paths for a name.
std::string SingleInstanceLockPath(const std::string& name);
std::string DataFolderLockPath(const std::string& name, const std::string& dataFolder);
