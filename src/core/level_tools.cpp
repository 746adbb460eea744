/*
 * Runs one job on the .level files of a folder, one file after another, and draws a progress frame
 * after each. The three tools hand their part to a shared loop, RunOverLevelFiles, which lists the
 * files, catches exceptions per file and keeps the progress text. The parts work through the
 * global CurrentScreenSet: a file is read or migrated into it, then checked, reset or saved from
 * it. That order matters, because the save takes only a path and writes whatever is current.
 */
#include "core/level_tools.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/app_main.h"
#include "core/level_file.h"
#include "core/world_events.h"
#include "platform/hash_map.h"
#include "platform/logger.h"
#include "platform/matrices.h"
#include "platform/os/utf16_reader.h"
#include "platform/render/frame_draw.h"
#include "platform/text/fonts.h"
#include "scene/collision/bounding_hierarchy.h"

namespace {

const char* const kSource = "LevelTools";

std::string ToolMessage;

// Counts come from the record and may not fit its tables: -1 gives 0, and 40 against a table of 30
// gives 30. Comparing as 64-bit integers avoids narrowing the limit first.
size_t Clamped(int32_t count, size_t limit) {
  return static_cast<size_t>(std::clamp<int64_t>(count, 0, static_cast<int64_t>(limit)));
}

// The folder's .level files in listing order; directories are skipped.
std::vector<std::string> LevelFilesOf(const std::string& folder) {
  // All names are gathered before any file is worked on, so rewriting files cannot disturb the
  // listing.
  std::vector<std::string> files;
  std::error_code ec;
  // The error-code form does not throw. A folder that cannot be listed yields an empty list, so
  // the tool draws no frame and ends.
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) {
    LogError("Cannot list the folder " + folder + ": " + ec.message(), kSource);
    return files;
  }
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    // A separate error code, ignored on purpose: when the type query fails, is_directory answers
    // false and the entry stays in the list, to be reported when it is read.
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    const std::filesystem::path name = it->path().filename();
    // The extension includes its dot, so "A.Level" matches. A file named just ".level" has no
    // extension by the library's rules and is skipped.
    if (UpperCaseAscii(name.extension().string()) != ".LEVEL") continue;
    files.push_back(folder + "/" + name.string());
  }
  return files;
}

// Draws a complete frame with its own begin and end, so it must not be called while another frame
// is open.
void DrawProgressFrame() {
  BeginRendering();
  ClearScreen(0.0f, 0.0f, 0.0f, 1.0f);
  DisplayText(AnsiToWide(ToolMessage), false, StartupFont, 0.01f, 0.05f, 1.0f, 1.0f);
  EndRendering();
}

// The frame the three tools share. work does the tool's part on one file and answers
// whether it was done; a file that was not read or not written keeps the message as it
// was (the reader and the writer log why).
void RunOverLevelFiles(const std::string& status, const std::string& folder, bool appendMessage,
                       const std::function<bool(const std::string&)>& work) {
  LogStatus(status + folder, kSource);
  SetFontColor(255, 255, 255, StartupFont);
  ToolMessage.clear();
  for (const std::string& path : LevelFilesOf(folder)) {
    LogStatus("Processing:" + path, kSource);
    // Stays false when work throws, so a failed file leaves the text alone but still gets its
    // frame, and the loop goes on.
    bool done = false;
    try {
      done = work(path);
    } catch (const std::exception& error) {
      LogError("Level file not processed: " + path + ": " + error.what(), kSource);
    }
    if (done) {
      if (appendMessage) {
        ToolMessage += path + " PROCESSED";
      } else {
        ToolMessage = path + " PROCESSED";
      }
    }
    DrawProgressFrame();
  }
}

// Reads the file afresh into the current screen set (a read of the file read last would
// otherwise be skipped).
bool ReadCurrent(const std::string& path) {
  loadedScreenSetFile.clear();
  if (LoadScreenSetFromFile(path)) return true;
  LogError("Level file not processed: " + path + ": it cannot be read", kSource);
  return false;
}

// Copies member by member, so a new content field has to be added here too or it is lost in
// migration.
void CopyItem(TItemCoreStuff& to, const TItemCoreStuffPrevious& from) {
  to.filename = from.filename;
  to.key = from.key;
  to.location = from.location;
  to.icon = from.icon;
  to.glowImage = from.glowImage;
  to.specificRole = from.specificRole;
  to.specificCursor = from.specificCursor;
  to.source = from.source;
  to.handleEvent = from.handleEvent;
  to.defaultMove = from.defaultMove;
  to.XStart = from.XStart;
  to.YStart = from.YStart;
  to.ANStart = from.ANStart;
  to.ZoomStartX = from.ZoomStartX;
  to.ZoomStartY = from.ZoomStartY;
  to.layer = from.layer;
  to.displayMask = from.displayMask;
  to.zOrder = from.zOrder;
  to.visible = from.visible;
  to.active = from.active;
  to.showHint = from.showHint;
  to.glowFactor = from.glowFactor;
  to.glowCenterX = from.glowCenterX;
  to.glowCenterY = from.glowCenterY;
  to.glowZOrder = from.glowZOrder;
  to.hintName = from.hintName;
  to.variable = from.variable;
  to.nbFriendlyVariables = from.nbFriendlyVariables;
  to.friendlyVariable = from.friendlyVariable;
  to.slowMotionFactor = from.slowMotionFactor;
  to.nbAnimations = from.nbAnimations;
  // Only the animations in use are copied. With a count of 3, slots 0 to 2 are overwritten and
  // later slots keep what they held. The count itself is stored unclamped, which is why readers
  // clamp it again.
  const size_t animations = Clamped(from.nbAnimations, from.animation.size());
  std::copy_n(from.animation.begin(), animations, to.animation.begin());
  to.nbMoves = from.nbMoves;
  // The whole path table is copied, whatever nbMoves says, and the loop below sets the colour in
  // every step slot, used or not.
  to.move = from.move;
  for (TItemMove& move : to.move) {
    for (TMoveStep& step : move.step) step.red = step.green = step.blue = 255;
  }
  to.Darkness = from.Darkness;
  to.MustApplyClipping = from.MustApplyClipping;
  to.ClipX = from.ClipX;
  to.ClipY = from.ClipY;
  to.ClipWidth = from.ClipWidth;
  to.ClipHeight = from.ClipHeight;
  to.m_NumEmitters = from.m_NumEmitters;
  to.m_Emitters = from.m_Emitters;
  to.m_RenderEmitterAboveItem = from.m_RenderEmitterAboveItem;
  to.m_EmitterInheritItemRotation = from.m_EmitterInheritItemRotation;
  to.m_EmitterInheritItemScale = from.m_EmitterInheritItemScale;
  to.m_EmitterInheritItemAlpha = from.m_EmitterInheritItemAlpha;

  // The item gets a new map even when the record has none, so it ends up with an empty map and not
  // a null one, and no entry of its former map remains.
  to.m_BoundingHierarchy = THierarchyMap(new tStringHash(true, 10));
  if (from.m_BoundingHierarchy != nullptr) {
    for (auto it = from.m_BoundingHierarchy->getIterator(); it->validEntry(); it->next()) {
      const auto* hierarchy = static_cast<const TBoundingHierarchy*>(it->getValue());
      if (hierarchy == nullptr) continue;
      std::unique_ptr<TBoundingHierarchy> copy = hierarchy->Clone();
      // The name has to be read before release() below, which leaves copy null.
      const std::string name = copy->Name();
      // Two hierarchies of the same own name keep the later one.
      TObject* replaced = to.m_BoundingHierarchy->getValue(name);
      // The map now holds the raw pointer. The replaced hierarchy is deleted only after its entry
      // points to the new one, and deleting null does nothing.
      to.m_BoundingHierarchy->setValue(name, copy.release());
      delete replaced;
    }
  }
  // Fresh matrices for each item, so no two items share one.
  to.m_WorldMatrix = TMatrixPtr(new TMatrix());
  to.m_InvertWorldMatrix = TMatrixPtr(new TMatrix());
}

void LogItemError(const std::string& text) { LogError(text, "ValidateLevelItems"); }

}  // namespace

// The reference is to the live text, which changes with each finished file and is cleared when the
// next run starts. Copy it to keep it.
const std::string& LevelToolsMessage() { return ToolMessage; }

void MigrateLevelFromPreviousFormat(TLevelCoreStuffPrevious& previous) {
  TLevelCoreStuff& level = CurrentScreenSet;
  level.labelsFile = previous.labelsFile;
  level.nbVisuals = previous.nbVisuals;
  // The bound is the size of the record's table, so the current table must be at least as large.
  // The same holds for the locations and their lists below.
  std::copy_n(previous.visual.begin(), Clamped(previous.nbVisuals, previous.visual.size()), level.visual.begin());
  level.backgroundLayer = previous.backgroundLayer;
  level.defaultLocation = previous.defaultLocation;
  level.currentLocation = previous.currentLocation;
  level.nbLocations = previous.nbLocations;
  for (size_t l = 0; l < Clamped(previous.nbLocations, previous.location.size()); ++l) {
    const TLocationEntry& from = previous.location[l];
    TLocationEntry& to = level.location[l];
    to.key = from.key;
    to.mainLayer = from.mainLayer;
    to.frontLayer = from.frontLayer;
    to.BgX = from.BgX;
    to.BgY = from.BgY;
    to.nbAdjacentLevel = from.nbAdjacentLevel;
    std::copy_n(from.adjacentLevelId.begin(), Clamped(from.nbAdjacentLevel, from.adjacentLevelId.size()),
                to.adjacentLevelId.begin());
    to.nbHints = from.nbHints;
    std::copy_n(from.hints.begin(), Clamped(from.nbHints, from.hints.size()), to.hints.begin());
  }
  level.lastGameMusicPlayed = previous.lastGameMusicPlayed;
  level.HintItem = previous.HintItem;
  level.HintItemCoef = previous.HintItemCoef;

  const size_t items = Clamped(previous.nbItems, previous.item.size());
  // The clamped count is stored here, so nbItems equals the size of the item table: a record count
  // of -1 gives 0 and an empty table.
  level.nbItems = static_cast<int32_t>(items);
  // Resizing keeps the items already there, so CopyItem writes over them and does not start from
  // blank ones.
  level.item.resize(items);
  for (size_t i = 0; i < items; ++i) CopyItem(level.item[i], previous.item[i]);
}

// Only reports and changes nothing. Each line starts with the item's key, followed by the
// animation or path key where there is one, then the problem.
void ValidateLevelItems() {
  const TLevelCoreStuff& level = CurrentScreenSet;
  for (size_t i = 0; i < Clamped(level.nbItems, level.item.size()); ++i) {
    const TItemCoreStuff& item = level.item[i];
    const std::string& k = item.key.key;
    for (size_t a = 0; a < Clamped(item.nbAnimations, item.animation.size()); ++a) {
      const TItemAnimation& animation = item.animation[a];
      // Valid ids run from 0 to nbVisuals - 1: with 5 visuals, 4 passes while 5 and -1 are logged.
      if (animation.FrameVisual.id < 0 || animation.FrameVisual.id >= level.nbVisuals)
        LogItemError(k + ":" + animation.key.key + ":" + "no visual defined");
    }
    // The animations were checked above, and without paths there are no nodes to look at, so the
    // item is finished.
    if (item.nbMoves <= 0) {
      LogItemError(k + ":" + "no paths");
      continue;
    }
    for (size_t m = 0; m < Clamped(item.nbMoves, item.move.size()); ++m) {
      const TItemMove& move = item.move[m];
      if (move.nbSteps == 0) {
        LogItemError(k + ":" + move.key.key + ":" + "path with no nodes");
        continue;
      }
      for (size_t s = 0; s < Clamped(move.nbSteps, move.step.size()); ++s) {
        // Nodes are numbered from 0, and each one without an animation gets its own line.
        if (move.step[s].animation.key.empty())
          LogItemError(k + ":" + move.key.key + ":" + "Step " + std::to_string(s) + ":" + "Missing visual");
      }
    }
  }
}

void MigrateAllLevels(const std::string& folder) {
  RunOverLevelFiles("Starting level migration for folder:", folder, true, [](const std::string& path) {
    // A new record for each file, so nothing read from one file carries over into the next.
    TLevelCoreStuffPrevious previous;
    if (!LoadPreviousScreenSetFromFile(path, previous)) {
      LogError("Level file not processed: " + path + ": it cannot be read in the previous format", kSource);
      return false;
    }
    // Has to come before the save, which writes the current screen set and not the record.
    MigrateLevelFromPreviousFormat(previous);
    return SaveScreenSetToFile(path);
  });
}

void ValidateLevels(const std::string& folder) {
  RunOverLevelFiles("Validating levels  for folder: ", folder, false, [](const std::string& path) {
    if (!ReadCurrent(path)) return false;
    ValidateLevelItems();
    // True means the file was read and checked, not that it had no errors. Those are found in the
    // log only.
    return true;
  });
}

void ResetLevels(const std::string& folder) {
  RunOverLevelFiles("Resetting levels  for folder: ", folder, false, [](const std::string& path) {
    // Returning here matters: going on after a failed read would save another screen set's content
    // under this path.
    if (!ReadCurrent(path)) return false;
    ResetWorld(true);
    return SaveScreenSetToFile(path);
  });
}
