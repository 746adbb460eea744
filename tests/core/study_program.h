#pragma once
// What the tests that click the real program on the sample's study share: the wait for
// the study to show, and the player's copy of the study written at shut-down. Include
// it after program_process.h, which brings Xlib and the pointer.
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/level_file.h"
#include "core/loaded_screen_set.h"
#include "core/screen_set.h"
#include "platform/os/content_path.h"

// The study's plain teal corner once the splash is gone, then the screen's opening fade.
inline bool WaitForStudy(Display* display) {
  for (int waited = 0; waited < kFirstPictureMs * kProgramSlowdown; waited += 40) {
    if (Near(RootPixel(display, 100, 75), 20, 90, 110, 16)) {
      Settle(300, 5);
      return true;
    }
    usleep(40000);
  }
  return false;
}

// Reads the player's copy of the study into the current screen set.
inline bool ReadPlayersStudy(const std::string& home) {
  SetContentRoot(StorageFolder(home) + "profile/Player");
  const bool read = LoadScreenSetFromFile("Study.level");
  SetContentRoot("");
  return read;
}

inline const TItemCoreStuff* FindItem(const std::string& key) {
  for (const TItemCoreStuff& item : CurrentScreenSet.item)
    if (item.key.key == key) return &item;
  return nullptr;
}

// The reader back to no screen set.
inline void ForgetScreenSet() {
  CurrentScreenSet = TLevelCoreStuff();
  loadedScreenSetFile.clear();
  ScreenSetLoadPending = false;
}

// The program started on the study, under an X server of the test's own, with the study
// showing when the test body starts.
class StudyProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server.display.empty()) << "Xvfb started";
    if (!pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
    WriteDesignScreenWindowSettings(home.path());
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    frames.Watch();
    process = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"}, StartEnvironment());
    ASSERT_TRUE(WaitForStudy(display)) << ReadWholeFile(process.stderrPath);
  }
  // Environment pairs the program starts with (e.g. another SDL audio driver).
  virtual std::vector<std::pair<std::string, std::string>> StartEnvironment() const { return {}; }
  void TearDown() override {
    if (display != nullptr) XCloseDisplay(display);
    if (process.pid > 0 && WaitFor(process.pid, 0) < 0) {
      kill(process.pid, SIGKILL);
      WaitFor(process.pid, 30000);
    }
    ForgetScreenSet();
  }
  // Ends the program as the system would, and reads the player's copy of the study that
  // it writes on its way out.
  void StopAndReadPlayersStudy() {
    XCloseDisplay(display);
    display = nullptr;
    ASSERT_EQ(kill(process.pid, SIGTERM), 0);
    ASSERT_EQ(WaitFor(process.pid, 30000), 0);
    process.pid = -1;
    ASSERT_TRUE(ReadPlayersStudy(home.path()));
  }

  PrivateXServer server;
  FakePointer pointer;
  TempDir home;
  Display* display = nullptr;
  FrameCounter frames;  // the waits of the test follow the program's frames
  Process process;
};
