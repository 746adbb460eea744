#include "core/profile.h"


#include <array>
#include <exception>
#include <filesystem>
#include <fstream>

#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/level_file.h"
#include "core/loading_thread.h"
#include "core/records/frog_records.h"
#include "core/save_state_registries.h"
#include "core/screen_state.h"
#include "core/world_definition.h"
#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/logger.h"
#include "platform/os/held_folder.h"
#include "services/achievements.h"
#include "services/dialog_manager.h"
#include "services/inventory_strip.h"
#include "services/inventory_manager.h"
#include "services/music_progress.h"
#include "services/tasks.h"
#include "services/ui_bar.h"

namespace fs = std::filesystem;

namespace {

const char* const kSource = "Profile";
const char* const kProgressFile = "progress.save";
const char* const kAchievementFile = "achievement.save";
const char* const kAchievementDefinitions = "data\\Achievements.xml";
constexpr int32_t kFriendlyStringLength = 64;

struct TLensName {
  int32_t id;
  const char* name;
};
constexpr std::array<TLensName, 9> kLenses = {{{0, "LENS_ORDINARY"},
                                                {1, "LENS_NORMAL"},
                                                {2, "LENS_XRAY"},
                                                {4, "LENS_UNDERWATER"},
                                                {8, "LENS_SLOWMOTION"},
                                                {16, "LENS_LIGHT"},
                                                {32, "LENS_SPIRIT"},
                                                {64, "LENS_INFRARED"},
                                                {128, "LENS_TELEPHOTO"}}};

TDialogManager* EngineDialogs() { return GameEngine != nullptr ? GameEngine->DialogManager() : nullptr; }
TUIBar* EngineToolbar() { return GameEngine != nullptr ? GameEngine->UIBar() : nullptr; }

// The file-name part of every screen set of the world definition, in order.
std::vector<std::string> ScreenSetFileParts() {
  std::vector<std::string> parts;
  for (int32_t i = 0; i < WorldDefinition.numberOfScreenSets; ++i)
    parts.push_back(ScreenSetFileNamePart(WorldDefinition.screenSet[i].filename));
  return parts;
}

bool HostFileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The size on disk and the total size that a scene copy stores in its first 4 bytes (the
// bytes present when the file is shorter).
void SceneFileSizes(const std::string& path, int64_t& onDisk, uint32_t& stored) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(path, ec);
  onDisk = ec ? 0 : static_cast<int64_t>(size);
  unsigned char bytes[4] = {0, 0, 0, 0};
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes), 4);
  stored = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The fields of progress.save that lie between the task list and the inventory, in
// both directions.
template <class IO>
void MiddleFields(IO& io, TProfile& p) {
  io.I32(p.currentGameScreen);
  io.Bool(p.startCutscenePlayed);
  io.Bool(p.endCutscenePlayed);
  io.Str(p.startCutsceneFile, 255);
  io.Str(p.endCutsceneFile, 255);
  for (itemVar& v : p.variable) {
    io.F32(v.floatValue);
    io.Str(v.stringValue, 255);
  }
  io.I32(p.nbFriendlyVariables);
  for (itemFriendlyVar& v : p.friendlyVariable) {
    io.Str(v.key, kFriendlyStringLength);
    io.F32(v.floatValue);
    io.Str(v.stringValue, kFriendlyStringLength);
  }
  io.Bool(p.levelComplete);
  io.Bool(p.screensetComplete);
  io.I32(p.m_NumHintsUsed);
  io.I32(p.m_NumSkipsUsed);
  io.I32(p.m_NumCutscenesSkipped);
  io.F32(p.m_GameTimePlayed);
  io.I32(p.m_NumSmartGuideUsed);
  io.Bool(p.m_MainQuestFinished);
  io.Bool(p.m_BonusQuestCutscenePlayed);
  io.I32(p.m_DifficultyMode);
  io.Bool(p.m_hasNoticedHint);
}

template <class IO>
void HeadFields(IO& io, TProfile& p) {
  io.I32(p.currLens);
  io.I32(p.levelID);
  io.I32(p.currentScreenSetID);
  io.Bool(p.m_LevelsCopied);
  io.I32(p.currLoc);
}

// Reads what progress.save holds after its version and stage into the profile, in the
// stored order, raising where the file ends early or holds what cannot be. Each piece goes
// into a fresh object that takes the old one's place before it is read, so a file that
// ends inside a piece leaves what was read and never no object. The engine's dialog queue
// and toolbar take their pieces when given (else the pieces are read and dropped); say
// logs each step.
void ReadProgressPieces(TProfile& p, TBinaryReader& in, int32_t handle, int32_t& position, int32_t size,
                        TDialogManager* dialogs, TUIBar* toolbar, bool say) {
  const auto step = [say](const char* what) {
    if (say) LogStatus(what, kSource);
  };
  HeadFields(in, p);
  step("Profile: Clear Task List");
  p.m_TaskList->Clear();
  p.m_TaskList->Decode(handle, position);
  MiddleFields(in, p);
  step("Profile: Create inventory manager");
  p.m_InventoryManager = std::make_unique<TInventoryManager>();
  p.m_InventoryManager->Decode(handle, position);
  step("Profile: Create vignette save state");
  p.m_VignetteSaveStateManager = std::make_unique<TVignetteSaveStateManager>();
  p.m_VignetteSaveStateManager->Decode(handle, position);
  step("Profile: Create level scene graph save state");
  p.m_LevelSceneGraphSaveStateManager = std::make_unique<TLevelSceneGraphSaveStateManager>();
  p.m_LevelSceneGraphSaveStateManager->Decode(handle, position);
  step("Profile: Music progression manager");
  p.m_musicProgressManager = std::make_unique<TMusicProgressManager>();
  p.m_musicProgressManager->Decode(in);
  if (dialogs != nullptr) dialogs->ClearDialog();
  step("Profile: Decode dialog manager");
  // The file's size bounds the counts of the queue, so a damaged count is refused before
  // anything is made for it.
  if (dialogs != nullptr) {
    dialogs->Decode(handle, position, size);
  } else {
    TDialogManager skipped;
    skipped.Decode(handle, position, size);
  }
  step("Profile: Decode Inventory bar");
  if (toolbar != nullptr) {
    toolbar->Decode(handle, position);
  } else {
    bool locked = false;
    in.Bool(locked);
  }
  step("Profile: Update Inventory bar");
  if (toolbar != nullptr) toolbar->InventoryBar()->PopulateFromInventoryManger();
}

}  // namespace

bool RestoreShippedScreenSet(const std::string& copyPath) {
  const std::string part = ScreenSetFileNamePart(copyPath);
  const bool restored = FileCopy("DATA\\" + part, copyPath);
  if (restored) {
    LogWarning("The profile's copy " + copyPath + " cannot be read: restored from the shipped DATA\\" + part +
                   "; the progress in that screen set is lost",
               kSource);
  } else {
    LogError("The profile's copy " + copyPath + " cannot be read and the shipped DATA\\" + part +
                 " cannot be copied over it",
             kSource);
  }
  return restored;
}

namespace {

// The number of characters of well-formed UTF-8 text, or -1 for malformed text (a row of
// the profile list must name its folder again when turned into wide text and back).
int64_t Utf8Characters(const std::string& text) {
  int64_t characters = 0;
  for (size_t i = 0; i < text.size(); ++characters) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    uint32_t code = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07u;
    } else if (lead >= 0xE0) {
      length = lead <= 0xEF ? 3 : 0;
      code = lead & 0x0Fu;
    } else if (lead >= 0xC2) {
      length = 2;
      code = lead & 0x1Fu;
    } else if (lead >= 0x80) {
      length = 0;
    }
    if (length == 0 || i + length > text.size()) return -1;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) return -1;
      code = (code << 6) | (next & 0x3Fu);
    }
    const uint32_t smallest = length == 3 ? 0x800u : length == 4 ? 0x10000u : 0u;
    if (code < smallest || code > 0x10FFFFu || (code >= 0xD800u && code <= 0xDFFFu)) return -1;
    i += length;
  }
  return characters;
}

}  // namespace

bool IsValidProfileName(const std::string& name) {
  // Names are UTF-8 (the name entry takes Latin-1 letters): the limit counts characters.
  const int64_t characters = Utf8Characters(name);
  if (name.empty() || characters < 0 || characters > static_cast<int64_t>(kProfileNameLength)) return false;
  if (name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) return false;
  // Names of only dots and blanks ("." or " ") name the profile folder itself or no
  // usable folder at all.
  if (name.find_first_not_of(". ") == std::string::npos) return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::string ProfileFolderOf(const std::string& name) { return StorageFolder + "profile/" + name + "/"; }

bool IsProfileVersionStamp(int32_t version) {
  const int32_t year = version / 10000, month = version / 100 % 100, day = version % 100;
  return year >= 1990 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

TProgressFault ProgressFileFault(const std::string& path) {
  int32_t handle = -1;
  int32_t size = 0;
  OpenFichierRead(path, handle, size);
  if (handle < 0) return {TProgressFault::Unreadable, "cannot be opened"};
  TProgressFault fault;
  try {
    int32_t position = 0;
    TBinaryReader in(handle, position, size);
    int32_t version = 0;
    if (size == 0) {
      fault = {TProgressFault::Unreadable, "is empty"};
    } else if (size < 4) {
      fault = {TProgressFault::Unreadable, "is cut short"};
    } else {
      in.I32(version);
      if (version != kProfileVersion) {
        fault = IsProfileVersionStamp(version)
                    ? TProgressFault{TProgressFault::OtherVersion, "is of version " + std::to_string(version)}
                    : TProgressFault{TProgressFault::Unreadable, "is damaged (it starts with no version of the game)"};
      } else {
        // Read as a load reads it, into a profile of its own: nothing of the game changes.
        TProfile scratch{std::string()};
        in.I32(scratch.progressionID);
        ReadProgressPieces(scratch, in, handle, position, size, nullptr, nullptr, false);
      }
    }
  } catch (const std::exception&) {
    fault = {TProgressFault::Unreadable, "is cut short or damaged"};
  }
  CloseFichier(handle);
  return fault;
}

std::string LensIDToStr(int32_t id) {
  for (const TLensName& lens : kLenses)
    if (lens.id == id) return lens.name;
  return std::string();
}

int32_t LensStrToID(const std::string& name) {
  for (const TLensName& lens : kLenses)
    if (name == lens.name) return lens.id;
  return 1;
}

TProfile::TProfile(std::string profileName)
    : m_InventoryManager(std::make_unique<TInventoryManager>()),
      m_VignetteSaveStateManager(std::make_unique<TVignetteSaveStateManager>()),
      m_LevelSceneGraphSaveStateManager(std::make_unique<TLevelSceneGraphSaveStateManager>()),
      m_TaskList(std::make_unique<TTaskList>(!profileName.empty())),
      m_AchievementManager(std::make_unique<TAchievementManager>()),
      m_musicProgressManager(std::make_unique<TMusicProgressManager>()),
      name(std::move(profileName)) {}

TProfile::~TProfile() {
  if (CurrentProfileVariables == this) CurrentProfileVariables = nullptr;
}

void TProfile::Init(bool copyLevels) {
  LoadingPercentage = 10;
  m_musicProgressManager = std::make_unique<TMusicProgressManager>();
  m_InventoryManager = std::make_unique<TInventoryManager>();
  Reset();
  m_AchievementManager = std::make_unique<TAchievementManager>();
  m_LevelsCopied = false;
  if (copyLevels) CopyLevels(true);
}

void TProfile::Reset() {
  version = kProfileVersion;
  progressionID = 0;
  currLens = 1;
  CurrentLens = "LENS_NORMAL";
  m_TaskList->Reset();
  currentGameScreen = kSceneScreen;
  levelComplete = false;
  screensetComplete = false;
  m_LevelsCopied = false;
  for (itemVar& v : variable) v = itemVar();
  nbFriendlyVariables = 0;
  for (itemFriendlyVar& v : friendlyVariable) v = itemFriendlyVar();
  // A new game starts with two frogs on the pond's pads; a loaded game reads its own.
  SeedNewGameFrogPads(*this);
  LoadingPercentage = 10;
  m_NumHintsUsed = 0;
  m_NumSkipsUsed = 0;
  m_NumCutscenesSkipped = 0;
  m_GameTimePlayed = 0.0f;
  m_NumSmartGuideUsed = 0;
  levelID = 0;
  CurrentLevelNumber = 0;
  m_MainQuestFinished = false;
  m_BonusQuestCutscenePlayed = false;
  currentScreenSetID = 0;
  currLoc = 0;
  startCutscenePlayed = false;
  endCutscenePlayed = false;
  m_musicProgressManager->ClearProgress(true);
  m_InventoryManager->ClearInventory();
  if (TDialogManager* dialogs = EngineDialogs()) dialogs->ClearDialog();
  if (TUIBar* toolbar = EngineToolbar()) toolbar->Reset();
  m_VignetteSaveStateManager = std::make_unique<TVignetteSaveStateManager>();
  m_LevelSceneGraphSaveStateManager = std::make_unique<TLevelSceneGraphSaveStateManager>();
}

void TProfile::CopyLevels(bool replaceCopies) {
  const std::vector<std::string> parts = ScreenSetFileParts();
  const int32_t n = static_cast<int32_t>(parts.size());
  for (int32_t i = 0; i < n; ++i) {
    LoadingPercentage = ((i * 240) / n) / 3 + 10;
    const std::string& part = parts[static_cast<size_t>(i)];
    const std::string copy = ProfileFolder() + part;
    // Anything in the copy's place (the player's copy, or something that is not a file)
    // is left as it is: a damaged copy is restored when it is read.
    std::error_code ec;
    if (!replaceCopies && fs::symlink_status(copy, ec).type() != fs::file_type::not_found) continue;
    if (!FileCopy("DATA\\" + part, copy)) LogError("Cannot copy level " + part + " into the profile", kSource);
  }
  m_LevelsCopied = true;
}

int32_t TProfile::GetFriendlyVariableID(const std::string& key) const {
  return FindNamedVariable(friendlyVariable.data(), nbFriendlyVariables, kMaxGlobalFriendlyVariables, key);
}

int32_t TProfile::AddFriendlyVariableID(const std::string& key) {
  return AddNamedVariable(friendlyVariable.data(), nbFriendlyVariables, kMaxGlobalFriendlyVariables, key);
}

void TProfile::SetDifficultyMode(int32_t mode) {
  m_DifficultyMode = mode;
  if (TUIBar* toolbar = EngineToolbar()) toolbar->SetLock(mode == 0);
  m_hasNoticedHint = mode != 0;
}

void TProfile::EncodeProgress(int32_t handle, int32_t& position) {
  // The layouts are shared with the reader; writing leaves the profile as it is.
  TProfile& self = *this;
  TBinaryWriter out(handle, position, "profile", kSource);
  int32_t storedVersion = version;
  int32_t storedProgression = progressionID;
  out.I32(storedVersion);
  out.I32(storedProgression);
  HeadFields(out, self);
  m_TaskList->Encode(handle, position);
  MiddleFields(out, self);
  m_InventoryManager->Encode(handle, position);
  m_VignetteSaveStateManager->Encode(handle, position);
  m_LevelSceneGraphSaveStateManager->Encode(handle, position);
  m_musicProgressManager->Encode(out);
  if (TDialogManager* dialogs = EngineDialogs()) {
    dialogs->Encode(handle, position);
  } else {
    out.I32(0);  // no queued dialogs
  }
  if (TUIBar* toolbar = EngineToolbar()) {
    toolbar->Encode(handle, position);
  } else {
    out.Bool(false);
  }
}

bool TProfile::SaveProfile() {
  currLens = LensStrToID(CurrentLens);
  levelID = CurrentLevelNumber;
  currLoc = CurrentScreenSet.currentLocation;
  currentGameScreen = CurrentScreen;
  const std::string folder = ProfileFolder();
  // The files of one save change together or not at all: a scene copy and a
  // progress.save from two different saves could lose an item for good.
  TFileSaveBatch batch;
  bool ok = true;
  if (CurrentScreen == kSceneScreen && currentScreenSetID >= 0 && currentScreenSetID < WorldDefinition.numberOfScreenSets &&
      CurrentScreenSet.format != 0) {
    ok = SaveScreenSetToFile(folder + ScreenSetFileNamePart(WorldDefinition.screenSet[currentScreenSetID].filename));
  }
  ok = WriteFileBeside(
           folder + kProgressFile, [this](int32_t handle, int32_t& position) { EncodeProgress(handle, position); },
           kSource) &&
       ok;
  ok = m_AchievementManager->Encode(folder + kAchievementFile) && ok;
  if (!ok) {
    LogError("The profile " + name + " was not saved; its previous save stays", kSource);
    return false;  // the batch drops the files written
  }
  return batch.Commit(kSource);
}

bool TProfile::LoadProfile(const std::string& profileName, bool checkVersion) {
  name = profileName;
  bool bad = false;
  const std::string folder = ProfileFolder();

  for (const std::string& part : ScreenSetFileParts()) {
    const std::string path = folder + part;
    if (!HostFileExists(path)) continue;
    LogStatus("Test filesize for file " + path, kSource);
    int64_t onDisk = 0;
    uint32_t stored = 0;
    SceneFileSizes(path, onDisk, stored);
    // A file too short to hold its size is as damaged as one whose size differs.
    if (onDisk < 4 || onDisk != static_cast<int64_t>(stored)) {
      LogError("profile level [" + part + "] is corrupted, bad file size." + " Expected=" + std::to_string(stored) +
                   " Actual=" + std::to_string(onDisk),
               kSource);
      // Only that screen set's progress is lost: the rest of the profile loads.
      RestoreShippedScreenSet(path);
      continue;
    }
    LogStatus("Filesize ok for " + path, kSource);
  }

  int32_t handle = -1;
  int32_t size = 0;
  OpenFichierRead(folder + kProgressFile, handle, size);
  try {
    if (handle < 0) throw EEngineError("Error reading out of EOF");
    int32_t position = 0;
    TBinaryReader in(handle, position, size);
    in.I32(version);
    in.I32(progressionID);
    LogStatus("Test Profile version", kSource);
    if (version != kProfileVersion && checkVersion) {
      LogError("Profile version incorrect. Expecting: " + std::to_string(kProfileVersion) +
                   " Recieved: " + std::to_string(version),
               kSource);
      bad = true;
    } else {
      ReadProgressPieces(*this, in, handle, position, size, EngineDialogs(), EngineToolbar(), true);
    }
  } catch (const std::exception& e) {
    LogError(std::string("Profile: ") + e.what(), kSource);
    progressionID = 0;
    bad = true;
  }
  if (handle >= 0) CloseFichier(handle);

  if (!bad) {
    LogStatus("Profile: Create achievement manager", kSource);
    try {
      m_AchievementManager = TAchievementManager::CreateDecode(folder + kAchievementFile);
    } catch (const std::exception& e) {
      // The rest of the profile is good: the achievements start anew rather than leave
      // the profile without any.
      LogWarning("Profile: " + std::string(kAchievementFile) + " unreadable (" + e.what() +
                     "), achievements start anew from " + kAchievementDefinitions,
                 kSource);
      m_AchievementManager = std::make_unique<TAchievementManager>();
    }
  }
  m_BadVersion = bad;
  return bad;
}

void TProfile::SaveSnapshot(int32_t n) {
  if (n == 0) return;
  const std::string target = StorageFolder + "snapshots/" + std::to_string(n) + "/";
  if (!MayWritePlayerFile(target, kSource)) return;
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) LogError("Cannot create " + target + ": " + ec.message(), kSource);
  const std::string folder = ProfileFolder();
  std::vector<std::string> files = ScreenSetFileParts();
  files.push_back(kProgressFile);
  files.push_back(kAchievementFile);
  for (const std::string& file : files) FileCopy(folder + file, target + file);
}

void TProfile::LoadSnapshot(int32_t n) {
  const std::string developer = StorageFolder + "snapshots/" + std::to_string(n) + "/";
  const std::string source =
      HostFileExists(developer + kProgressFile) ? developer : "DATA\\snapshots\\" + std::to_string(n) + "\\";
  const std::string folder = ProfileFolder();
  for (const std::string& part : ScreenSetFileParts()) FileCopy(source + part, folder + part);
  FileCopy(source + kProgressFile, folder + kProgressFile);
  if (!HostFileExists(folder + kAchievementFile)) FileCopy(source + kAchievementFile, folder + kAchievementFile);
  m_InventoryManager = std::make_unique<TInventoryManager>();
  m_VignetteSaveStateManager = std::make_unique<TVignetteSaveStateManager>();
}
