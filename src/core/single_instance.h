#pragma once
// The single-instance check: locks held for the life of the process. The session's lock
// is a lock file of the name in $XDG_RUNTIME_DIR (else the temporary folder); the data
// folder's lock is taken on the data folder the player's files live in, the folder itself.
// Each is held with an exclusive flock, which the system releases when the process ends,
// however it ends. The runtime folder's lock refuses a second copy of the same session;
// the data folder's lock refuses a second copy on the same player's files whatever its
// runtime folder (another or none), since two copies on one data folder would save over
// each other's progress.
//
// The data folder's lock needs no file: nothing planted in the folder (a link, a file of
// another user) can stand in its way, and a read-only folder is locked as well. A data
// folder that cannot be locked at all (it cannot be opened, or the system refuses the
// lock) refuses the start, with the reason: a copy that played on it unlocked could be
// overwritten by another.
//
// The lock holds the folder opened at the start, but the player's files are written by
// path: the folder taken becomes the held data folder (platform/os/held_folder.h), and
// every write of a player's file is refused once the path no longer leads to it (the
// folder moved, removed or replaced while the game runs), since another copy may then
// hold the folder at the path.
#include <string>

// Takes the lock of that name in the runtime folder. False when another process holds it.
// A lock file that cannot be made at all (a missing or read-only folder) refuses nothing:
// only a lock that another process holds refuses the start.
bool AcquireSingleInstance(const std::string& name);

// What became of the data folder's lock.
enum class TDataFolderLock {
  Taken,      // this process holds it (or no data folder was given)
  Held,       // another process holds it
  NotTaken,   // the folder could not be locked; the reason says why
};
// Takes the lock on the data folder (a folder path; "" takes nothing and refuses nothing).
// When it is not taken, reason (when given) says why: the folder and the system's error.
TDataFolderLock AcquireDataFolderInstance(const std::string& dataFolder, std::string* reason = nullptr);
// Releases the locks taken by this process (for tests; the process end releases them too).
void ReleaseSingleInstance();
// The runtime lock file's path for a name.
std::string SingleInstanceLockPath(const std::string& name);
