// The program killed (SIGKILL) while it writes a player's files: at points of its first
// start on the sample (LAUNCH_LEVEL, no profile yet: the start profile "Player" is made
// with a copy of every screen set), of the exit save, and of a new player made through the
// profile screen. Each kill leaves no profile or a whole one, and the next start plays;
// so does a start that finds the folder an earlier version left when it was killed while
// copying (the shipped screen sets' copies and nothing else).
#include <sys/inotify.h>
#include <poll.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"
#include "program_test.h"  // last: Xlib's macros

namespace {

namespace fs = std::filesystem;

// The file-name part of every screen set of the sample's world definition.
std::set<std::string> SampleScreenSetFiles() {
  std::set<std::string> files;
  std::ifstream in(kSample + "/data/WorldDefinition.ini");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("file=", 0) != 0) continue;
    const size_t cut = line.find_last_of("\\/");
    files.insert(line.substr(cut == std::string::npos ? 5 : cut + 1));
  }
  return files;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Watches the profile folder and every folder made in it, and kills the program at the
// first change that the kill point accepts (the folder the change is in, the entry's name
// and whether it is a folder). Watching needs no clock: each change is a sign of the
// program's own, and the kill lands wherever the program has got to by then.
class KillWatch {
 public:
  using Point = std::function<bool(const std::string& folder, const std::string& name)>;
  explicit KillWatch(const std::string& profiles) : profiles_(profiles), fd_(inotify_init1(IN_CLOEXEC)) {
    Add(profiles_);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(profiles_, ec))
      if (entry.is_directory() && !entry.is_symlink()) Add(entry.path().string() + "/");
  }
  ~KillWatch() {
    if (fd_ >= 0) close(fd_);
  }
  // True when the point came and the program was killed; false when it ended first or
  // the wait ran out. While the test looks at a batch of changes the program is stopped
  // (SIGSTOP), so that it gets no further than the change that is the point; a folder
  // made in the profile folder is read when its watch is added, for what was written in it
  // before.
  bool KillAt(pid_t pid, const Point& point, int milliseconds) {
    char buffer[16384];
    for (int waited = 0; waited < milliseconds * kProgramSlowdown; waited += 50) {
      if (WaitProgram(pid, nullptr, WNOHANG) != 0) return false;  // ended first (with its group)
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      kill(pid, SIGSTOP);
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      bool reached = false;
      for (ssize_t at = 0; at < got && !reached;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->len == 0) continue;
        const std::string folder = Folder(event->wd);
        const std::string name = event->name;
        reached = point(folder, name);
        if ((event->mask & IN_ISDIR) != 0 && folder == profiles_ && !reached) {
          const std::string made = profiles_ + name + "/";
          Add(made);
          std::error_code ec;
          for (const auto& entry : fs::directory_iterator(made, ec))
            reached = reached || point(made, entry.path().filename().string());
        }
      }
      if (reached) {
        kill(pid, SIGKILL);
        WaitProgram(pid, nullptr);  // with whatever it started
        return true;
      }
      kill(pid, SIGCONT);
    }
    return false;
  }

 private:
  void Add(const std::string& folder) {
    const int wd = inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    if (wd >= 0) watched_.emplace_back(wd, folder);
  }
  std::string Folder(int wd) const {
    for (const auto& [id, folder] : watched_)
      if (id == wd) return folder;
    return std::string();
  }
  std::string profiles_;
  int fd_;
  std::vector<std::pair<int, std::string>> watched_;
};

class FirstStartProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Profiles());
    ASSERT_GT(screenSets.size(), 2u);
  }
  std::string Storage() const { return StorageFolder(home.path()); }
  std::string Profiles() const { return Storage() + "profile/"; }

  // A start into the study that ends normally: afterwards "Player" is the only profile,
  // and a whole one.
  void PlayTheStudyAndEnd() {
    Process process = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
    ASSERT_TRUE(WaitForLog(home.path(), "Level Cache Updated", kFirstPictureMs)) << ReadWholeFile(process.stderrPath);
    ASSERT_EQ(kill(process.pid, SIGTERM), 0);
    EXPECT_EQ(WaitFor(process.pid, 30000), 0);
    EXPECT_EQ(Entries(Profiles()), std::vector<std::string>{"Player"});
    ExpectNoProfileOrAWholeOne();
  }

  // What the profile folder holds after a kill: no profile, or "Player" whole (and a
  // build folder, which the list never shows, beside it at most).
  void ExpectNoProfileOrAWholeOne() {
    std::vector<std::string> profiles;
    for (const std::string& name : Entries(Profiles()))
      if (name.rfind("..", 0) != 0) profiles.push_back(name);
    if (profiles.empty()) return;
    ASSERT_EQ(profiles, std::vector<std::string>{"Player"});
    std::set<std::string> expected = screenSets;
    expected.insert("progress.save");
    expected.insert("achievement.save");
    const std::vector<std::string> held = Entries(Profiles() + "Player");
    EXPECT_EQ(std::set<std::string>(held.begin(), held.end()), expected) << "Player is whole";
  }

  TempDir home;
  const std::set<std::string> screenSets = SampleScreenSetFiles();
};

TEST_F(FirstStartProcess, AKillLeavesNoProfileOrAWholeOneAndTheNextStartPlays) {
  // Killed when the first copy of a screen set has its name, and when the first save's
  // commit record has its name (its files whole, still to be renamed).
  const std::vector<std::pair<const char*, KillWatch::Point>> points = {
      {"at the first copy", [](const std::string&, const std::string& name) { return name.ends_with(".level"); }},
      {"at the first save's commit", [](const std::string&, const std::string& name) { return name == "save.commit"; }},
  };
  for (const auto& [what, point] : points) {
    SCOPED_TRACE(what);
    KillWatch watch(Profiles());
    Process process = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
    ASSERT_TRUE(watch.KillAt(process.pid, point, kFirstPictureMs)) << ReadWholeFile(process.stderrPath);
    ExpectNoProfileOrAWholeOne();
  }

  // The next start plays the study with a whole "Player", and nothing half-made is left.
  fs::remove(Storage() + "scrivel.log");
  ASSERT_NO_FATAL_FAILURE(PlayTheStudyAndEnd());
}

// The exit save (asked for with SIGTERM) killed when its first file is written beside
// its target, and when its commit record has its name: the game saved before, or the one
// the exit save made, stands whole; the next start loads it and plays.
TEST_F(FirstStartProcess, AKillDuringTheExitSaveLeavesAWholeGameThatPlays) {
  ASSERT_NO_FATAL_FAILURE(PlayTheStudyAndEnd());
  const std::string player = Profiles() + "Player/";
  const std::vector<std::pair<const char*, KillWatch::Point>> points = {
      {"at the exit save's first file",
       [&](const std::string& folder, const std::string& name) {
         return folder == player && name.find(".saving-") != std::string::npos;
       }},
      {"at the exit save's commit",
       [&](const std::string& folder, const std::string& name) { return folder == player && name == "save.commit"; }},
  };
  for (const auto& [what, point] : points) {
    SCOPED_TRACE(what);
    fs::remove(Storage() + "scrivel.log");
    Process process = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
    ASSERT_TRUE(WaitForLog(home.path(), "Level Cache Updated", kFirstPictureMs)) << ReadWholeFile(process.stderrPath);
    KillWatch watch(Profiles());  // from here on: the exit save's writes
    ASSERT_EQ(kill(process.pid, SIGTERM), 0);
    ASSERT_TRUE(watch.KillAt(process.pid, point, 30000)) << "killed while it saves";
    // Every file of the game is there (with what the killed save left beside them, which
    // the next start finishes or clears).
    ASSERT_EQ(Entries(Profiles()), std::vector<std::string>{"Player"}) << "the game saved before is not lost";
    const std::vector<std::string> held = Entries(player);
    std::set<std::string> expected = screenSets;
    expected.insert("progress.save");
    expected.insert("achievement.save");
    for (const std::string& file : expected)
      EXPECT_TRUE(std::find(held.begin(), held.end(), file) != held.end()) << file << " is there";

    // The next start loads Player's game (nothing half-written in it) and plays.
    fs::remove(Storage() + "scrivel.log");
    ASSERT_NO_FATAL_FAILURE(PlayTheStudyAndEnd());
    EXPECT_NE(ReadWholeFile(Storage() + "scrivel.log").find("Profile: Profile Successfully loaded"), std::string::npos)
        << ReadWholeFile(Storage() + "scrivel.log");
  }
}

// The folder an earlier version left when killed while copying: some of the shipped
// screen sets and no progress.save. The start makes "Player" anew in its place and plays.
TEST_F(FirstStartProcess, AFolderOfShippedCopiesLeftByAKillIsMadeAnewAndPlays) {
  fs::create_directories(Profiles() + "Player");
  size_t copied = 0;
  for (const std::string& file : screenSets) {
    if (copied++ == screenSets.size() / 2) break;
    fs::copy_file(kSample + "/data/" + file, Profiles() + "Player/" + file, fs::copy_options::none);
  }
  ASSERT_NO_FATAL_FAILURE(PlayTheStudyAndEnd());
  EXPECT_TRUE(fs::exists(Profiles() + "Player/progress.save"));
}

// A file where the new profile's folder would go: the first start makes no profile, plays
// nothing, shows the title with the message and leaves the file and no build folder; the
// exit reports nothing lost.
TEST_F(FirstStartProcess, AFileInThePlayersPlaceStopsTheFirstStartBeforePlay) {
  WriteWholeFile(Profiles() + "Player", "the player's own file");
  Process process = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
  ASSERT_TRUE(WaitForLog(home.path(), "On title Screen Show", kFirstPictureMs)) << ReadWholeFile(process.stderrPath);
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(process.pid, 30000), 0) << ReadWholeFile(process.stderrPath);
  const std::string log = ReadWholeFile(Storage() + "scrivel.log");
  EXPECT_NE(log.find("The new profile Player cannot be kept: it is not played"), std::string::npos);
  EXPECT_EQ(log.find("Launch Level"), std::string::npos) << "no scene";
  EXPECT_EQ(ReadWholeFile(Profiles() + "Player"), "the player's own file");
  EXPECT_EQ(Entries(Profiles()), std::vector<std::string>{"Player"}) << "no build folder is left";
}

// A new player made through the profile screen (the title's Play on an empty storage
// folder opens its creation panel; a typed name and Enter make the profile in a build
// folder, save it there and rename it into place, then copy the screen sets into it),
// killed when the folder takes its name and at the first screen-set copy. (The build
// folder's own save is over before a watch can see it: the first start's kills reach it.)
// The player is not there or its saved game is, nothing half-made is listed, and the next
// start plays it.
class ProfileScreenKill : public ProgramTest {
 protected:
  std::string Profiles() const { return StorageFolder(home.path()) + "profile/"; }
  std::string Log() const { return ReadWholeFile(StorageFolder(home.path()) + "scrivel.log"); }
  // The title picture's placeholder blue.
  bool TitleShown() { return Near(RootPixel(display, 500, 250), 86, 114, 239, 12); }
  // The profile screen's black backdrop around the board.
  bool BoardShown() { return Near(RootPixel(display, 100, 400), 0, 0, 0, 8) && !TitleShown(); }
  std::set<std::string> WholeProfile() const {
    std::set<std::string> files = screenSets;
    files.insert("progress.save");
    files.insert("achievement.save");
    return files;
  }
  std::set<std::string> Held(const std::string& name) const {
    const std::vector<std::string> held = Entries(Profiles() + name);
    return std::set<std::string>(held.begin(), held.end());
  }
  // A start into the study that ends normally; false when the study was not reached.
  void PlayTheStudyAndEnd() {
    fs::remove(StorageFolder(home.path()) + "scrivel.log");
    process = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
    ASSERT_TRUE(WaitForLog(home.path(), "Level Cache Updated", kFirstPictureMs)) << ReadWholeFile(process.stderrPath);
    ASSERT_EQ(kill(process.pid, SIGTERM), 0);
    EXPECT_EQ(WaitFor(process.pid, 30000), 0);
  }
  const std::set<std::string> screenSets = SampleScreenSetFiles();
};

TEST_F(ProfileScreenKill, AKillWhileANewPlayerIsMadeLeavesNoneOrAWholeOneAndTheNextStartPlays) {
  const auto titleShown = [this] { return TitleShown(); };
  const auto boardShown = [this] { return BoardShown(); };
  const std::string profiles = Profiles();
  const struct {
    const char* name;
    const char* what;
    KillWatch::Point point;
  } points[] = {
      {"Anna", "when its folder takes its name",
       [&](const std::string& folder, const std::string& name) { return folder == profiles && name == "Anna"; }},
      {"Bert", "at the first screen-set copy in its folder",
       [&](const std::string& folder, const std::string& name) {
         return folder == profiles + "Bert/" && name.ends_with(".level");
       }},
  };
  for (const auto& point : points) {
    SCOPED_TRACE(point.what);
    // An empty storage folder but for the options: Play goes to the creation panel.
    fs::remove_all(Profiles());
    fs::create_directories(Profiles());
    WriteDesignScreenWindowSettings(home.path());
    fs::remove(StorageFolder(home.path()) + "scrivel.log");
    process = Start(QuickSample(), home.path());
    ASSERT_TRUE(WaitForLog(home.path(), "Main Menu Create5", kFirstPictureMs)) << ReadWholeFile(process.stderrPath);
    ASSERT_TRUE(WaitUntilTrue(15000, titleShown)) << "the title is shown";
    Settle(300, 3);
    pointer.Click(display, 512, 629);
    ASSERT_TRUE(WaitForLog(home.path(), "Launch Profile select menu from play button", 5000));
    ASSERT_TRUE(WaitUntilTrue(5000, boardShown)) << "the profile screen";
    Settle(300, 3);
    keyboard.Type(display, point.name);
    KillWatch watch(Profiles());
    keyboard.Tap(display, XK_Return);
    ASSERT_TRUE(watch.KillAt(process.pid, point.point, 30000)) << "killed while the new player is made\n" << Log();
    process.pid = -1;  // killed and waited for

    // Nothing half-made is a profile: the new player is not there, or its saved game is.
    bool made = false;
    for (const std::string& name : Entries(Profiles())) {
      if (name.rfind("..", 0) == 0) continue;
      EXPECT_EQ(name, point.name);
      made = name == point.name;
      EXPECT_TRUE(Held(name).count("progress.save") == 1) << name << " has its saved game";
    }

    // The next start plays it (or the start profile, made anew), and leaves no build
    // folder.
    WriteWholeFile(StorageFolder(home.path()) + "GameSettings.ini",
                   "[Setup]\r\nFullscreen=0\r\nRenderingDriver=OPENGL\r\nResolution=1024X768\r\nWindowX=0\r\n"
                   "WindowY=0\r\n" +
                       (made ? "StartProfile=" + std::string(point.name) + "\r\n" : std::string()));
    ASSERT_NO_FATAL_FAILURE(PlayTheStudyAndEnd());
    if (made) {
      EXPECT_NE(Log().find("Loading profile " + std::string(point.name)), std::string::npos) << Log();
      EXPECT_NE(Log().find("Profile: Profile Successfully loaded"), std::string::npos) << Log();
    }
    for (const std::string& name : Entries(Profiles())) EXPECT_NE(name.rfind("..", 0), 0u) << name << " is left";
  }
}

// The repair of a profile whose progress.save cannot be read (the title asks
// "LOAD_SNAPSHOT"; its answer starts the game anew in the profile's folder), killed when
// its first file is written beside its target and when its commit record has its name.
// The next start either asks again (the save still cannot be read: nothing was lost that
// the repair had not yet replaced) or plays the repaired game, whole.
TEST_F(ProfileScreenKill, AKillDuringTheRepairLeavesTheQuestionOrAWholeGame) {
  const std::string player = Profiles() + "Player/";
  const std::vector<std::pair<const char*, KillWatch::Point>> points = {
      {"at the repair's first file",
       [&](const std::string& folder, const std::string& name) {
         return folder == player && name.find(".saving-") != std::string::npos;
       }},
      {"at the repair's commit",
       [&](const std::string& folder, const std::string& name) { return folder == player && name == "save.commit"; }},
  };
  for (const auto& [what, point] : points) {
    SCOPED_TRACE(what);
    fs::remove_all(Profiles());
    ASSERT_NO_FATAL_FAILURE(PlayTheStudyAndEnd());  // Player, saved, the start profile
    ASSERT_EQ(Held("Player"), WholeProfile());
    WriteWholeFile(player + "progress.save", "");

    fs::remove(StorageFolder(home.path()) + "scrivel.log");
    process = Start(QuickSample(), home.path());
    ASSERT_TRUE(WaitForLog(home.path(), "Main Menu Create5", kFirstPictureMs)) << ReadWholeFile(process.stderrPath);
    // The question is up over the title: a click answers it (once its box takes clicks),
    // and the repair's first write is the sign that it was answered.
    KillWatch watch(Profiles());
    bool killed = false;
    for (int click = 0; click < 20 && !killed; ++click) {
      Settle(300, 3);
      pointer.Click(display, 512, 384);
      killed = watch.KillAt(process.pid, point, 2000);
    }
    ASSERT_TRUE(killed) << "killed while the repair writes\n" << Log();
    process.pid = -1;  // killed and waited for
    EXPECT_EQ(Entries(Profiles()), std::vector<std::string>{"Player"});

    // The next start: the question again while the save still cannot be read, or the
    // repaired game, whole, played (a commit record left by the kill is finished first).
    const bool repaired =
        !ReadWholeFile(player + "progress.save").empty() || fs::exists(player + "save.commit");
    fs::remove(StorageFolder(home.path()) + "scrivel.log");
    process = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
    if (repaired) {
      EXPECT_TRUE(WaitForLog(home.path(), "Level Cache Updated", kFirstPictureMs)) << Log();
      EXPECT_NE(Log().find("Profile: Profile Successfully loaded"), std::string::npos) << Log();
    } else {
      // The load finds the save unreadable and asks (its log line stands for the
      // question), over the title, and nothing is played while it waits.
      EXPECT_TRUE(WaitForLog(home.path(), "Unreadable saved game detected: " + player + "progress.save",
                             kFirstPictureMs))
          << Log();
      EXPECT_TRUE(WaitForLog(home.path(), "On title Screen Show", kFirstPictureMs)) << Log();
      const std::string log = Log();
      EXPECT_EQ(log.find("Profile: Profile Successfully loaded"), std::string::npos) << log;
      EXPECT_EQ(log.find("Launch Level"), std::string::npos) << "no scene while the question waits";
    }
    ASSERT_EQ(kill(process.pid, SIGTERM), 0);
    EXPECT_EQ(WaitFor(process.pid, 30000), 0);
    EXPECT_EQ(Held("Player"), WholeProfile()) << "nothing of the game is lost";
  }
}

}  // namespace
