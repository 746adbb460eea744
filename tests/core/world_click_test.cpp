// The program on the sample, clicked through the real input road: the pointer and the
// button reach the X server through its XTEST extension (events pushed inside SDL never
// reach its pointer state), the scene frame turns the press into the world's click, and
// the study's switch shows the lamp. What the player sees is read back from the display;
// what the game keeps is read from the player's copy of the study written at shut-down.
#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <string>

#include <gtest/gtest.h>

#include "core/level_file.h"
#include "core/loaded_screen_set.h"
#include "core/screen_set.h"
#include "platform/os/content_path.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"

namespace {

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
    usleep(150000);  // some frames with the pointer over the switch
    button(display, 1, True, 0);
    XSync(display, False);
    usleep(150000);
    button(display, 1, False, 0);
    XSync(display, False);
  }
};

bool Near(const Rgb& c, int r, int g, int b, int tolerance) {
  return std::abs(c.r - r) < tolerance && std::abs(c.g - g) < tolerance && std::abs(c.b - b) < tolerance;
}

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

// The program started on the study in an X server of the test's own, a pointer to click
// it and a connection to read its pixels back.
class WorldClickProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server.display.empty()) << "Xvfb started";
    if (!pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
    WriteDesignScreenWindowSettings(home.path());
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    process = Start(kSample, home.path(), {"LAUNCH_LEVEL", "STUDY"});
  }

  PrivateXServer server;
  FakePointer pointer;
  TempDir home;
  Display* display = nullptr;
  Process process;
};

TEST_F(WorldClickProcess, TheStudysSwitchShowsTheLampAndThePlayersCopyKeepsIt) {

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

// The study's gate: its click procedure asks for the garden, the scene fades to black
// over 250 ms and the garden's sky takes the study's teal corner.
TEST_F(WorldClickProcess, TheStudysGateChangesTheScreenToTheGarden) {
  auto waitFor = [&](int r, int g, int b, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 40) {
      if (Near(RootPixel(display, 100, 75), r, g, b, 16)) return true;
      usleep(40000);
    }
    return false;
  };
  ASSERT_TRUE(waitFor(20, 90, 110, 30000)) << "the study " << ReadWholeFile(process.stderrPath);
  usleep(300000);  // the screen's opening fade

  // The gate: the key picture at (0.10, 0.22) of the design screen.
  pointer.Click(display, 102, 169);
  EXPECT_TRUE(waitFor(115, 179, 241, 8000)) << "the garden's sky after the click";
  XCloseDisplay(display);
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  ASSERT_EQ(WaitFor(process.pid, 30000), 0);
  const std::vector<std::string> log = LogMessages(home.path());
  EXPECT_NE(std::find(log.begin(), log.end(), "Launch Closing Transition Current Screen: 2 Next Screen:102"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Launch Level data\\Garden.level"), log.end());
}

}  // namespace
