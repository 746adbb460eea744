/*
 * Moves the screen-set model to and from .level files. Apart from the hit-volume hierarchies, one
 * set of templated block functions serves both directions: given a TLevelReader they fill the
 * fields, given a TLevelWriter they store them, so the order of their calls is the file layout.
 * LevelBody drives a full pass, and ReadLevelFile runs it on a separate record that replaces the
 * target only after a complete read. LoadScreenSetFromFile works on the shared CurrentScreenSet
 * and keeps its path in loadedScreenSetFile, while nextLocationName can override the stored start
 * location during a read.
 */
#include "core/level_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "core/loaded_screen_set.h"
#include "platform/archive.h"
#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/hash_map.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/matrices.h"
#include "platform/os/content_path.h"
#include "platform/utilities.h"
#include "scene/collision/bounding_hierarchy.h"

std::string loadedScreenSetFile;
std::string nextLocationName;
TScreenSetFileHooks ScreenSetFileHooks;

namespace {

const char* const kLogSource = "ScreenSet";

// Smallest stored sizes of the entries of the unbounded tables; a count whose entries
// cannot fit in the rest of the file means the file ends early.
constexpr int64_t kMinMoveBlockSize = kKeyWordBlockSize + 1 + 1 + 4;
// The sum is 520: the 256-byte name written by WriteItemHierarchies, then the least that a
// hierarchy's own stored form takes.
constexpr int64_t kMinHierarchyEntrySize = 256 + 256 + 4 + 4;

void MakeProgramFolderCurrent() {
  // Without a base folder the working directory stays as it is, and a failed chdir is only logged,
  // so callers go on either way.
  if (BaseFolder.empty()) return;
  if (::chdir(BaseFolder.c_str()) != 0) LogWarning("Cannot enter the program folder " + BaseFolder, kLogSource);
}

// The file's fields go through the shared codec; the previous format differs in one
// place of the item block only.
class TLevelReader : public TBinaryReader {
 public:
  TLevelReader(int32_t handle, int32_t& position, int64_t size, bool previous)
      : TBinaryReader(handle, position, size), fPrevious(previous) {}
  bool Previous() const { return fPrevious; }

 private:
  bool fPrevious;
};

class TLevelWriter : public TBinaryWriter {
 public:
  // The position is the caller's variable, which is how SaveScreenSetToFile learns the number of
  // bytes written once LevelBody returns.
  TLevelWriter(int32_t handle, int32_t& position) : TBinaryWriter(handle, position, "screen set", kLogSource) {}
  // Lets the shared templates ask either side the same question; a save therefore uses the current
  // layout only.
  bool Previous() const { return false; }
};

// Takes 37 bytes: a length byte and 32 characters for the key, then the four-byte id.
template <class IO>
void KeyWordBlock(IO& io, TKeyWord& k) {
  io.Str(k.key, kKeyWordLength);
  io.I32(k.id);
}

// 37 bytes of key, 256 of file name and one flag make the 294 bytes that ReadScreenSetVisuals
// reckons per entry.
template <class IO>
void VisualBlock(IO& io, TVisualEntry& v) {
  KeyWordBlock(io, v.key);
  io.Str(v.filename, kFileNameLength);
  io.Bool(v.isMainLayerVisualToLoadOnDemand);
}

template <class IO>
void ItemVarBlock(IO& io, itemVar& v) {
  io.F32(v.floatValue);
  io.Str(v.stringValue, kVarStringLength);
}

template <class IO>
void FriendlyVarBlock(IO& io, itemFriendlyVar& v) {
  io.Str(v.key, kVarStringLength);
  io.F32(v.floatValue);
  io.Str(v.stringValue, kVarStringLength);
}

// Fixed at 168 bytes: six integers (24), the quantity (69), five flags, two 33-byte names (66) and
// four flags.
template <class IO>
void LocationHintBlock(IO& io, TLocationHint& h) {
  io.I32(h.order_id);
  io.I32(h.item_id);
  io.I32(h.item_path_id);
  io.I32(h.item_to_highlight_id);
  io.I32(h.count);
  io.I32(h.valueID);
  ItemVarBlock(io, h.valueQuant);
  io.Bool(h.valueUseString);
  io.Bool(h.valueUseFloat);
  io.Bool(h.itemOnScreen);
  io.Bool(h.path);
  io.Bool(h.value);
  io.Str(h.required_tool, kKeyWordLength);
  io.Str(h.required_lens, kKeyWordLength);
  io.Bool(h.showFlash);
  io.Bool(h.showTool);
  io.Bool(h.showLens);
  io.Bool(h.matched);
}

template <class IO>
void LocationBlock(IO& io, TLocationEntry& l) {
  KeyWordBlock(io, l.key);
  KeyWordBlock(io, l.mainLayer);
  KeyWordBlock(io, l.frontLayer);
  io.I32(l.BgX);
  io.I32(l.BgY);
  io.Count(l.nbAdjacentLevel, kMaxAdjacentLevels, "adjacent screen set");
  // All entries are stored, whatever the count says.
  for (int32_t& id : l.adjacentLevelId) io.I32(id);
  io.Count(l.nbHints, kMaxLocationHints, "hint step");
  // Unlike the adjacent ids, only the hint steps in use are stored, so a location varies in
  // length: with three steps it takes 527 + 3 × 168 = 1031 bytes.
  for (int32_t i = 0; i < l.nbHints; ++i) LocationHintBlock(io, l.hints[static_cast<size_t>(i)]);
}

template <class IO>
void AnimationBlock(IO& io, TItemAnimation& a) {
  KeyWordBlock(io, a.key);
  KeyWordBlock(io, a.FrameVisual);
  io.I32(a.FrameStart);
  io.I32(a.FrameEnd);
  io.I32(a.FrameDuration);
  io.Bool(a.FrameLoop);
  io.Bool(a.FrameSwapX);
  io.Bool(a.FrameSwapY);
  io.I32(a.CellWidth);
  io.I32(a.CellHeight);
  io.F32(a.m_CenterX);
  io.F32(a.m_CenterY);
  io.F32(a.m_HintOffsetX);
  io.F32(a.m_HintOffsetY);
  io.Str(a.m_BoundingHierarchyName, kFileNameLength);
}

template <class IO>
void MoveStepBlock(IO& io, TMoveStep& s) {
  io.F32(s.x);
  io.F32(s.y);
  io.F32(s.angle);
  io.F32(s.zoomx);
  io.F32(s.zoomy);
  io.F32(s.alpha);
  io.I32(s.dt);
  io.U8(s.darkness);
  KeyWordBlock(io, s.animation);
  io.Bool(s.isAbsolute);
  io.U8(s.red);
  io.U8(s.green);
  io.U8(s.blue);
}

template <class IO>
void MoveBlock(IO& io, TItemMove& m) {
  KeyWordBlock(io, m.key);
  io.Bool(m.MoveLoop);
  io.Bool(m.doBezier);
  // A step block has a fixed 70 bytes, so the count can be checked closely against the rest of the
  // file. When reading, the loop below relies on the list having been sized here. A path of three
  // steps takes 43 + 210 = 253 bytes.
  io.Dynamic(m.nbSteps, m.step, kMoveStepBlockSize, "path node");
  for (TMoveStep& s : m.step) MoveStepBlock(io, s);
}

// The item's hit-volume hierarchies: a count, then per hierarchy the name it is kept
// under as string[255], followed by the hierarchy's own stored form.
void ReadItemHierarchies(TLevelReader& io, TItemCoreStuff& item) {
  int32_t count = 0;
  io.I32(count);
  io.CheckUnbounded(count, kMinHierarchyEntrySize, "hit-volume hierarchy");
  // The map is made even when the count is zero, so an item that was read has one, while
  // WriteItemHierarchies must also accept items without.
  item.m_BoundingHierarchy = THierarchyMap(new tStringHash(true, 10));
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    io.Str(name, kFileNameLength);
    std::unique_ptr<TBoundingHierarchy> hierarchy = TBoundingHierarchy::CreateDecode(io, name);
    // A name stored twice keeps the later hierarchy; the earlier one is freed.
    TObject* previous = item.m_BoundingHierarchy->getValue(name);
    // The unique_ptr gives up the hierarchy only after decoding succeeded, so a throw from
    // CreateDecode leaves no half-made entry in the map.
    item.m_BoundingHierarchy->setValue(name, hierarchy.release());
    delete previous;
  }
}

void WriteItemHierarchies(TLevelWriter& io, TItemCoreStuff& item) {
  tStringHash* map = item.m_BoundingHierarchy.get();
  // A missing map is stored as a count of zero, the same as an empty one.
  int32_t count = map != nullptr ? map->getCount() : 0;
  io.I32(count);
  if (count <= 0) return;
  for (auto it = map->getIterator(); it->validEntry(); it->next()) {
    io.Str(it->getKey(), kFileNameLength);
    const auto* hierarchy = static_cast<const TBoundingHierarchy*>(it->getValue());
    // The count is already in the file, so a null entry cannot be skipped: the reader would take
    // the next field for a name. An empty hierarchy under the same key fills its place.
    if (hierarchy != nullptr) {
      hierarchy->Encode(io);
    } else {
      TBoundingHierarchy(it->getKey()).Encode(io);  // keeps the file readable
    }
  }
}

template <class IO>
void ItemBlock(IO& io, TItemCoreStuff& it) {
  io.Str(it.filename, kFileNameLength);
  KeyWordBlock(io, it.key);
  KeyWordBlock(io, it.location);
  KeyWordBlock(io, it.icon);
  KeyWordBlock(io, it.glowImage);
  io.U8(it.specificRole);
  io.U8(it.specificCursor);
  // The size must be handled before the bytes, since on reading the script buffer needs its full
  // length before Bytes fills it.
  io.Dynamic(it.source.size, it.source.script, 1, "script byte");
  io.Bytes(it.source.script.data(), it.source.size);
  for (bool& flag : it.handleEvent) io.Bool(flag);
  KeyWordBlock(io, it.defaultMove);
  io.F32(it.XStart);
  io.F32(it.YStart);
  io.F32(it.ANStart);
  io.F32(it.ZoomStartX);
  io.F32(it.ZoomStartY);
  io.U8(it.layer);
  io.I32(it.displayMask);
  io.I32(it.zOrder);
  io.Bool(it.visible);
  io.Bool(it.active);
  io.Bool(it.showHint);
  // This clears the live item, as SaveScreenSetToFile passes CurrentScreenSet itself and not a
  // copy.
  if constexpr (!IO::kReading) it.glowFactor = 0;
  io.I32(it.glowFactor);
  io.F32(it.glowCenterX);
  io.F32(it.glowCenterY);
  io.I32(it.glowZOrder);
  io.Str(it.hintName, kKeyWordLength);
  for (itemVar& v : it.variable) ItemVarBlock(io, v);
  // All named-variable entries are stored, whatever the count says.
  io.Count(it.nbFriendlyVariables, kMaxFriendlyVariables, "named variable");
  for (itemFriendlyVar& v : it.friendlyVariable) FriendlyVarBlock(io, v);
  // Stored here, out of the model's order.
  io.U8(it.slowMotionFactor);
  io.Count(it.nbAnimations, kMaxItemAnimations, "animation");
  // Only the animations in use are stored, each adding 369 bytes to the item.
  for (int32_t i = 0; i < it.nbAnimations; ++i) AnimationBlock(io, it.animation[static_cast<size_t>(i)]);
  // Paths differ in length, so the check uses the smallest one: 37 bytes of key, two flags and a
  // four-byte step count, 43 in all. MoveBlock then checks its own step count.
  io.Dynamic(it.nbMoves, it.move, kMinMoveBlockSize, "path");
  for (TItemMove& m : it.move) MoveBlock(io, m);
  io.F32(it.X);
  io.F32(it.Y);
  io.F32(it.Angle);
  io.F32(it.SizeX);
  io.F32(it.SizeY);
  io.F32(it.Alpha);
  // For a previous-format file nothing is read here, so the colours keep what a fresh
  // TItemCoreStuff holds and Darkness is taken from the byte right after Alpha.
  if (!io.Previous()) {
    io.U8(it.Red);
    io.U8(it.Green);
    io.U8(it.Blue);
  }
  io.U8(it.Darkness);
  io.I32(it.DisableCoef);
  io.I32(it.IdleCoef);
  io.Str(it.currentPopupID, kVarStringLength);
  io.U8(it.currentPopupState);
  io.F32(it.currentPopupCoef);
  io.I32(it.currentPopupDX);
  io.I32(it.currentPopupDY);
  io.I32(it.currentAnimation);
  io.F32(it.currentFrameChrono);
  io.I32(it.currentFrame);
  io.I32(it.currentMove);
  io.Bool(it.isMouseOver);
  io.I32(it.currentStep);
  io.F32(it.StepChrono);
  io.Bool(it.MoveFinished);
  io.Bool(it.MustPlayStartPathEvent);
  io.Bool(it.MustApplyClipping);
  io.F32(it.ClipX);
  io.F32(it.ClipY);
  io.F32(it.ClipWidth);
  io.F32(it.ClipHeight);
  if constexpr (IO::kReading) {
    // Only the first m_NumEmitters names are read below, so the others have to be emptied here.
    for (std::string& name : it.m_Emitters) name.clear();
  }
  io.Count(it.m_NumEmitters, kMaxItemEmitters, "emitter");
  for (int32_t i = 0; i < it.m_NumEmitters; ++i) {
    const size_t e = static_cast<size_t>(i);
    io.Str(it.m_Emitters[e], kFileNameLength);
    io.Bool(it.m_RenderEmitterAboveItem[e]);
    io.Bool(it.m_EmitterInheritItemRotation[e]);
  }
  if constexpr (IO::kReading) {
    ReadItemHierarchies(io, it);
    // The matrices are not part of the file; an item that was read gets new ones of its own.
    it.m_WorldMatrix = TMatrixPtr(new TMatrix());
    it.m_InvertWorldMatrix = TMatrixPtr(new TMatrix());
  } else {
    WriteItemHierarchies(io, it);
  }
}

// After currentLocation: a requested location that the screen set has is opened.
void ApplyNextLocationName(TLevelCoreStuff& l) {
  // The comparison is exact, case included, and the first match wins. Without a match the location
  // stored in the file stays.
  if (!nextLocationName.empty()) {
    for (int32_t i = 0; i < l.nbLocations; ++i) {
      if (l.location[static_cast<size_t>(i)].key.key == nextLocationName) {
        l.currentLocation = i;
        break;
      }
    }
  }
  // Cleared even without a match, so a request lasts for one read and cannot redirect a later
  // screen set.
  nextLocationName.clear();
}

// The head (size, format word, labels file name) takes 4 + 2 + 256 = 262 bytes, which is where
// kVisualCountOffset points; a change to the head must change that constant too.
template <class IO>
void LevelBody(IO& io, TLevelCoreStuff& l) {
  uint32_t totalSize = 0;  // the writer fills it in at the end; the reader ignores it
  io.U32(totalSize);
  if constexpr (!IO::kReading) l.format = kLevelFormat;
  // On reading, the word is kept but does not choose the layout; the flag given to TLevelReader
  // does that.
  io.U16(l.format);
  io.Str(l.labelsFile, kFileNameLength);
  io.Count(l.nbVisuals, kMaxVisuals, "visual");
  for (int32_t i = 0; i < l.nbVisuals; ++i) VisualBlock(io, l.visual[static_cast<size_t>(i)]);
  // The previous format needs 13719 - 3 = 13716 bytes per item. With the larger figure, a valid
  // old file of minimal items could be turned down.
  const int64_t minItemBytes = io.Previous() ? kMinItemBlockSize - 3 : kMinItemBlockSize;
  // Only the item count is stored at this point. The item blocks come last in the file, and on
  // reading the final loop depends on the list having been sized now.
  io.Dynamic(l.nbItems, l.item, minItemBytes, "item");
  for (auto& column : l.backgroundLayer) {
    for (TKeyWord& tile : column) KeyWordBlock(io, tile);
  }
  KeyWordBlock(io, l.defaultLocation);
  io.Count(l.nbLocations, kMaxLocations, "location");
  for (int32_t i = 0; i < l.nbLocations; ++i) LocationBlock(io, l.location[static_cast<size_t>(i)]);
  io.I32(l.currentLocation);
  if constexpr (IO::kReading) ApplyNextLocationName(l);
  io.Str(l.lastGameMusicPlayed, kFileNameLength);
  io.I32(l.HintItem);
  io.F32(l.HintItemCoef);
  for (TItemCoreStuff& it : l.item) ItemBlock(io, it);
}

// Reads a whole file into a fresh record. Null when the file was refused (logged);
// "Error reading out of EOF" passes through. The file is closed in every case.
// Opens a screen-set file for reading; false (logged) when it cannot be opened.
bool OpenScreenSetFile(const std::string& path, int32_t& handle, int32_t& size) {
  // Presetting -1 makes an open that leaves the handle untouched count as failed.
  handle = -1;
  size = 0;
  OpenFichierRead(path, handle, size);
  if (handle < 0) LogError("Cannot open the screen set file " + path, kLogSource);
  return handle >= 0;
}

std::unique_ptr<TLevelCoreStuff> ReadLevelFile(const std::string& path, bool previous) {
  int32_t handle = -1;
  int32_t size = 0;
  if (!OpenScreenSetFile(path, handle, size)) return nullptr;
  // The record belongs to this call until it is complete; on a refusal or an exception the
  // unique_ptr frees the partly filled one.
  auto level = std::make_unique<TLevelCoreStuff>();
  int32_t position = 0;
  TLevelReader reader(handle, position, size, previous);
  try {
    LevelBody(reader, *level);
  } catch (const EBinaryFormatRefused& refused) {
    CloseFichier(handle);
    LogError("Screenset file refused: " + path + ": " + refused.what(), kLogSource);
    return nullptr;
  } catch (...) {
    CloseFichier(handle);
    throw;
  }
  CloseFichier(handle);
  return level;
}

// Only regular files count, so a folder or an empty path gives false. stat follows symbolic links,
// so a link to a regular file is accepted.
bool FileExistsAt(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The read of the current screen set failed: nothing of the old or the new one stays,
// and the next read of the same file is not skipped.
void AbandonCurrentScreenSet() {
  CurrentScreenSet = TLevelCoreStuff();
  loadedScreenSetFile.clear();
}

}  // namespace

// Where ReadLevelFile lets errors other than a refusal through to its caller, this catches
// std::exception as a whole, logs it and returns false.
bool ReadScreenSetVisuals(const std::string& path, std::vector<TVisualEntry>& visuals) {
  visuals.clear();
  int32_t handle = -1;
  int32_t size = 0;
  if (!OpenScreenSetFile(path, handle, size)) return false;
  int32_t position = kVisualCountOffset;
  // The previous flag makes no difference here, since the two formats differ only inside the item
  // blocks, which come later.
  TLevelReader reader(handle, position, size, false);
  try {
    int32_t count = 0;
    reader.Count(count, kMaxVisuals, "visual");
    // Runs before the vector is allocated, so a false count cannot ask for memory the file does
    // not justify: 10 visuals need 10 × 294 = 2940 bytes in the rest of the file.
    reader.CheckUnbounded(count, kVisualBlockSize, "visual");
    std::vector<TVisualEntry> read(static_cast<size_t>(count));
    for (TVisualEntry& visual : read) VisualBlock(reader, visual);
    // The output was emptied at the start and is filled only here, so the caller never sees part
    // of a table.
    visuals = std::move(read);
  } catch (const std::exception& error) {
    CloseFichier(handle);
    LogError("Screenset file header refused: " + path + ": " + error.what(), kLogSource);
    return false;
  }
  CloseFichier(handle);
  return true;
}

bool SaveScreenSetToFile(const std::string& fileName) {
  TLevelCoreStuff& level = CurrentScreenSet;
  level.format = kLevelFormat;
  LogStatus("Saving ScreenSet file:" + fileName, kLogSource);
  const bool ok = WriteFileBeside(
      fileName,
      [&level](int32_t handle, int32_t& written) {
        TLevelWriter writer(handle, written);
        LevelBody(writer, level);
        // The body's size goes into its first four bytes once it is known.
        const uint32_t total = static_cast<uint32_t>(written);
        // The size includes its own four bytes, which LevelBody first wrote as zero. A short write
        // sets written to -1 to report the failure.
        if (WriteFichier(&total, handle, 0, 4) != 4) written = -1;
      },
      kLogSource);
  MakeProgramFolderCurrent();
  return ok;
}

bool LoadScreenSetFromFile(const std::string& fileName) {
  // Raised before the same-path check, so it is set even when nothing is read.
  ScreenSetLoadPending = true;
  const std::string path = pck_LoadFile(fileName, true);
  // Two empty paths compare equal as well, which is why the result is tested: with no path found
  // and none loaded, the answer is false.
  if (path == loadedScreenSetFile) {
    pck_EndFile(path);
    return !path.empty();
  }
  loadedScreenSetFile = path;
  if (!path.empty()) CurrentScreenSetFileName = path;
  MakeProgramFolderCurrent();
  LogStatus("Loading Screenset file:" + path, kLogSource);
  // The old screen set's data goes before the new file is read, so a failed read cannot fall back
  // on it; AbandonCurrentScreenSet therefore empties the record.
  FreeLevelDynamicData();
  LogStatus("Dynamic Data Freed", kLogSource);

  bool read = false;
  if (FileExistsAt(path)) {
    std::unique_ptr<TLevelCoreStuff> level;
    try {
      level = ReadLevelFile(path, false);
    } catch (...) {
      pck_EndFile(path);
      AbandonCurrentScreenSet();
      throw;
    }
    if (level == nullptr) {
      pck_EndFile(path);
      AbandonCurrentScreenSet();
      return false;
    }
    CurrentScreenSet = std::move(*level);
    read = true;
    LogStatus("Level Loop complete", kLogSource);
    ScenePrecacheRequested = true;
    pck_EndFile(path);
    MakeProgramFolderCurrent();
    LogStatus("Load Dynamic Labels", kLogSource);
    // Needs the labels file name of the new screen set, so it must follow the move into
    // CurrentScreenSet.
    LoadDynamicLabels(CurrentScreenSet.labelsFile);
    LogStatus("Dynamic Labels Loaded", kLogSource);
  }
  // Also reached when there was no file at the path; a refused or broken file has left the
  // function before this.
  if (ScreenSetFileHooks.OnLevelChanged) ScreenSetFileHooks.OnLevelChanged();
  return read;
}

// CurrentScreenSet and loadedScreenSetFile stay as they are. A pending nextLocationName is still
// applied and cleared, because the read goes through LevelBody.
bool LoadPreviousScreenSetFromFile(const std::string& fileName, TLevelCoreStuffPrevious& level) {
  LogStatus("Loading Screenset file:" + fileName, kLogSource);
  const std::string path = ResolveFileName(fileName);
  if (!FileExistsAt(path)) return false;
  std::unique_ptr<TLevelCoreStuff> read = ReadLevelFile(path, true);
  if (read == nullptr) return false;
  level = std::move(*read);
  LogStatus("Level Loop complete", kLogSource);
  ScenePrecacheRequested = true;
  // The count is taken from level, as the record behind read has been moved from.
  if (ScreenSetFileHooks.OnPreviousScreenSetRead) ScreenSetFileHooks.OnPreviousScreenSetRead(level.nbItems);
  return true;
}
