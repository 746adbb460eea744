#include "core/profile_engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>

#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/new_game.h"
#include "core/screen_state.h"
#include "core/world_definition.h"
#include "platform/archive.h"
#include "platform/file_io.h"
#include "platform/logger.h"
#include "platform/os/held_folder.h"
#include "platform/os/utf16_reader.h"
#include "platform/render/frame_draw.h"
#include "services/dialog_manager.h"
#include "services/inventory_manager.h"
#include "services/ui_bar.h"

namespace fs = std::filesystem;

namespace {

const char* const kSource = "ProfileEngine";
constexpr size_t kMaxListedProfiles = 6;
constexpr int32_t kLastSnapshot = 7;

std::string ProfilesFolder() { return StorageFolder + "profile/"; }

bool Holds(const std::vector<std::string>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& entry) { return SameTextAscii(entry, name); });
}

bool FolderHoldsAnything(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  return !ec && it != fs::directory_iterator();
}

// The profile's entry below "profile/" is a symbolic link: what is written or deleted
// through it would land outside the storage folder.
bool IsLinkedFolder(const std::string& name) {
  std::error_code ec;
  return fs::is_symlink(ProfilesFolder() + name, ec);
}

// A new profile is built in a folder of this prefix below "profile/" and renamed to its
// own name once it is whole. No profile name may hold "..", so the list never shows such a
// folder and no load, save or delete reaches it by name.
const char* const kNewFolderPrefix = "..new-";

const char* const kNoSaveDialog = "DIALOG_ProfileNoSave";
const char* const kNotMadeDialog = "DIALOG_ProfileNotMade";

// Whether a dialog of the label is shown or queued.
bool DialogWaits(const TDialogManager& dialogs, const std::string& label) {
  const auto& queue = dialogs.DialogQueue();
  return std::any_of(queue.begin(), queue.end(), [&](const auto& dialog) {
    return dialog != nullptr && dialog->GetFirstDialogLabel() == label;
  });
}

bool IsNewProfileFolder(const std::string& leaf) { return leaf.rfind(kNewFolderPrefix, 0) == 0; }

// The build folder carries the profile's name between the prefix and its six random
// letters ("..new-" + name + "-XXXXXX"), so that a creation killed after its first save
// can still be finished into place. "" when the name cannot be told (a folder of an
// earlier build held only the letters).
std::string NewProfileFolderName(const std::string& leaf) {
  const size_t prefix = std::char_traits<char>::length(kNewFolderPrefix);
  if (leaf.size() <= prefix + 7 || leaf[leaf.size() - 7] != '-') return std::string();
  const std::string name = leaf.substr(prefix, leaf.size() - prefix - 7);
  return IsValidProfileName(name) ? name : std::string();
}

// What is wrong with a progress.save whose load failed: "" when it is of another version
// (its first four bytes, the version, have the form of one of the game's versions but not
// this one's, and the version was checked), else what keeps it from being read. Random
// bytes or zeros are damaged, whatever their first bytes say.
std::string SaveFault(const std::string& path, bool checkVersion) {
  const TProgressFault fault = ProgressFileFault(path);
  if (fault.kind == TProgressFault::OtherVersion) return checkVersion ? std::string() : "is cut short or damaged";
  return fault.kind == TProgressFault::None ? "is cut short or damaged" : fault.what;
}

// Makes a rename in the folder last through a power cut.
void SyncFolder(const std::string& folder) {
  const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  ::fsync(handle);
  ::close(handle);
}

// The real folders directly below "profile/" (links left out).
std::vector<fs::path> ProfileFolderEntries() {
  std::vector<fs::path> folders;
  std::error_code ec;
  for (fs::directory_iterator it(ProfilesFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError) && !it->is_symlink(typeError)) folders.push_back(it->path());
  }
  return folders;
}

// Whether the two files hold the same bytes.
bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  if (!first || !second) return false;
  std::vector<char> left(1 << 16), right(1 << 16);
  while (true) {
    first.read(left.data(), static_cast<std::streamsize>(left.size()));
    second.read(right.data(), static_cast<std::streamsize>(right.size()));
    const std::streamsize got = first.gcount();
    if (got != second.gcount()) return false;
    if (got == 0) return first.eof() && second.eof();
    if (std::memcmp(left.data(), right.data(), static_cast<size_t>(got)) != 0) return false;
  }
}

// Whether the entry of a profile folder is an unchanged copy of the shipped screen set of
// its name: nothing of a player's game.
bool IsShippedScreenSetCopy(const fs::directory_entry& entry) {
  std::error_code ec;
  if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) return false;
  const std::string leaf = entry.path().filename().string();
  bool inWorld = false;
  for (int32_t i = 0; i < WorldDefinition.numberOfScreenSets && !inWorld; ++i)
    inWorld = ScreenSetFileNamePart(WorldDefinition.screenSet[i].filename) == leaf;
  if (!inWorld) return false;
  const std::string shipped = pck_LoadFile("DATA\\" + leaf, true);
  if (shipped.empty()) return false;
  const bool same = SameBytes(entry.path().string(), shipped);
  pck_EndFile(shipped);
  return same;
}

// Removes a folder that holds nothing of a player's and says so in the log: that it went,
// or why it could not.
void RemoveAndSay(const fs::path& folder, const std::string& what) {
  if (!MayWritePlayerFile(folder.string(), kSource)) return;
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (ec) {
    LogError("Could not remove " + folder.string() + ", " + what + " (" + ec.message() + ")", kSource);
  } else {
    LogWarning("Removed " + folder.string() + ", " + what, kSource);
  }
}

// Whether a build folder may be finished into place as the profile of that name: nothing
// below "profile/" has the name in any letter case (the list compares names that way, so a
// folder of the name in another case would hide the finished game, or be hidden by it),
// except an empty real folder, which holds no profile and hides none: one of exactly the
// name is replaced by the rename, one in another case stays beside the finished game.
bool ProfileNameFree(const std::string& name) {
  std::error_code ec;
  for (fs::directory_iterator it(ProfilesFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string leaf = it->path().filename().string();
    if (!SameTextAscii(leaf, name)) continue;
    std::error_code typeError;
    const bool emptyFolder =
        it->is_directory(typeError) && !it->is_symlink(typeError) && !FolderHoldsAnything(it->path());
    if (!emptyFolder) return false;
  }
  return !ec;
}

// When the build folder's progress.save was last written (the oldest time when it cannot
// be told).
fs::file_time_type SaveTime(const fs::path& folder) {
  std::error_code ec;
  const fs::file_time_type time = fs::last_write_time(folder / "progress.save", ec);
  return ec ? fs::file_time_type::min() : time;
}

// A save time for the log, to the nanosecond the file system keeps (UTC).
std::string TimeText(fs::file_time_type time) {
  if (time == fs::file_time_type::min()) return "an unknown time";
  const auto system = fs::file_time_type::clock::to_sys(time);
  const auto seconds = std::chrono::floor<std::chrono::seconds>(system);
  const std::time_t whole = std::chrono::system_clock::to_time_t(seconds);
  std::tm parts {};
  gmtime_r(&whole, &parts);
  char text[64];
  const long long nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(system - seconds).count();
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09lld UTC", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, nanoseconds);
  return text;
}

// A build folder that holds a saved game, with what decides whether it is finished.
struct TBuildFolder {
  fs::path folder;
  fs::file_time_type saved;  // when its progress.save was last written
  std::string fault;         // "" when its progress.save reads as a load reads it
};

// Finishes the build folders that hold a saved game for one profile name (in any letter
// case). The one finished is the newest of those whose save reads (a save cut or damaged
// by the kill must not take the name from a whole game), or the newest of all when none
// reads; of two saved at the same time, the one whose folder's name sorts first. It takes
// the name when the name is free; every other one is kept where it is, and the log says
// where and why: what was compared, and how it came out.
void FinishBuildFolders(const std::vector<fs::path>& folders) {
  std::vector<TBuildFolder> candidates;
  for (const fs::path& folder : folders)
    candidates.push_back({folder, SaveTime(folder), ProgressFileFault((folder / "progress.save").string()).what});
  std::sort(candidates.begin(), candidates.end(), [](const TBuildFolder& a, const TBuildFolder& b) {
    if (a.fault.empty() != b.fault.empty()) return a.fault.empty();
    if (a.saved != b.saved) return a.saved > b.saved;
    return a.folder.filename().string() < b.folder.filename().string();
  });
  const TBuildFolder& chosen = candidates.front();
  const std::string name = NewProfileFolderName(chosen.folder.filename().string());
  const fs::path place = ProfilesFolder() + name;
  std::error_code renameError;
  const bool free = ProfileNameFree(name);
  const bool allowed = free && MayWritePlayerFile(chosen.folder.string(), kSource);
  if (allowed) fs::rename(chosen.folder, place, renameError);
  const bool finished = allowed && !renameError;
  const std::string unread =
      chosen.fault.empty()
          ? std::string()
          : " (no build folder of the name holds a save that reads; its progress.save " + chosen.fault + ")";
  if (finished) {
    SyncFolder(ProfilesFolder());
    LogWarning("Finished " + chosen.folder.string() + ", a new profile killed after its first save, into place as " +
                   name + unread,
               kSource);
  } else {
    LogWarning("Kept " + chosen.folder.string() + ", a new profile that was never finished: it holds a saved game and " +
                   (!free      ? name + " is taken"
                    : !allowed ? "the data folder is no longer the one this copy holds"
                               : "it could not take the name " + name + " (" + renameError.message() + ")"),
               kSource);
  }
  const std::string other = (finished ? place : chosen.folder).string();
  for (size_t i = 1; i < candidates.size(); ++i) {
    const TBuildFolder& kept = candidates[i];
    std::string why;
    if (!kept.fault.empty() && chosen.fault.empty()) {
      why = " that does not read (progress.save " + kept.fault + "), while the one of " + other + " reads";
    } else {
      const std::string compared = kept.fault.empty() ? " (both read; " : " (neither reads; ";
      if (kept.saved < chosen.saved) {
        why = " older than the one of " + other + compared + "progress.save last written at " + TimeText(kept.saved) +
              " against " + TimeText(chosen.saved) + ")";
      } else {
        why = " as new as the one of " + other + compared + "both progress.save files last written at " +
              TimeText(kept.saved) + "; of the two build folders, the one whose name sorts first was taken)";
      }
    }
    LogWarning("Kept " + kept.folder.string() + ", a new profile that was never finished: it holds a saved game" + why,
               kSource);
  }
}

// What a killed run left of profiles it was making. A build folder without a saved game
// holds nothing of a player's: it goes. A build folder with a saved game (a creation
// killed after its first save) holds a game the player has played: it is finished into
// place under its profile's name, or kept where it is (FinishBuildFolders); it is never
// removed. A profile folder that holds nothing but unchanged copies of the shipped screen
// sets (a creation stopped before its first save, by an earlier version that copied them
// into place first) holds nothing of a player's either and could never be loaded, yet
// would keep its name from a new game: it goes. Any other file (progress.save,
// achievement.save, a save still to finish, a copy that differs from the shipped one,
// anything the player put there) keeps a folder as it is.
void DropUnfinishedProfiles() {
  // The build folders with a saved game, by their profile's name in upper case.
  std::vector<std::pair<std::string, std::vector<fs::path>>> builds;
  for (const fs::path& folder : ProfileFolderEntries()) {
    const std::string leaf = folder.filename().string();
    std::error_code ec;
    if (IsNewProfileFolder(leaf)) {
      if (!fs::exists(folder / "progress.save", ec)) {
        RemoveAndSay(folder, "a new profile that was never finished");
        continue;
      }
      // Its first save is whole (the save was finished above).
      const std::string name = NewProfileFolderName(leaf);
      if (name.empty()) {
        LogWarning("Kept " + folder.string() + ", a new profile that was never finished: it holds a saved game",
                   kSource);
        continue;
      }
      const std::string key = UpperCaseAscii(name);
      auto same = std::find_if(builds.begin(), builds.end(), [&](const auto& entry) { return entry.first == key; });
      if (same == builds.end()) {
        builds.emplace_back(key, std::vector<fs::path>{folder});
      } else {
        same->second.push_back(folder);
      }
      continue;
    }
    if (!IsValidProfileName(leaf)) continue;
    // A saved game keeps the folder whatever else it holds: the start then compares no
    // copy of a real profile with the shipped screen sets.
    if (fs::exists(folder / "progress.save", ec)) continue;
    std::vector<fs::path> copies;
    bool onlyCopies = true;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end && onlyCopies; it.increment(ec)) {
      onlyCopies = IsShippedScreenSetCopy(*it);
      if (onlyCopies) copies.push_back(it->path());
    }
    if (ec || !onlyCopies || copies.empty()) continue;
    if (!MayWritePlayerFile(folder.string(), kSource)) continue;
    bool removed = true;
    for (const fs::path& copy : copies) {
      std::error_code removeError;
      fs::remove(copy, removeError);
      removed = removed && !removeError;
    }
    std::error_code removeError;
    if (removed) fs::remove(folder, removeError);
    if (removed && !removeError) {
      LogWarning("Profile " + leaf + " held only unchanged copies of the shipped screen sets and no saved game (its " +
                     "making was stopped): removed, so that a new game may take the name",
                 kSource);
    } else {
      LogError("Profile " + leaf + " holds only unchanged copies of the shipped screen sets and no saved game, but " +
                   "it could not be removed" + (removeError ? " (" + removeError.message() + ")" : std::string()),
               kSource);
    }
  }
  // Finished after the folders of copies have gone: such a folder no longer holds the name.
  for (const auto& [key, candidates] : builds) FinishBuildFolders(candidates);
}

}  // namespace

TProfileEngine::TProfileEngine() {
  RecoverInterruptedSaves();
  DropUnfinishedProfiles();
  GetProfilesList();
  if (StartProfileName.empty()) return;
  // The setting may name the profile in another letter case: the folder's own name is the
  // one every file of the profile is found under.
  const std::string listed = ListedName(StartProfileName);
  if (listed.empty()) {
    LogWarning("Start profile " + StartProfileName + " is not among the profiles", kSource);
  } else if (listed != StartProfileName) {
    LogStatus("Start profile " + StartProfileName + " is the profile " + listed, kSource);
  }
  StartProfileName = listed;
}

void TProfileEngine::RecoverInterruptedSaves() {
  // The settings files in the storage folder itself, then every profile folder.
  RecoverFileSaves(StorageFolder);
  std::error_code ec;
  for (fs::directory_iterator it(ProfilesFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError) && !it->is_symlink(typeError)) RecoverFileSaves(it->path().string() + "/");
  }
}

std::string TProfileEngine::ListedName(const std::string& name) const {
  for (const std::string& entry : profileList)
    if (SameTextAscii(entry, name)) return entry;
  return std::string();
}

bool TProfileEngine::HasSavedGame(const std::string& name) const {
  const std::string listed = ListedName(name);
  const std::string folderName = listed.empty() ? name : listed;
  // Any file counts, not only progress.save: the screen-set copies of a profile whose
  // progress.save has gone are still the player's.
  return IsValidProfileName(folderName) && !IsLinkedFolder(folderName) &&
         FolderHoldsAnything(ProfileFolderOf(folderName));
}

TProfileEngine::~TProfileEngine() { SetCurrentProfile(nullptr); }

void TProfileEngine::SetCurrentProfile(std::unique_ptr<TProfile> profile) {
  // A new profile that never became whole goes with its object: nothing else leads to it.
  std::string unfinished = currProfile != nullptr ? currProfile->newFolder : std::string();
  currProfile = std::move(profile);
  CurrentProfileVariables = currProfile.get();
  if (!unfinished.empty()) {
    unfinished.pop_back();
    std::error_code ec;
    if (fs::exists(fs::path(unfinished) / "progress.save", ec)) {
      LogWarning("Kept " + unfinished + ", a new profile that was never finished: it holds a saved game", kSource);
    } else {
      RemoveAndSay(unfinished, "a new profile that was never finished");
    }
  }
}

void TProfileEngine::GetProfilesList() {
  profileList.clear();
  std::error_code ec;
  for (fs::directory_iterator it(ProfilesFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    if (profileList.size() >= kMaxListedProfiles) break;
    std::error_code typeError;
    // A link is no profile folder, even when it leads to one.
    if (!it->is_directory(typeError) || it->is_symlink(typeError)) continue;
    // A folder whose name cannot be a profile's is not one: cutting its name would make
    // a name that leads to no folder (or to another profile's).
    const std::string candidate = it->path().filename().string();
    if (!IsValidProfileName(candidate)) continue;
    // An empty folder is no profile, and hides none of its name in another letter case.
    if (Holds(profileList, candidate) || !FolderHoldsAnything(it->path())) continue;
    profileList.push_back(candidate);
  }
}

bool TProfileEngine::IsListed(const std::string& name) const { return Holds(profileList, name); }

void TProfileEngine::CreateProfile(const std::string& name, bool copyLevels) {
  if (!IsValidProfileName(name)) {
    LogError("Refused profile name \"" + name + "\"", kSource);
    return;
  }
  if (IsLinkedFolder(name)) {
    LogError("Refused profile " + name + ": its folder is a link", kSource);
    TellProfileNotMade();
    return;
  }
  // A profile that is not there yet is made in a folder of its own and renamed into place
  // whole, so that a run stopped half-way leaves no profile rather than one that cannot
  // be loaded. A folder that already holds files (a profile started anew by its repair)
  // is written in place: its progress.save is replaced last, in one step.
  std::string newFolder;
  std::error_code ec;
  bool made = false;     // a new profile, not one started anew in its own folder
  bool nowhere = false;  // a new profile that has no folder to be built in
  if (!TutorialPlaying && !MayWritePlayerFile(ProfilesFolder() + name, kSource)) {
    // The data folder at the path is not the one this copy holds: nothing is made there.
    made = true;
    nowhere = true;
  } else if (!TutorialPlaying) {
    const std::string folder = ProfilesFolder() + name;
    std::string buildError;
    if (!FolderHoldsAnything(folder)) {
      made = true;
      fs::create_directories(ProfilesFolder(), ec);
      std::string pattern = ProfilesFolder() + kNewFolderPrefix + name + "-XXXXXX";
      if (::mkdtemp(pattern.data()) != nullptr) {
        newFolder = pattern + "/";
      } else {
        buildError = std::strerror(errno);
      }
    }
    if (newFolder.empty()) fs::create_directories(folder, ec);
    std::error_code typeError;
    nowhere = made && newFolder.empty() && (!fs::is_directory(folder, typeError) || IsLinkedFolder(name));
    if (made && newFolder.empty() && !nowhere) {
      LogWarning("Cannot make a folder for the new profile " + name + " (" + buildError +
                     "): it is made in its own folder",
                 kSource);
    }
    // No folder to build it in (its folder and "profile/" cannot be written): one line
    // says so, and nothing is copied or saved into a folder that is not there.
    if (nowhere) {
      LogError("The new profile " + name + " cannot be made: no folder for it can be made in " + ProfilesFolder() +
                   " (" + buildError + ")",
               kSource);
    }
  }
  if (currProfile != nullptr) {
    if (TUIBar* toolbar = GameEngine != nullptr ? GameEngine->UIBar() : nullptr) toolbar->Reset();
    currProfile->m_InventoryManager->ClearInventory();
    SetCurrentProfile(nullptr);
  }
  if (nowhere) {
    TellProfileNotMade();
    return;
  }
  SetCurrentProfile(std::make_unique<TProfile>(name));
  currProfile->newFolder = newFolder;
  currProfile->Init(copyLevels);
  const std::vector<std::string> listBefore = profileList;
  const std::string startBefore = StartProfileName;
  profileList.push_back(name);
  StartProfileName = name;
  if (TutorialPlaying) return;
  GenerateLevel(currProfile->levelID);
  // Kept means saved and in its own folder; a profile still in its build folder (its
  // save refused, its rename failed) would be removed with everything played in it.
  const bool saved = SaveCurrentProfile();
  if (!made || (saved && currProfile != nullptr && currProfile->newFolder.empty())) return;
  // A new profile that cannot be kept (its folder cannot be written, or something else
  // has its name) is not played: every save of the game would be lost. Nothing has been
  // played in it yet, so what was built goes.
  LogError("The new profile " + name + " cannot be kept: it is not played", kSource);
  if (currProfile != nullptr && !currProfile->newFolder.empty()) {
    std::string built = currProfile->newFolder;
    built.pop_back();
    currProfile->newFolder.clear();
    RemoveAndSay(built, "the new profile " + name + " that could not take its folder");
  }
  SetCurrentProfile(nullptr);
  profileList = listBefore;
  StartProfileName = startBefore;
  TellProfileNotMade();
}

void TProfileEngine::TellProfileNotMade() {
  TDialogManager* dialogs = GameEngine != nullptr ? GameEngine->DialogManager() : nullptr;
  if (dialogs != nullptr && !DialogWaits(*dialogs, kNotMadeDialog)) dialogs->ShowDialog(kNotMadeDialog, "");
}

bool TProfileEngine::ExplainUnplayable(const std::string& name) {
  if (!HoldsFilesWithoutASave(name)) return false;
  TDialogManager* dialogs = GameEngine != nullptr ? GameEngine->DialogManager() : nullptr;
  LogWarning("Profile " + name + " has no saved game to play: the player is told and chooses New or Delete", kSource);
  // Asked twice over (Play, then the same row), the message shows once.
  if (dialogs != nullptr && !DialogWaits(*dialogs, kNoSaveDialog)) dialogs->ShowDialog(kNoSaveDialog, "");
  return true;
}

bool TProfileEngine::HoldsFilesWithoutASave(const std::string& requested) const {
  const std::string listed = ListedName(requested);
  const std::string name = listed.empty() ? requested : listed;
  std::error_code ec;
  return IsValidProfileName(name) && !IsLinkedFolder(name) && FolderHoldsAnything(ProfileFolderOf(name)) &&
         !fs::exists(ProfileFolderOf(name) + "progress.save", ec);
}

void TProfileEngine::DeleteProfile(const std::string& name) {
  if (!IsValidProfileName(name)) {
    LogError("Refused profile name \"" + name + "\"", kSource);
    return;
  }
  if (IsLinkedFolder(name)) {
    LogError("Refused to delete profile " + name + ": its folder is a link", kSource);
    return;
  }
  const std::string folder = ProfileFolderOf(name);
  // The folder at the path may be another copy's: its profile of that name is not ours.
  if (!MayWritePlayerFile(folder, kSource)) return;
  if (currProfile != nullptr && currProfile->name == name) SetCurrentProfile(nullptr);
  std::vector<std::string> files = {"progress.save", "achievement.save"};
  for (int32_t i = 0; i < WorldDefinition.numberOfScreenSets; ++i)
    files.push_back(ScreenSetFileNamePart(WorldDefinition.screenSet[i].filename));
  std::error_code ec;
  for (const std::string& file : files) fs::remove(folder + file, ec);
  // What a killed save left would keep the folder, and the profile would come back.
  fs::remove(folder + kSaveCommitRecord, ec);
  RecoverFileSaves(folder);
  // Only an empty folder goes; anything else the player put there keeps it.
  if (!FolderHoldsAnything(folder)) fs::remove(ProfilesFolder() + name, ec);
  GetProfilesList();
}

bool TProfileEngine::LoadProfile(const std::string& requested, bool checkVersion) {
  LogStatus("Loading profile " + requested, kSource);
  // The listed folder's own name, whatever the letter case asked for.
  const std::string listed = ListedName(requested);
  const std::string name = listed.empty() ? requested : listed;
  if (!IsValidProfileName(name)) {
    LogError("Refused profile name \"" + name + "\"", kSource);
    return true;
  }
  if (IsLinkedFolder(name)) {
    LogError("Refused to load profile " + name + ": its folder is a link", kSource);
    return true;
  }
  const std::string save = ProfileFolderOf(name) + "progress.save";
  std::error_code ec;
  if (!fs::is_regular_file(save, ec)) {
    std::error_code typeError;
    if (fs::symlink_status(save, typeError).type() == fs::file_type::not_found) {
      LogStatus("Profile path doesnt exist: " + save, kSource);
    } else {
      LogError("Profile " + name + " is not loaded: " + save + " is not a file", kSource);
    }
    // Its files may still be the player's (the copies of a game whose progress.save has
    // gone): nothing replaces them, and the player chooses what becomes of them.
    if (FolderHoldsAnything(ProfileFolderOf(name)))
      LogError("Profile " + name + " has no progress.save: it is not loaded and its files are left as they are",
               kSource);
    return true;
  }
  GetProfilesList();
  if (currProfile == nullptr) SetCurrentProfile(std::make_unique<TProfile>(std::string()));
  LogStatus("Load the profile", kSource);
  if (currProfile->LoadProfile(name, checkVersion)) {
    // The same question repairs a save of another version and one that cannot be read;
    // the log tells the two apart.
    const std::string fault = SaveFault(save, checkVersion);
    unreadableSave_ = fault.empty() ? std::string() : save + " " + fault;
    if (fault.empty()) {
      LogStatus("Bad version detected", kSource);
    } else {
      LogStatus("Unreadable saved game detected: " + save + " " + fault, kSource);
    }
    // One question repairs the profile: a second load while it waits (the start-up's,
    // then Play's or the chosen row's) asks nothing more.
    TDialogManager* dialogs = GameEngine != nullptr ? GameEngine->DialogManager() : nullptr;
    if (dialogs != nullptr && !DialogWaits(*dialogs, "LOAD_SNAPSHOT"))
      dialogs->ShowDialog("LOAD_SNAPSHOT", "", [this] { ExecuteLoadSnapshot(); });
    return false;
  }
  CurrentLensID = currProfile->currLens;
  CurrentLens = LensIDToStr(currProfile->currLens);
  LogStatus("Profile: Profile Successfully loaded", kSource);
  currProfile->Loaded = true;
  return true;
}

bool PlayAfterSnapshot = false;
TProfileHooks ProfileHooks;

void TProfileEngine::ExecuteLoadSnapshot() {
  // Play waits on this answer: a black frame covers the title while the profile is
  // repaired and the game starts.
  if (PlayAfterSnapshot && currProfile != nullptr) {
    BeginRendering();
    ClearScreen(0.0f, 0.0f, 0.0f, 1.0f);
    EndRendering();
  }
  RepairOutOfDateProfile();
  // Only Play's own wait resumes play: a profile repaired at start-up or elsewhere does
  // not start the game by itself.
  const bool resume = PlayAfterSnapshot;
  PlayAfterSnapshot = false;
  if (resume && ProfileHooks.LaunchPlay) ProfileHooks.LaunchPlay();
}

void TProfileEngine::RepairOutOfDateProfile() {
  if (currProfile == nullptr) return;
  const int32_t mode = currProfile->m_DifficultyMode;
  const std::string name = currProfile->name;
  int32_t snapshot = currProfile->progressionID;
  if (snapshot > kLastSnapshot) snapshot = 0;
  // A save that cannot be read tells no stage to go back to: the profile starts anew.
  const std::string unreadable = std::exchange(unreadableSave_, std::string());
  if (!unreadable.empty()) snapshot = 0;
  if (snapshot >= 1) {
    currProfile->LoadSnapshot(snapshot);
    LogWarning("Saved data was out of date, profile snapshot #" + std::to_string(snapshot) + " was reloaded.", kSource);
    LoadProfile(name, false);
    if (currProfile != nullptr) currProfile->version = kProfileVersion;
  } else {
    CreateProfile(name, true);
    if (currProfile != nullptr) GenerateLevel(currProfile->levelID);
    if (unreadable.empty()) {
      LogWarning("Saved data was out of date, snapshot = 0, profile was recreated.", kSource);
    } else {
      LogWarning("The saved game of profile " + name + " could not be read (" + unreadable +
                     "): the profile was started anew.",
                 kSource);
    }
  }
  if (currProfile == nullptr) return;
  currProfile->SetDifficultyMode(mode);
  currProfile->m_BadVersion = false;
}

bool TProfileEngine::SaveCurrentProfile() {
  if (currProfile == nullptr || TutorialPlaying || currProfile->m_BadVersion) return true;
  if (IsLinkedFolder(currProfile->name)) {
    LogError("The profile " + currProfile->name + " is not saved: its folder is a link", kSource);
    return false;
  }
  // Without its world the profile holds no screen set: saving it would replace the
  // player's game with an empty one.
  if (WorldDefinition.numberOfScreenSets <= 0) {
    LogError("The world did not load: the profile " + currProfile->name + " is not saved", kSource);
    return true;
  }
  if (!currProfile->SaveProfile()) return false;
  if (!currProfile->newFolder.empty()) MoveNewProfileIntoPlace();
  // A new profile that could not take its folder is not kept.
  return currProfile->newFolder.empty();
}

void TProfileEngine::MoveNewProfileIntoPlace() {
  std::string from = currProfile->newFolder;
  from.pop_back();
  const std::string to = ProfilesFolder() + currProfile->name;
  if (!MayWritePlayerFile(to, kSource)) return;
  // rename replaces an empty folder of the name and refuses one that holds anything.
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) {
    LogError("The new profile " + currProfile->name + " cannot take its folder (" + ec.message() + ")", kSource);
    return;
  }
  currProfile->newFolder.clear();
  SyncFolder(ProfilesFolder());
}
