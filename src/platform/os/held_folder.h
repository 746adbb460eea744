#pragma once
// The data folder this process holds: the folder its single-instance lock was taken on at
// the start, kept open for as long as the lock stands.
//
// The player's files are written by path, and a path can come to lead elsewhere while the
// game runs: the folder moved, removed, or replaced by another folder or by a link to one.
// Another copy of the game may then start on the path and hold the folder it finds there.
// A copy never writes into a folder it does not hold, so every writer of a player's file
// (WriteFileBeside, FileCopy, a save's commit, the profile folders' making, moving and
// removing) asks first: the folder at the held path must still be the held one, the same
// device and inode (a link that leads to it is the same folder). Otherwise the write is
// refused and said: in the log at each refusal, and on standard error at the first, since
// the log may be the last thing anybody reads (and the exit save's failure follows there).
// The writers ask right before they create a file and again right before the rename that
// puts it in place, so only a folder swapped in that moment goes unseen.
#include <string>

// From now on writes are checked against the folder open as fd (the caller keeps it open
// while it is held) that was opened at path.
void HoldDataFolder(int fd, const std::string& path);
// No folder is held any more: writes are not checked.
void ReleaseHeldDataFolder();
// True when no data folder is held, or the folder at its path is still the held one.
// Otherwise false, with the reason (when asked for): the folder and what became of it.
bool DataFolderStillHeld(std::string* reason = nullptr);
// For a write about to happen (what: the file or folder written, moved or removed): true
// when it may go on. A refusal is logged under logSource as "Refused to write <what>: "
// and the reason; the first one of the run is written to standard error as well.
bool MayWritePlayerFile(const std::string& what, const char* logSource);
