#pragma once
// A private temporary folder: created anew below the system temporary folder with a
// unique name per process and owner-only rights (0700), so no other user can read,
// plant or replace files in it.
//
// The process that made the folder holds an exclusive flock on it (the folder itself,
// opened) for as long as it uses it; the system drops the hold when the process ends,
// however it ends. It also marks the folder as its own, with a file of a fixed name
// (kPrivateTempMarker) put inside right after the folder is made and held, before
// anything else goes in. A marked folder of the same kind that nobody holds is therefore
// the leftover of a run that was killed or crashed before it could remove its folder,
// and the next start removes it; a folder without the mark is never removed, whatever
// its name and rights, since nothing shows it was made here.
#include <string>
#include <vector>

// The name of the mark inside every such folder; nothing else may be put there under it.
extern const char* const kPrivateTempMarker;

struct TPrivateTempFolder {
  std::string path;  // "" when no folder could be made
  int hold = -1;     // the folder, opened and locked
};

// Creates "<system temp>/<prefix>-XXXXXX", holds and marks it; path "" when it fails.
TPrivateTempFolder CreatePrivateTempFolder(const std::string& prefix);
// Removes the folder's mark and then the folder when nothing else is left in it (what its
// owner put there is the owner's to remove first), and lets go of it. False when the
// folder stays.
bool RemovePrivateTempFolder(TPrivateTempFolder& folder);
// Lets go of the folder (after its owner has emptied and removed it).
void ReleasePrivateTempFolder(TPrivateTempFolder& folder);
// Removes the "<prefix>-XXXXXX" folders below the system temporary folder that no process
// holds: only real folders (no links) of this user with exactly such a name, owner-only
// rights, this user's mark and nothing but files inside; the files go first. Everything
// else is left alone. The removed folders.
std::vector<std::string> RemoveLeftoverPrivateTempFolders(const std::string& prefix);
