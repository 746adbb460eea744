// The program on the sample, clicked through the real input road: the pointer and the
// button reach the X server through its XTEST extension (events pushed inside SDL never
// reach its pointer state), the scene frame turns the press into the world's click, and
// the study's switch shows the lamp. What the player sees is read back from the display;
// what the game keeps is read from the player's copy of the study written at shut-down.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/level_file.h"
#include "core/loaded_screen_set.h"
#include "core/screen_set.h"
#include "platform/os/content_path.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"

namespace {

// The lamp's glass: a warm yellow disc (the lamp picture's top) over the study's shelf.
bool LampLit(Display* display) {
  const Rgb glass = RootPixel(display, 768, 392);
  return glass.r > 200 && glass.g > 160 && glass.b < 140;
}

// The centre of the quill's near-white feather within the part of the study it drifts
// over; (-1, -1) when none of it shows.
void QuillCentre(Display* display, double& x, double& y) {
  const int left = 220, top = 380, width = 260, height = 190;
  x = y = -1.0;
  XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return;
  double sumX = 0, sumY = 0;
  int count = 0;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      if (((pixel >> 16) & 255) > 225 && ((pixel >> 8) & 255) > 225 && (pixel & 255) > 210) {
        sumX += column, sumY += row, ++count;
      }
    }
  XDestroyImage(image);
  if (count > 0) x = left + sumX / count, y = top + sumY / count;
}

const TItemCoreStuff* FindItem(const std::string& key) {
  for (const TItemCoreStuff& item : CurrentScreenSet.item)
    if (item.key.key == key) return &item;
  return nullptr;
}

TEST(WorldClickProcess, TheStudysSwitchShowsTheLampAndThePlayersCopyKeepsIt) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  FakePointer pointer;
  if (!pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  TempDir home;
  WriteDesignScreenWindowSettings(home.path());
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Process process = Start(kSample, home.path(), {"LAUNCH_LEVEL", "STUDY"});

  // The study's plain teal corner once the splash is gone.
  bool study = false;
  for (int waited = 0; waited < 30000 && !study; waited += 40) {
    study = Near(RootPixel(display, 100, 75), 20, 90, 110, 16);
    if (!study) usleep(40000);
  }
  ASSERT_TRUE(study) << ReadWholeFile(process.stderrPath);
  usleep(300000);  // the screen's opening fade
  EXPECT_FALSE(LampLit(display)) << "the lamp starts hidden";

  // The quill walks its path: its feather is elsewhere a third of a round later.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  QuillCentre(display, x0, y0);
  usleep(1200000);
  QuillCentre(display, x1, y1);
  EXPECT_GE(x0, 0.0);
  EXPECT_GE(x1, 0.0);
  EXPECT_GT(std::hypot(x1 - x0, y1 - y0), 8.0) << "(" << x0 << ", " << y0 << ") then (" << x1 << ", " << y1 << ")";

  // The switch: the bell at (0.88, 0.40) of the design screen.
  pointer.Click(display, 901, 307);
  bool lit = false;
  for (int waited = 0; waited < 5000 && !lit; waited += 40) {
    lit = LampLit(display);
    if (!lit) usleep(40000);
  }
  EXPECT_TRUE(lit) << "the lamp appears after the click";
  // One press, one click: the lamp stays.
  usleep(300000);
  EXPECT_TRUE(LampLit(display));
  XCloseDisplay(display);

  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  ASSERT_EQ(WaitFor(process.pid, 30000), 0);
  SetContentRoot(StorageFolder(home.path()) + "profile/Player");
  const bool read = LoadScreenSetFromFile("Study.level");
  SetContentRoot("");
  ASSERT_TRUE(read);
  const TItemCoreStuff* lamp = FindItem("Lamp");
  const TItemCoreStuff* quill = FindItem("Quill");
  ASSERT_NE(lamp, nullptr);
  ASSERT_NE(quill, nullptr);
  EXPECT_TRUE(lamp->visible);
  EXPECT_TRUE(lamp->active);
  // Still on its looping path, within the path's span.
  EXPECT_EQ(quill->currentMove, 0);
  EXPECT_FALSE(quill->MoveFinished);
  EXPECT_GE(quill->X, quill->XStart - 0.001f);
  EXPECT_LE(quill->X, quill->XStart + 72.0f / 1024.0f + 0.001f);
  CurrentScreenSet = TLevelCoreStuff();
  loadedScreenSetFile.clear();
  ScreenSetLoadPending = false;
}

}  // namespace
