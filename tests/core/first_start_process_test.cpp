// The program's first start on the sample (LAUNCH_LEVEL, no profile yet: the start
// profile "Player" is made with a copy of every screen set) killed at points of the
// making of that profile. Each kill leaves no profile or a whole one, and the next start
// plays; so does a start that finds the folder an earlier version left when it was killed
// while copying (the shipped screen sets' copies and nothing else).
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
#include "program_process.h"  // last: Xlib's macros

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
  }
  ~KillWatch() {
    if (fd_ >= 0) close(fd_);
  }
  // True when the point came and the program was killed; false when it ended first or
  // the wait ran out.
  bool KillAt(pid_t pid, const Point& point, int milliseconds) {
    char buffer[16384];
    for (int waited = 0; waited < milliseconds * kProgramSlowdown; waited += 50) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->len == 0) continue;
        const std::string folder = Folder(event->wd);
        const std::string name = event->name;
        if ((event->mask & IN_ISDIR) != 0 && folder == profiles_) Add(profiles_ + name + "/");
        if (point(folder, name)) {
          kill(pid, SIGKILL);
          waitpid(pid, nullptr, 0);
          return true;
        }
      }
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

}  // namespace
