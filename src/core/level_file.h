#pragma once
// .level files: the screen-set model written field by field, little-endian, no tags and
// no padding. The game's content screen sets and the player's saved copies of them share
// this one format. The reader also takes the previous format, whose items lack the
// Red, Green and Blue bytes of their current pose.
//
// The reader checks every count and string length against the model's limits before
// using it and refuses a file that breaks one (logged, the screen set left empty); a
// file that ends early raises "Error reading out of EOF", as does a count of entries
// that the rest of the file cannot hold. The writer stores the file under a temporary
// name beside the target and renames it over the target once it is complete, so an
// interrupted save never leaves half a file; unused string bytes are written as zeros,
// so equal screen sets give equal files.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/screen_set.h"

// The resolved path of the .level file that LoadScreenSetFromFile read last; a read of
// the same path is skipped. Empty at start; emptied where a screen set must be read
// afresh, and after a read that failed.
extern std::string loadedScreenSetFile;
// A location requested by the screen-set change functions of the scripts; the reader
// opens the screen set there (when it has such a location) and empties it.
extern std::string nextLocationName;

// What the reader tells other subsystems. Each is optional; unset, nothing is told.
struct TScreenSetFileHooks {
  // The glint manager's screen-set change.
  std::function<void()> OnLevelChanged;
  // The previous-format reader read a record of this many items: the current level
  // display, when one exists, resizes its item table to match (the level cache
  // installs it).
  std::function<void(int32_t nbItems)> OnPreviousScreenSetRead;
};
extern TScreenSetFileHooks ScreenSetFileHooks;

// Writes the current screen set to fileName, replacing the file. Sets the format word
// to 40, each item's script size to its byte count and each glowFactor to 0. False,
// with an error logged and the old file left as it was, when it cannot be written.
bool SaveScreenSetToFile(const std::string& fileName);

// Reads fileName (a file on disk, else the data archive) into the current screen set.
// False when the file was refused (the screen set is then empty) or when there is
// nothing to read; true when it was read or is the file read last (which is not read
// again). A file that
// ends early raises "Error reading out of EOF" (the screen set is then empty too).
bool LoadScreenSetFromFile(const std::string& fileName);

// Reads a file of the previous format into level (for the migration tool). The record
// is changed only when the whole file was read. False when the file is missing or was
// refused; a file that ends early raises "Error reading out of EOF".
bool LoadPreviousScreenSetFromFile(const std::string& fileName, TLevelCoreStuffPrevious& level);

// Reads the visual table from the head of the .level file at path (its count at byte
// kVisualCountOffset, then the blocks), as the level cache does without reading the
// rest. A file that cannot be opened, a count outside 0..400 or one whose blocks the
// file cannot hold gives no visuals, a logged error and false.
bool ReadScreenSetVisuals(const std::string& path, std::vector<TVisualEntry>& visuals);
constexpr int32_t kVisualCountOffset = 262;

// Sizes of the stored blocks, in bytes.
constexpr int32_t kKeyWordBlockSize = 37;
constexpr int32_t kVisualBlockSize = 294;
constexpr int32_t kItemVarBlockSize = 69;
constexpr int32_t kFriendlyVarBlockSize = 134;
constexpr int32_t kLocationHintBlockSize = 168;
constexpr int32_t kItemAnimationBlockSize = 369;
constexpr int32_t kMoveStepBlockSize = 70;
// A location block without its hint steps.
constexpr int32_t kLocationBlockBaseSize = 527;
// The smallest item block of the current format (no script, animations, paths,
// emitters or hierarchies); the previous format's is 3 bytes shorter.
constexpr int32_t kMinItemBlockSize = 13719;
