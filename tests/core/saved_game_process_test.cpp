// The program started on a player's saved game in the ways that used to replace it with a
// new game or stop the game: a start profile named in another letter case or naming a
// folder whose name is no profile name, missing or damaged game data, a damaged copy of
// a screen set and a damaged particle file. The player's game survives each of them.
//
// One program run makes the saved game (the profile "Player" on the study, with a key in
// its inventory); every test starts from a copy of that home.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "saved_profile_items.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"
#include "study_program.h"

namespace {

namespace fs = std::filesystem;

const char* const kKeyItem = "TOOL_Key";

// Every file below the folder (relative path -> bytes).
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) files[fs::relative(it->path(), folder).string()] = ReadWholeFile(it->path().string());
  return files;
}

bool Logged(const std::string& home, const std::string& part) {
  for (const std::string& message : LogMessages(home))
    if (message.find(part) != std::string::npos) return true;
  return false;
}

// Sets StartProfile in the saved options (the rest of the file as the program wrote it).
void SetStartProfile(const std::string& home, const std::string& name) {
  const std::string path = StorageFolder(home) + "GameSettings.ini";
  std::string text = ReadWholeFile(path);
  const size_t at = text.find("StartProfile=");
  ASSERT_NE(at, std::string::npos) << text;
  const size_t end = text.find_first_of("\r\n", at);
  text.replace(at, end - at, "StartProfile=" + name);
  WriteWholeFile(path, text);
}

// Runs the program on the study until the scene is up, then ends it as the system would.
std::string RunOnTheStudy(const std::string& folder, const std::string& home) {
  Process process = Start(folder, home, {"LAUNCH_LEVEL", "STUDY"});
  if (!WaitForLog(home, "Level Cache Updated", 40000)) {
    kill(process.pid, SIGKILL);
    WaitFor(process.pid, 30000);
    return "the study never came up: " + ReadWholeFile(process.stderrPath);
  }
  Settle(500, 3);
  kill(process.pid, SIGTERM);
  const int code = WaitFor(process.pid, 30000);
  return code == 0 ? std::string() : "the program ended with " + std::to_string(code);
}

class SavedGameProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    made_ = new TempDir;
    WriteDesignScreenWindowSettings(made_->path());
    problem_ = RunOnTheStudy(QuickSample(), made_->path());
    if (problem_.empty())
      problem_ = GiveItemsInSavedProfile(StorageFolder(made_->path()), kSample, "Player",
                                         {{kKeyItem, "data\\Art\\inventory\\key_icon01.png"}});
  }
  static void TearDownTestSuite() {
    delete made_;
    made_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(problem_, "") << "the saved game was made";
    fs::copy(made_->path(), home.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Each run writes its own log.
    fs::remove(StorageFolder(home.path()) + "scrivel.log");
  }
  std::string Player() const { return StorageFolder(home.path()) + "profile/Player/"; }
  std::vector<std::string> PlayersItems() const { return ItemsInSavedProfile(StorageFolder(home.path()), kSample, "Player"); }

  static TempDir* made_;
  static std::string problem_;
  TempDir home;
};

TempDir* SavedGameProcess::made_ = nullptr;
std::string SavedGameProcess::problem_;

// A start profile in another letter case is the player's folder; folders whose names are
// longer than a profile name (one of them in two-byte characters, also cut at 32 bytes) are
// no profiles, and a start profile naming one is forgotten. Either way the player's
// saved game is loaded, never replaced, and the long folders keep every byte.
TEST_F(SavedGameProcess, TheStartProfileIsTheListedFolderAndLongFoldersAreLeftAlone) {
  std::string accented;
  for (int i = 0; i < 33; ++i) accented += "\xC3\xA9";
  accented += "e";  // 34 characters in 67 bytes
  const std::string longName(40, 'L');
  for (const std::string& name : {longName, accented})
    fs::copy(Player(), StorageFolder(home.path()) + "profile/" + name, fs::copy_options::recursive);
  const auto longFiles = FilesBelow(StorageFolder(home.path()) + "profile/" + longName);
  const auto accentedFiles = FilesBelow(StorageFolder(home.path()) + "profile/" + accented);
  ASSERT_FALSE(longFiles.empty());

  struct Row {
    std::string start;
    std::string logged;
  };
  const std::vector<Row> rows = {
      {"PLAYER", "Start profile PLAYER is the profile Player"},
      {longName, "Start profile " + longName + " is not among the profiles"},
      {accented.substr(0, 32), "is not among the profiles"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.start);
    SetStartProfile(home.path(), row.start);
    fs::remove(StorageFolder(home.path()) + "scrivel.log");
    ASSERT_EQ(RunOnTheStudy(QuickSample(), home.path()), "");
    EXPECT_TRUE(Logged(home.path(), row.logged));
    EXPECT_TRUE(Logged(home.path(), "Profile: Profile Successfully loaded"));
    EXPECT_FALSE(Logged(home.path(), "Profile path doesnt exist"));
    EXPECT_EQ(PlayersItems(), std::vector<std::string>{kKeyItem}) << "the player's game, not a new one";
    EXPECT_EQ(FilesBelow(StorageFolder(home.path()) + "profile/" + longName), longFiles);
    EXPECT_EQ(FilesBelow(StorageFolder(home.path()) + "profile/" + accented), accentedFiles);
    EXPECT_FALSE(fs::exists(StorageFolder(home.path()) + "profile/" + std::string(32, 'L')));
  }
}

// Without its data the game refuses to start, says what is missing on standard error and
// in the log, and writes none of the player's files.
TEST_F(SavedGameProcess, MissingOrDamagedGameDataIsRefusedAndNothingIsWritten) {
  struct Row {
    const char* what;
    bool dataFolder;
    const char* archive;  // bytes of data.pak, or null for none
    const char* said;
  };
  const std::vector<Row> rows = {
      {"no data folder, no archive", false, nullptr, "/data is missing and the data archive "},
      {"a damaged archive beside the data folder", true, "BASPACK but not much more", "data.pak cannot be read"},
      {"a damaged archive alone", false, "not an archive at all", "data.pak cannot be read"},
  };
  const std::string storage = StorageFolder(home.path());
  const auto before = FilesBelow(storage + "profile");
  const std::string settings = ReadWholeFile(storage + "GameSettings.ini");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir program;
    fs::copy_file(kSample + "/properties.ini", program / "properties.ini");
    if (row.dataFolder) fs::create_directory_symlink(kSample + "/data", program / "data");
    if (row.archive != nullptr) WriteWholeFile(program / "data.pak", row.archive);
    fs::remove(storage + "scrivel.log");
    Process process = Start(program.path(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
    EXPECT_EQ(WaitFor(process.pid, 30000), 1);
    const std::string said = ReadWholeFile(process.stderrPath);
    EXPECT_NE(said.find("** ERROR **:The game cannot start: "), std::string::npos) << said;
    EXPECT_NE(said.find(row.said), std::string::npos) << said;
    EXPECT_TRUE(Logged(home.path(), row.said));
    EXPECT_EQ(FilesBelow(storage + "profile"), before) << "every file of the profile as it was";
    EXPECT_EQ(ReadWholeFile(storage + "GameSettings.ini"), settings);
  }
}

// A copy of the study cut short (found by the profile's size check) or damaged inside an
// intact size (found when the scene reads it) gives way to the shipped study: the study
// shows and the game goes on with the rest of the saved game. A particle file cut short
// is named in the log and the game starts without its emitters.
TEST_F(SavedGameProcess, DamagedCopiesAndParticleFilesLetTheGameGoOn) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty());
  TempDir game;  // the sample with a particle file cut short
  fs::copy(kSample, game.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  const std::string sparks = game / "data/particles/LampSparks.dat";
  const std::string sparkBytes = ReadWholeFile(sparks);
  ASSERT_GT(sparkBytes.size(), 20u);
  WriteWholeFile(sparks, sparkBytes.substr(0, sparkBytes.size() / 2));
  fs::remove(game / "data.pak");  // the loose files are the game's data

  const std::string copy = Player() + "Study.level";
  const std::string whole = ReadWholeFile(copy);
  ASSERT_GT(whole.size(), 400u);
  std::string damaged = whole;
  // The visual count after the size, the format word and the labels file name.
  damaged.replace(4 + 2 + 256, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  struct Row {
    const char* what;
    std::string bytes;
    const char* logged;
  };
  const std::vector<Row> rows = {
      {"cut short", whole.substr(0, whole.size() - 100), "is corrupted, bad file size."},
      {"damaged inside", damaged, "Screenset file refused: "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WriteWholeFile(copy, row.bytes);
    fs::remove(StorageFolder(home.path()) + "scrivel.log");
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Process process = Start(game.path(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
    const bool shown = WaitForStudy(display);
    XCloseDisplay(display);
    kill(process.pid, SIGTERM);
    EXPECT_EQ(WaitFor(process.pid, 30000), 0) << ReadWholeFile(process.stderrPath);
    EXPECT_TRUE(shown) << "the shipped study shows";
    EXPECT_TRUE(Logged(home.path(), row.logged));
    EXPECT_TRUE(Logged(home.path(), "Study.level cannot be read: restored from the shipped DATA\\Study.level"));
    EXPECT_TRUE(Logged(home.path(), "Particle file \"data\\particles\\LampSparks.dat\" cannot be read"));
    EXPECT_FALSE(Logged(home.path(), "Too many restores"));
    EXPECT_EQ(PlayersItems(), std::vector<std::string>{kKeyItem}) << "the rest of the saved game stays";
    const std::string after = ReadWholeFile(copy);
    ASSERT_GE(after.size(), 4u);
    EXPECT_EQ(static_cast<size_t>(static_cast<unsigned char>(after[0]) | static_cast<unsigned char>(after[1]) << 8 |
                                  static_cast<unsigned char>(after[2]) << 16 | static_cast<unsigned char>(after[3]) << 24),
              after.size())
        << "the copy left behind is whole";
  }
}

}  // namespace
