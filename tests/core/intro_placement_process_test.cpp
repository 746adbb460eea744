// The intro a new player sees, played by the program on the sample: the movie fills the
// design screen's width and sits in the middle of its height, whether the design screen
// is a window of its own size or is kept in its shape on a full screen of another shape
// (1280 x 1024: the 1024 x 768 design screen becomes 1280 x 960 between two bars of 32).
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"
#include "frontend/fake_keyboard.h"

namespace {

// The sample intro's dark violet.
bool Violet(const Rgb& c) { return Near(c, 58, 42, 96, 24); }
bool Black(const Rgb& c) { return Near(c, 0, 0, 0, 10); }

struct Screen {
  const char* name;
  bool fullScreen;
  // Design units to display pixels.
  float scale;
  int top;
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

class IntroPlacementProcess : public ::testing::TestWithParam<Screen> {};

TEST_P(IntroPlacementProcess, TheIntroFillsTheDesignWidthAndIsCentredInItsHeight) {
  const Screen screen = GetParam();
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  FakePointer pointer;
  FakeKeyboard keyboard;
  if (!pointer.Ready() || !keyboard.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  TempDir home;
  if (!screen.fullScreen) WriteDesignScreenWindowSettings(home.path());
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const auto at = [&](float x, float y) {
    return RootPixel(display, static_cast<int>(x * screen.scale), screen.top + static_cast<int>(y * screen.scale));
  };

  Process process = Start(QuickSample(), home.path());
  ASSERT_TRUE(WaitForLog(home.path(), "Main Menu Create5", 60000)) << ReadWholeFile(process.stderrPath);
  // The title's placeholder blue, then Play, a name and Enter: the new game's intro.
  ASSERT_TRUE(WaitUntilTrue(30000, [&] { return Near(at(500, 250), 86, 114, 239, 12); })) << "the title";
  Settle(300, 3);
  pointer.Click(display, static_cast<int>(512 * screen.scale), screen.top + static_cast<int>(629 * screen.scale));
  ASSERT_TRUE(WaitForLog(home.path(), "Launch Profile select menu from play button", 10000));
  Settle(800, 3);  // the name panel takes the keys once it is up
  keyboard.Type(display, "Anna");
  keyboard.Tap(display, XK_Return);
  ASSERT_TRUE(WaitUntilTrue(30000, [&] { return Violet(at(512, 384)); })) << "the intro plays";

  // Inside: the corners of the band 1024 x 512 at (0, 128), a little in from each edge.
  const std::vector<std::pair<float, float>> inside = {{8, 136}, {1016, 136}, {8, 632}, {1016, 632}, {900, 384}};
  for (const auto& [x, y] : inside) EXPECT_TRUE(Violet(at(x, y))) << "the movie at (" << x << ", " << y << ")";
  // Outside: black above and below the band.
  for (const auto& [x, y] : std::vector<std::pair<float, float>>{{512, 100}, {512, 668}})
    EXPECT_TRUE(Black(at(x, y))) << "no movie at (" << x << ", " << y << ")";

  kill(process.pid, SIGTERM);
  EXPECT_EQ(WaitFor(process.pid, 30000), 0);
  XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Screens, IntroPlacementProcess,
                         ::testing::Values(Screen{"DesignWindow", false, 1.0f, 0},
                                           Screen{"FullScreen1280x1024", true, 1.25f, 32}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
