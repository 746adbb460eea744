// The program on the sample, launched into the shipwreck, with a real pointer (XTEST on an
// X server of the test's own): the orange sketch is taken there and carried in the hand to
// the card, which shows its frame, its sky, the ship and the pirate with scurvy; the sketch
// on the pirate cures him, and a click on the sun brings the tip banner down over the top
// of the card.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "../tools/placeholder_art.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "core/program_process.h"

namespace {

bool Shows(Display* display, int x, int y, const placeholder_art::TPixel& c, float scale = 1.0f) {
  return Near(RootPixel(display, x, y), static_cast<int>(c.r * scale), static_cast<int>(c.g * scale),
              static_cast<int>(c.b * scale), 16);
}

// Clicks at the point until the program shows that it took the click: a click that comes
// while a screen is still fading in, or while the toolbar is going, is not taken, and a
// slow program gets there more often. Each click is given the program's frames to show its
// sign (WaitUntilTrue); another click follows only while `again` says the state before
// the click still holds, so a click that was taken is never repeated.
template <class Taken, class Again>
bool ClickUntil(FakePointer& pointer, Display* display, int x, int y, int milliseconds, Taken taken, Again again) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    pointer.Click(display, x, y);
    if (WaitUntilTrue(milliseconds, taken)) return true;
    if (!again()) return false;
  }
  return false;
}

void Screenshot(const PrivateXServer& server, const char* variable) {
  if (const char* shot = std::getenv(variable)) {
    const std::string command = "xwd -root -silent -display " + server.display + " | convert xwd:- " + shot;
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
}

TEST(PirateCardProgram, TheSketchCuresThePirateAndTheSunGivesATip) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  FakePointer pointer;
  if (!pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  TempDir home;
  WriteDesignScreenWindowSettings(home.path());
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  FrameCounter frames;  // the waits below follow the program's frames
  frames.Watch();
  const Process process = Start(kSample, home.path(), {"LAUNCH_LEVEL", "SHIPWRECK"});

  // The shipwreck: its first giver puts the orange sketch into the toolbar, which comes up
  // with the pointer at the bottom; a click on the first slot puts the sketch in the hand,
  // and the sign leads to the card with it.
  const auto shipwreck = placeholder_art::ColourFromPath("data/Art/levels/shipwreck.jpg");
  const auto orangeSketch = placeholder_art::ColourFromPath("data/Art/inventory/TOOL_TFOrangeSketch.png");
  ASSERT_TRUE(WaitUntilTrue(kFirstPictureMs, [&] { return Shows(display, 950, 100, shipwreck); }))
      << ReadWholeFile(process.stderrPath);
  pointer.MoveTo(display, 512, 300);
  Settle(600, 3);  // the screen's opening fade
  EXPECT_TRUE(WaitUntilTrue(15000, [&] { return Shows(display, 102, 307, orangeSketch); }));
  auto sketchThere = [&] { return Shows(display, 102, 307, orangeSketch); };
  EXPECT_TRUE(ClickUntil(pointer, display, 102, 307, 15000, [&] { return !sketchThere(); }, sketchThere)) << "taken";
  // The sketch's flight to the toolbar brings it up and arms its hiding by itself, which a
  // slow program may reach before the click. The strip along the bottom edge brings it up
  // to stay while the pointer is on it, so each try starts there and then takes the sketch
  // from its slot.
  auto inTheToolbar = [&] { return Shows(display, 418, 725, orangeSketch); };
  // The held item's picture hangs on the pointer at half opacity over the backdrop.
  auto inTheHand = [&] {
    return Near(RootPixel(display, 492, 400), (orangeSketch.r + shipwreck.r) / 2, (orangeSketch.g + shipwreck.g) / 2,
                (orangeSketch.b + shipwreck.b) / 2, 16);
  };
  bool held = false;
  for (int attempt = 0; attempt < 4 && !held; ++attempt) {
    pointer.MoveTo(display, 512, 760);
    if (!WaitUntilTrue(15000, inTheToolbar)) break;
    Settle(1000, 3);  // the toolbar at rest
    pointer.Click(display, 418, 725);
    pointer.MoveTo(display, 512, 400);
    held = WaitUntilTrue(15000, inTheHand);
  }
  EXPECT_TRUE(held) << "in the hand";
  // The sign leads to the card while the screen shows, and the sketch stays in the hand.
  EXPECT_TRUE(ClickUntil(
      pointer, display, 512, 614, 10000, [&] { return !Shows(display, 950, 100, shipwreck); },
      [&] { return Shows(display, 950, 100, shipwreck); }))
      << "the way to the card";

  // The card's frame at the top left; the sky disc inside it, left of the sun.
  const auto cover = placeholder_art::ColourFromPath("data/ART/Chapter1/Pirate_Card/Cover.png");
  const auto sky = placeholder_art::ColourFromPath("data/ART/Chapter1/Pirate_Card/sky_circle_50.png");
  ASSERT_TRUE(WaitUntilTrue(10000, [&] { return Shows(display, 40, 400, cover); })) << "the card";
  EXPECT_TRUE(WaitUntilTrue(15000, [&] { return Shows(display, 400, 300, sky); }));
  EXPECT_TRUE(Shows(display, 900, 6, cover));
  // The ship's hull, and the pirate on board under his scurvy hat (the ship rocks by a
  // degree and bobs by 20 px, so the points sit well inside both pictures).
  const auto hull = placeholder_art::ColourFromPath("data/ART/Chapter1/Pirate_Card/pirate_ship.png");
  const auto scurvyHat = placeholder_art::ColourFromPath("data/ART/Chapter1/Pirate_Card/Scurvey_hat.png");
  pointer.MoveTo(display, 512, 300);
  Settle(600, 3);  // the screen's opening fade
  // Waited for: a loaded machine may still be in the fade, or catch the ship mid-bob.
  EXPECT_TRUE(WaitUntilTrue(5000, [&] { return Shows(display, 650, 450, hull); }));
  EXPECT_TRUE(WaitUntilTrue(5000, [&] { return Shows(display, 420, 330, scurvyHat); }));
  Screenshot(server, "PIRATE_SCREENSHOT");

  // The face below the hat, on a column right of the moustache that the ship's bobbing
  // keeps crossing it: first the scurvy face, then (all the scurvy parts fading at 3.0 a
  // second) the healthy one, full or under the veil of the thanks dialog that follows.
  const auto scurvyFace = placeholder_art::ColourFromPath("data/ART/Chapter1/Pirate_Card/Scurvey_face.png");
  const auto curedFace = placeholder_art::ColourFromPath("data/ART/Chapter1/Pirate_Card/pirate_face.png");
  constexpr float kDialogVeil = 0.2f;
  auto faceColumnShows = [&](const placeholder_art::TPixel& face, float scale) {
    for (int y = 320; y <= 440; y += 3)
      if (Shows(display, 434, y, face, scale)) return true;
    return false;
  };
  EXPECT_TRUE(WaitUntilTrue(15000, [&] { return faceColumnShows(scurvyFace, 1.0f); })) << "the scurvy face";
  EXPECT_FALSE(faceColumnShows(curedFace, 1.0f));
  // The sketch on the pirate: his scurvy face goes (tried again while it still shows in
  // full with no dialog over the card, the click not taken).
  ClickUntil(
      pointer, display, 420, 330, 15000, [&] { return !faceColumnShows(scurvyFace, 1.0f); },
      [&] { return faceColumnShows(scurvyFace, 1.0f) && Shows(display, 40, 400, cover); });
  // Under the veil the scurvy face cannot be told from the card's backdrop (both dimmed to
  // within the tolerance), and the column crosses the backdrop above the face wherever the
  // ship has bobbed to; the scurvy face's absence is checked in full colour once the
  // dialog is gone.
  EXPECT_TRUE(WaitUntilTrue(15000, [&] {
    return (faceColumnShows(curedFace, 1.0f) || faceColumnShows(curedFace, kDialogVeil)) &&
           !faceColumnShows(scurvyFace, 1.0f);
  })) << "the cured face";
  Screenshot(server, "PIRATE_SCREENSHOT_CURED");
  // The thanks dialog goes with a click; the face keeps its cured colour in full.
  EXPECT_TRUE(WaitUntilTrue(15000, [&] { return Shows(display, 40, 400, cover, kDialogVeil); })) << "the thanks dialog";
  // A click on the card's frame, which takes no click of its own; the dialog may let the
  // first click pass while it is still coming in, so the click is repeated until it goes.
  bool gone = false;
  for (int attempt = 0; attempt < 6 && !gone; ++attempt) {
    pointer.Click(display, 40, 600);
    gone = WaitUntilTrue(1000, [&] { return Shows(display, 40, 400, cover); });
  }
  EXPECT_TRUE(gone) << "the dialog gone";
  EXPECT_TRUE(WaitUntilTrue(15000, [&] { return faceColumnShows(curedFace, 1.0f); }));
  EXPECT_FALSE(faceColumnShows(scurvyFace, 1.0f));

  // The sun's hot circle is centred on (716, 113). The banner is black at three quarters
  // over the frame (the click tried again while the frame shows in full).
  EXPECT_TRUE(ClickUntil(
      pointer, display, 716, 150, 15000, [&] { return Shows(display, 900, 6, cover, 0.25f); },
      [&] { return Shows(display, 900, 6, cover); }))
      << "the tip banner";
  Screenshot(server, "PIRATE_SCREENSHOT_TIP");

  kill(process.pid, SIGTERM);
  WaitFor(process.pid, 10000);
  XCloseDisplay(display);
}

}  // namespace
