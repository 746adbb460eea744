// The program on the sample: when the study loads, its candle's script makes and starts a
// spark emitter and adds a glint to the lamp switch. What the player sees is read back
// from the display of an X server of the test's own: sparks that keep moving over the
// candle's stand, and a sparkle that comes and goes on the switch.
#include <string>

#include <gtest/gtest.h>

// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"

namespace {

// Pixels of the rectangle (design pixels: the window lies at the display's corner in the
// design size) that pass the test.
template <class F>
int CountPixels(Display* display, int left, int top, int width, int height, F passes) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  int count = 0;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      if (passes(static_cast<int>((pixel >> 16) & 255), static_cast<int>((pixel >> 8) & 255),
                 static_cast<int>(pixel & 255)))
        ++count;
    }
  XDestroyImage(image);
  return count;
}

// Bright warm pixels just below the candle's glass (at (0.12, 0.62) of the design screen,
// a 64 x 128 picture): its dark stand and the wall behind it have none, the sparks do.
int Sparks(Display* display) {
  return CountPixels(display, 95, 478, 60, 36, [](int r, int g, int) { return r > 200 && g > 150; });
}

// Whitish pixels over the golden switch bell at (0.88, 0.40): only a sparkle has them.
int Sparkle(Display* display) {
  return CountPixels(display, 881, 287, 40, 40, [](int, int, int b) { return b > 140; });
}

TEST(EffectsProcess, TheStudysCandleSparksAndTheSwitchGlints) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  TempDir home;
  WriteDesignScreenWindowSettings(home.path());
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Process process = Start(kSample, home.path(), {"LAUNCH_LEVEL", "STUDY"});

  // The study's plain teal corner once the splash is gone.
  bool study = false;
  for (int waited = 0; waited < 30000 && !study; waited += 40) {
    const Rgb corner = RootPixel(display, 100, 75);
    study = std::abs(corner.r - 20) < 16 && std::abs(corner.g - 90) < 16 && std::abs(corner.b - 110) < 16;
    if (!study) usleep(40000);
  }
  ASSERT_TRUE(study) << ReadWholeFile(process.stderrPath);
  usleep(500000);  // the screen's opening fade

  // Sparks, in a pattern that changes from one look to the next.
  int sparkFrames = 0, changes = 0, previous = -1;
  for (int look = 0; look < 10; ++look) {
    const int sparks = Sparks(display);
    if (sparks > 20) ++sparkFrames;
    if (previous >= 0 && sparks != previous) ++changes;
    previous = sparks;
    usleep(100000);
  }
  EXPECT_GE(sparkFrames, 8) << "sparks over the candle's stand";
  EXPECT_GE(changes, 3) << "the sparks move";

  // The glint sparkles every four to five seconds for half a second.
  int lit = 0, dark = 0;
  for (int waited = 0; waited < 12000; waited += 50) {
    const int sparkle = Sparkle(display);
    if (sparkle >= 15) ++lit;
    if (sparkle == 0) ++dark;
    usleep(50000);
  }
  EXPECT_GT(lit, 0) << "a sparkle showed on the switch";
  EXPECT_GT(dark, lit) << "and went again";
  XCloseDisplay(display);

  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  ASSERT_EQ(WaitFor(process.pid, 30000), 0);
  for (const std::string& message : LogMessages(home.path()))
    EXPECT_EQ(message.find("Error Adding Emitter"), std::string::npos) << message;
}

}  // namespace
