#pragma once
// Maintenance tools for the people who build the content: each works on every .level
// file of a folder at once. MigrateAllLevels rewrites files of the previous format in the
// current one, ValidateLevels logs items with missing visuals or paths, and ResetLevels
// runs every item's script main block and stores the screen set in its starting state.
// The first command-line word selects a tool; the game runs it on its data folder while
// it initialises and ends afterwards.
//
// A tool lists the folder's files whose extension is ".level" in any letter case, in the
// order the file system gives, and draws one frame per file showing which files are done.
// A file that cannot be read is logged and left as it is; the tool goes on with the next
// one. Files are rewritten through the .level writer, which replaces a file only once the
// new copy is complete. Each tool leaves the last file read as the current screen set.
// Main thread only.
#include <string>

#include "core/screen_set.h"

void MigrateAllLevels(const std::string& folder);
void ValidateLevels(const std::string& folder);
void ResetLevels(const std::string& folder);

// Copies a screen set read in the previous format into the current screen set: the
// content fields of the screen set and of every item (the item table is resized to the
// record's item count), every path node untinted (red, green and blue 255), and a copy of
// every hit-volume hierarchy stored under the copy's own name; the record keeps its own
// hierarchies. An item's current pose and its animation and path progress are not copied:
// the item keeps what it held (zeroes for a new one) until the scene is set up for play.
void MigrateLevelFromPreviousFormat(TLevelCoreStuffPrevious& previous);

// Logs an error line for each item of the current screen set whose animations name no
// visual of the screen set, that has no path, or whose paths have no node or a node
// without an animation.
void ValidateLevelItems();

// The text the running tool shows on screen: the migration appends each finished file's
// path and " PROCESSED", the other two tools show only the last one.
const std::string& LevelToolsMessage();
