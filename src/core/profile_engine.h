#pragma once
// The player profiles: the list of profile folders below the storage folder's "profile/",
// the one current profile, and the repair of a profile whose saved data is unusable.
//
// Profile names are folder names and go through IsValidProfileName wherever a profile is
// created, loaded or deleted. The current profile's variables are the ones the script
// functions reach (CurrentProfileVariables) while it is current.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/profile.h"

// Set by the title's Play while the "LOAD_SNAPSHOT" question about the start profile is
// open; the question's answer then resumes Play.
extern bool PlayAfterSnapshot;

// What the profiles reach in the menus; start-up installs it (unset: nothing happens).
struct TProfileHooks {
  // Runs the title's Play again, when the title exists.
  std::function<void()> LaunchPlay;
};
extern TProfileHooks ProfileHooks;

class TProfileEngine {
 public:
  // Finishes or drops the saves a killed run left (the storage folder's own files and
  // every profile folder), removes what it left of profiles it was making (their build
  // folders without a saved game, and a folder holding nothing but unchanged copies of
  // the shipped screen sets), moves a build folder that holds a saved game into place
  // under its profile's name when no profile of that name exists in any letter case (an
  // empty folder is none; of several for one name, the newest whose save reads, or the
  // newest when none reads; the others are kept where they are, and the log says where
  // and what was compared), scans the folders, and turns the start profile's name into
  // the listed folder's exact name; a start profile that the list does not hold is
  // forgotten.
  TProfileEngine();
  virtual ~TProfileEngine();
  TProfileEngine(const TProfileEngine&) = delete;
  TProfileEngine& operator=(const TProfileEngine&) = delete;

  // Rebuilds the list from the non-empty folders whose names are valid profile names
  // (at most 6, compared without regard to case: of two non-empty folders of one name the
  // first read is listed; an empty folder hides none; links and other folders are left
  // out).
  virtual void GetProfilesList();
  // True when the list holds the name (without regard to case).
  bool IsListed(const std::string& name) const;
  // The listed name equal to name without regard to case, or "".
  std::string ListedName(const std::string& name) const;
  // Whether the profile's folder (the listed one, in any letter case) holds any file: a
  // saved game, or what is left of one, that a new game must not replace. A folder that
  // is a link holds no profile.
  bool HasSavedGame(const std::string& name) const;
  // A new game for a new current profile; the scene files are copied when asked. A
  // profile whose folder is missing or empty is built in a folder of its own and appears
  // under its name only once its first save is whole; a killed run leaves no profile.
  // A new profile that cannot be kept (its folder is a link, or its first save cannot take
  // its folder) is not made: there is then no current profile, the list and the start
  // profile are as before, and the "DIALOG_ProfileNotMade" dialog tells the player.
  virtual void CreateProfile(const std::string& name, bool copyLevels);
  // Whether the profile's folder (the listed one in any letter case) holds files but no
  // progress.save: a game that cannot be played, whose files are kept for the player to
  // keep or delete.
  bool HoldsFilesWithoutASave(const std::string& name) const;
  // For such a folder, shows the "DIALOG_ProfileNoSave" dialog (why it cannot be played,
  // and the way on: New or Delete) and returns true; false for any other name.
  bool ExplainUnplayable(const std::string& name);
  // Deletes the profile's files and, when then empty, its folder; the current profile of
  // that exact name stops being current.
  virtual void DeleteProfile(const std::string& name);
  // Makes the named profile (the listed folder of that name in any letter case) current
  // and loads it. False when the data was unusable and
  // the "LOAD_SNAPSHOT" dialog now waits to repair it; true otherwise, also when the
  // profile has no progress.save (nothing changes then; a folder that still holds files
  // is named in an error line and left as it is).
  virtual bool LoadProfile(const std::string& name, bool checkVersion);
  // The closing handler of "LOAD_SNAPSHOT": repairs the profile (RepairOutOfDateProfile),
  // then resumes the title's Play when Play was waiting for the answer.
  void ExecuteLoadSnapshot();
  // Restores the snapshot of the profile's story stage (1..7) or starts the profile anew;
  // the difficulty stays. A save that could not be read at all (empty, cut short, damaged)
  // tells no stage: the profile starts anew, and the log says that it could not be read.
  void RepairOutOfDateProfile();
  // Saves the current profile, except during the tutorial or after an unusable load. A new
  // profile's first whole save moves it into place. False when the profile was due to be
  // saved and is not kept (its files could not be written, a new profile could not take
  // its folder, or its folder has become a link); true when it was saved or had nothing
  // to save.
  virtual bool SaveCurrentProfile();

  // RecoverFileSaves on the storage folder and every profile folder.
  static void RecoverInterruptedSaves();

  // Makes profile the current one (or none), with its script variables.
  void SetCurrentProfile(std::unique_ptr<TProfile> profile);

  std::vector<std::string> profileList;
  std::unique_ptr<TProfile> currProfile;

 private:
  // Renames the current profile's build folder to its own name.
  void MoveNewProfileIntoPlace();
  // Shows the player that a new profile could not be made.
  void TellProfileNotMade();
  // The save whose failed load asks the repair question, with what keeps it from being
  // read ("" when it is of another version): the repair then starts the profile anew and
  // says so, rather than call an unreadable save out of date.
  std::string unreadableSave_;
};
