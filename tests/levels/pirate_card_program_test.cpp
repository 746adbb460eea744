// The program on the sample, launched straight into the pirate card, with a real pointer
// (XTEST on an X server of the test's own): the card shows its frame, its sky, the ship and
// the pirate with scurvy, and a click on the sun brings the tip banner down over the top of
// the card.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "../tools/placeholder_art.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "core/program_process.h"

namespace {

template <class Condition>
bool WaitUntil(int milliseconds, Condition condition) {
  for (int waited = 0; waited < milliseconds; waited += 40) {
    if (condition()) return true;
    usleep(40000);
  }
  return condition();
}

bool Shows(Display* display, int x, int y, const placeholder_art::TPixel& c, float scale = 1.0f) {
  return Near(RootPixel(display, x, y), static_cast<int>(c.r * scale), static_cast<int>(c.g * scale),
              static_cast<int>(c.b * scale), 16);
}

void Screenshot(const PrivateXServer& server, const char* variable) {
  if (const char* shot = std::getenv(variable)) {
    const std::string command = "xwd -root -silent -display " + server.display + " | convert xwd:- " + shot;
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
}

TEST(PirateCardProgram, TheCardShowsAndTheSunGivesATip) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  FakePointer pointer;
  if (!pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  TempDir home;
  WriteDesignScreenWindowSettings(home.path());
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Process process = Start(kSample, home.path(), {"LAUNCH_LEVEL", "PIRATECARD"});

  // The card's frame at the top left; the sky disc inside it, left of the sun.
  const auto cover = placeholder_art::ColourFromPath("data/ART/Chapter1/Pirate_Card/Cover.png");
  const auto sky = placeholder_art::ColourFromPath("data/ART/Chapter1/Pirate_Card/sky_circle_50.png");
  ASSERT_TRUE(WaitUntil(30000, [&] { return Shows(display, 40, 400, cover); })) << ReadWholeFile(process.stderrPath);
  EXPECT_TRUE(Shows(display, 400, 300, sky));
  EXPECT_TRUE(Shows(display, 900, 6, cover));
  // The ship's hull, and the pirate on board under his scurvy hat (the ship rocks by a
  // degree and bobs by 20 px, so the points sit well inside both pictures).
  const auto hull = placeholder_art::ColourFromPath("data/ART/Chapter1/Pirate_Card/pirate_ship.png");
  const auto scurvyHat = placeholder_art::ColourFromPath("data/ART/Chapter1/Pirate_Card/Scurvey_hat.png");
  pointer.MoveTo(display, 512, 300);
  usleep(600000);  // the screen's opening fade
  // Waited for: a loaded machine may still be in the fade, or catch the ship mid-bob.
  EXPECT_TRUE(WaitUntil(5000, [&] { return Shows(display, 650, 450, hull); }));
  EXPECT_TRUE(WaitUntil(5000, [&] { return Shows(display, 420, 330, scurvyHat); }));
  Screenshot(server, "PIRATE_SCREENSHOT");

  // The sun's hot circle is centred on (716, 113).
  pointer.Click(display, 716, 150);
  // The banner is black at three quarters over the frame.
  EXPECT_TRUE(WaitUntil(3000, [&] { return Shows(display, 900, 6, cover, 0.25f); })) << "the tip banner";
  Screenshot(server, "PIRATE_SCREENSHOT_TIP");

  kill(process.pid, SIGTERM);
  WaitFor(process.pid, 10000);
  XCloseDisplay(display);
}

}  // namespace
