// The program on the sample: when the study loads, its lantern's script makes and starts
// a spark emitter and adds a glint to the lamp switch. What the player sees is read back
// from the display of an X server of the test's own: sparks that keep moving over the
// lantern's stand, and a sparkle that comes and goes on the switch; the player's copy of
// the study keeps the lantern's emitter slot.
#include <string>

#include <gtest/gtest.h>

// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"
#include "study_program.h"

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

// Bright warm pixels just below the lantern's glass (at (0.12, 0.62) of the design screen,
// a 64 x 128 picture): its dark stand and the wall behind it have none, the sparks do.
int Sparks(Display* display) {
  return CountPixels(display, 95, 478, 60, 36, [](int r, int g, int) { return r > 200 && g > 150; });
}

// Whitish pixels over the golden switch bell at (0.88, 0.40): only a sparkle has them.
int Sparkle(Display* display) {
  return CountPixels(display, 881, 287, 40, 40, [](int, int, int b) { return b > 140; });
}

using EffectsProcess = StudyProgramTest;

TEST_F(EffectsProcess, TheStudysLanternSparksAndTheSwitchGlints) {
  ASSERT_TRUE(frames.Watching()) << "the display counts the program's frames";
  // Sparks, in a pattern that changes from one look to the next: ten looks, each at least
  // a tenth of a second and two frames drawn after the one before, however slowly the
  // machine draws.
  int sparkFrames = 0, changes = 0, previous = -1;
  for (int look = 0; look < 10; ++look) {
    const int sparks = Sparks(display);
    if (sparks > 20) ++sparkFrames;
    if (previous >= 0 && sparks != previous) ++changes;
    previous = sparks;
    Settle(100, 2);
  }
  EXPECT_GE(sparkFrames, 8) << "sparks over the lantern's stand";
  EXPECT_GE(changes, 3) << "the sparks move";

  // The glint sparkles every four to five seconds for half a second: looks for twelve
  // seconds at least, and on a machine that draws slowly until 60 frames have been seen,
  // for up to half a minute.
  int lit = 0, dark = 0;
  const long framesUntil = frames.Count() + 60;
  for (int waited = 0; waited < 12000 || (frames.Count() < framesUntil && waited < 30000); waited += 50) {
    const int sparkle = Sparkle(display);
    if (sparkle >= 15) ++lit;
    if (sparkle == 0) ++dark;
    usleep(50000);
  }
  EXPECT_GT(lit, 0) << "a sparkle showed on the switch";
  EXPECT_GT(dark, lit) << "and went again";
  StopAndReadPlayersStudy();
  if (HasFatalFailure()) return;
  const TItemCoreStuff* lantern = FindItem("Lantern");
  ASSERT_NE(lantern, nullptr);
  EXPECT_EQ(lantern->m_NumEmitters, 1);
  EXPECT_EQ(lantern->m_Emitters[0], "LanternSparks");
  EXPECT_TRUE(lantern->m_RenderEmitterAboveItem[0]);
  for (const std::string& message : LogMessages(home.path()))
    EXPECT_EQ(message.find("Error Adding Emitter"), std::string::npos) << message;
}

}  // namespace
