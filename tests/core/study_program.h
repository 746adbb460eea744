#pragma once
// What the tests that click the real program on the sample's study share: the wait for
// the study to show, where its drifting quill is, whether its lamp is lit and an
// achievement's banner is up, and the player's copy of the study written at shut-down.
// It brings the program fixture (program_test.h) and with it Xlib: include it after the
// engine's headers.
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

#include "program_test.h"  // last: Xlib's macros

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

// The centre of the quill's near-white feather within the part of the study it drifts
// over, in display pixels; false, and (-1, -1), when none of it shows there (it has been
// taken, or the study is not lit yet). The quill moves along a looping path, so a click
// on it goes where this finds it, not at a fixed place.
inline bool QuillCentre(Display* display, int& x, int& y) {
  const int left = 220, top = 380, width = 260, height = 190;
  x = y = -1;
  XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  long sumX = 0, sumY = 0, count = 0;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const unsigned long p = XGetPixel(image, column, row);
      if (((p >> 16) & 255) > 225 && ((p >> 8) & 255) > 225 && (p & 255) > 210) sumX += column, sumY += row, ++count;
    }
  XDestroyImage(image);
  if (count == 0) return false;
  x = left + static_cast<int>(sumX / count), y = top + static_cast<int>(sumY / count);
  return true;
}

// The lamp's glass: a warm yellow disc (the lamp picture's top) over the study's shelf.
// The lamp starts hidden; the bell switch shows it.
inline bool LampLit(Display* display) {
  const Rgb glass = RootPixel(display, 768, 392);
  return glass.r > 200 && glass.g > 160 && glass.b < 140;
}

// The achievement banner's dark panel at the top of the screen (inside its left margin,
// clear of the text).
inline bool BannerUp(Display* display) {
  const Rgb c = RootPixel(display, 320, 60);
  return c.r < 60 && c.g < 60 && c.b < 80;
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
class StudyProgramTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    process = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"}, StartEnvironment());
    ASSERT_TRUE(WaitForStudy(display)) << ReadWholeFile(process.stderrPath);
  }
  // Environment pairs the program starts with (e.g. another SDL audio driver).
  virtual std::vector<std::pair<std::string, std::string>> StartEnvironment() const { return {}; }
  void TearDown() override {
    ProgramTest::TearDown();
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

};
