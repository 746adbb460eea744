#pragma once
// What the tests that click the real program on the sample's study share: the pointer,
// whose motion and button events reach the X server through its XTEST extension (events
// pushed inside SDL never reach its pointer state), the wait for the study to show, and
// the player's copy of the study written at shut-down. Include it after
// program_process.h, which brings Xlib.
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/level_file.h"
#include "core/loaded_screen_set.h"
#include "core/screen_set.h"
#include "platform/os/content_path.h"

// XTEST's two calls, found at run time (the tests link Xlib alone).
struct FakePointer {
  using MotionFn = int (*)(Display*, int, int, int, unsigned long);
  using ButtonFn = int (*)(Display*, unsigned int, int, unsigned long);
  void* library = dlopen("libXtst.so.6", RTLD_NOW);
  MotionFn motion = library != nullptr ? reinterpret_cast<MotionFn>(dlsym(library, "XTestFakeMotionEvent")) : nullptr;
  ButtonFn button = library != nullptr ? reinterpret_cast<ButtonFn>(dlsym(library, "XTestFakeButtonEvent")) : nullptr;
  ~FakePointer() {
    if (library != nullptr) dlclose(library);
  }
  bool Ready() const { return motion != nullptr && button != nullptr; }
  void Click(Display* display, int x, int y) {
    motion(display, -1, x, y, 0);
    XSync(display, False);
    usleep(150000);  // some frames with the pointer over the target
    button(display, 1, True, 0);
    XSync(display, False);
    usleep(150000);
    button(display, 1, False, 0);
    XSync(display, False);
  }
};

inline bool Near(const Rgb& c, int r, int g, int b, int tolerance) {
  return std::abs(c.r - r) < tolerance && std::abs(c.g - g) < tolerance && std::abs(c.b - b) < tolerance;
}

// The study's plain teal corner once the splash is gone, then the screen's opening fade.
inline bool WaitForStudy(Display* display) {
  for (int waited = 0; waited < 30000; waited += 40) {
    if (Near(RootPixel(display, 100, 75), 20, 90, 110, 16)) {
      usleep(300000);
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
    process = Start(kSample, home.path(), {"LAUNCH_LEVEL", "STUDY"});
    ASSERT_TRUE(WaitForStudy(display)) << ReadWholeFile(process.stderrPath);
  }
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
  Process process;
};
