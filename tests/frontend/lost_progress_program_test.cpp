// The program itself on the sample, with the profile "Player" whose progress.save has gone
// while its screen-set copies stayed: neither launch words nor the title's Play load it or
// start a new game over it. The launch goes to the title, Play to the profile screen, and
// every file of the folder is the one that was there (same bytes, same file).
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sample_profile.h"
#include "core/program_process.h"  // last: Xlib's macros

namespace {

namespace fs = std::filesystem;

// Each file of the folder: its bytes, and the file itself (a new game writes a new file
// under the name, even where the bytes come out the same).
struct FileState {
  std::string bytes;
  ino_t inode = 0;
  int64_t modified = 0;
  bool operator==(const FileState&) const = default;
};

std::map<std::string, FileState> FilesOf(const std::string& folder) {
  std::map<std::string, FileState> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    struct stat info {};
    if (stat(entry.path().c_str(), &info) != 0) continue;
    files[entry.path().filename().string()] = {ReadWholeFile(entry.path().string()), info.st_ino,
                                               static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                                                   info.st_mtim.tv_nsec};
  }
  return files;
}

class LostProgressProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server.display.empty()) << "Xvfb started";
    MakeSampleProfileWithCopies(kSample, StorageFolder(home.path()), "Player");
    ASSERT_TRUE(fs::remove(Player() + "progress.save"));
    before = FilesOf(Player());
    ASSERT_TRUE(before.count("Study.level")) << "the new game's copies";
  }
  std::string Player() const { return StorageFolder(home.path()) + "profile/Player/"; }
  void Settings(const std::string& startProfile) {
    WriteWholeFile(StorageFolder(home.path()) + "GameSettings.ini",
                   "[Setup]\r\nFullscreen=0\r\nRenderingDriver=OPENGL\r\nResolution=1024X768\r\nWindowX=0\r\n"
                   "WindowY=0\r\n" +
                       startProfile);
    fs::remove(StorageFolder(home.path()) + "scrivel.log");
  }
  bool Logged(const std::string& part) const {
    const std::vector<std::string> messages = LogMessages(home.path());
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& message) { return message.find(part) != std::string::npos; });
  }
  void Stop(Process& process) {
    ASSERT_EQ(kill(process.pid, SIGTERM), 0);
    EXPECT_EQ(WaitFor(process.pid, 30000), 0) << ReadWholeFile(process.stderrPath);
  }
  void ExpectFolderAsItWas() {
    EXPECT_TRUE(FilesOf(Player()) == before) << "every file of Player's folder as it was";
    EXPECT_FALSE(fs::exists(Player() + "progress.save"));
    EXPECT_FALSE(Logged("Saving ScreenSet file"));
    EXPECT_TRUE(Logged("Profile Player has no progress.save: it is not loaded and its files are left as they are"));
  }

  PrivateXServer server;
  TempDir home;
  std::map<std::string, FileState> before;
};

// With "Player" as the start profile, or as the first listed one without any: the launch
// refuses it and shows the title instead of a new game's study.
TEST_F(LostProgressProgram, LaunchWordsShowTheTitleAndLeaveTheFolderAlone) {
  for (const std::string& start : {std::string("StartProfile=Player\r\n"), std::string()}) {
    SCOPED_TRACE(start);
    Settings(start);
    Process process = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
    EXPECT_TRUE(WaitForLog(home.path(), "On title Screen Show", 40000)) << ReadWholeFile(process.stderrPath);
    EXPECT_TRUE(Logged("The saved profile Player cannot be loaded and is not replaced: no game is started"));
    EXPECT_TRUE(Logged("Profile Player has no saved game to play: the player is told and chooses New or Delete"));
    Stop(process);
    ExpectFolderAsItWas();
  }
}

TEST_F(LostProgressProgram, PlayOpensTheProfileScreenAndLeavesTheFolderAlone) {
  FakePointer pointer;
  if (!pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  Settings("StartProfile=Player\r\n");
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  Process process = Start(QuickSample(), home.path());
  EXPECT_TRUE(WaitForLog(home.path(), "Main Menu Create5", 30000)) << ReadWholeFile(process.stderrPath);
  // The title picture's placeholder blue once the title has faded in.
  EXPECT_TRUE(WaitUntilTrue(15000, [display] { return Near(RootPixel(display, 500, 250), 86, 114, 239, 12); }))
      << "the title is shown";
  Settle(300, 3);
  pointer.Click(display, 512, 629);
  EXPECT_TRUE(WaitForLog(home.path(), "Play Button Pressed", 5000));
  EXPECT_TRUE(WaitForLog(home.path(), "Profile Select: curr profile is nil", 5000));
  EXPECT_TRUE(Logged("Profile Player has no saved game to play: the player is told and chooses New or Delete"));
  // The profile screen's black backdrop around its board covers the title.
  EXPECT_TRUE(WaitUntilTrue(5000, [display] { return Near(RootPixel(display, 100, 400), 0, 0, 0, 8); }))
      << "the profile screen is shown";
  XCloseDisplay(display);
  Stop(process);
  EXPECT_FALSE(Logged("Profile Select: Launch start game thread"));
  ExpectFolderAsItWas();
}

}  // namespace
