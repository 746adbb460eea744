#pragma once
// Content names to host paths.
//
// Content names arrive as Windows names: backslashes or slashes, any letter case, a
// leading backslash or a drive letter ("DATA\music\MusicSequences.xml",
// "\data\Art\line.png", "data/images/a.png"). They are always relative to the content
// root, the game's data folder (by default the current folder).
//
// ResolveContentPath maps such a name to a host path below the content root:
//  - "\" becomes "/", a leading separator or drive letter is dropped, "." and empty
//    components are skipped;
//  - a name with a ".." component is refused (empty result), so no name ever leaves the
//    content root; an absolute name is taken relative to the content root as well;
//  - when the exact path exists it is the result at once (one stat); otherwise each
//    component is matched against its folder's listing without regard to ASCII case.
//    Listings are cached and re-read when a folder's modification time changes.
//  - when no file matches, the result is the best host path for creating it: the
//    components that exist in their on-disk case, the rest as given.
//
// The engine's file functions (archive, binary files) take both content names and host
// paths that the engine made itself (files extracted from the archive, saves in the
// per-user folder, BaseFolder + "/" + a content name). ResolveFileName accepts an
// absolute path only when it lies inside the content root or a folder added with
// AddHostFolder (the settings add the program folder and the per-user storage folder, the
// archive its extraction folder); the rest below that folder is matched as above. Every
// other name is a content name.
#include <string>

// The program folder.
extern std::string BaseFolder;

// Sets the content root; an empty folder means the current folder. Clears the cache.
void SetContentRoot(const std::string& folder);
// The content root as set ("" = the current folder).
std::string ContentRoot();

// The host path for a content name; "" when the name is empty or refused. exists (when
// given) tells whether a regular file is at the result.
std::string ResolveContentPath(const std::string& name, bool* exists = nullptr);

// Like ResolveContentPath, but an absolute host path inside one of the engine's own
// folders (see above) is kept in that folder.
std::string ResolveFileName(const std::string& name, bool* exists = nullptr);

// Whether a content name or engine path names an existing regular file.
bool ContentFileExists(const std::string& name);

// Why the two functions above refuse a name, for a message ("its name climbs out of the
// game's folders with \"..\"", ...); "" for a name they take.
std::string RefusedNameReason(const std::string& name);

// Folders of the engine's own (for example the archive's private extraction folder)
// whose absolute paths ResolveFileName keeps as they are.
void AddHostFolder(const std::string& folder);
void RemoveHostFolder(const std::string& folder);

// Forgets the cached folder listings.
void ClearContentPathCache();
