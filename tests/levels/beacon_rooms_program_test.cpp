// The program on the sample, launched into the second beacon's dye puzzle with a real
// pointer on an X server of the test's own: each dye powder the sample's givers hand out
// shows its drawn picture on the cursor while it is held, and in its toolbar slot once a
// click on the scene has sent it back; the puzzle's way out (the strip along the foot of
// its screen) opens the beacon's top, a screen set of the sample, whose door leads back
// down to the puzzle. All read back from the display.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tools/placeholder_art.h"
#include "../tools/second_beacon_legend.h"
#include "story_start_profile.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "core/program_process.h"

namespace {

struct Point {
  int x, y;
};

// The dyes' colours as their pictures draw them (a heap of the dye in a wooden dish, a glow
// of the same colour added over it), in the toolbar's slots: told apart by which channels
// are strong.
bool Red(int r, int g, int b) { return r > 150 && g < 90 && b < 90; }
bool Yellow(int r, int g, int b) { return r > 170 && g > 140 && b < 90; }
bool Blue(int r, int g, int b) { return b > 150 && r < 90 && g < 140; }
// On the cursor the held picture is drawn half see-through over the puzzle's grey board:
// the dye keeps its own hue there, only paler, so a held powder reads as its own colour (the
// yellow is no orange and the blue no violet, two other colours of the puzzle). Told by
// hue, for pixels of some colour: the plain board, the rings, the pipes and the pointer
// have none, and the wooden dish, pale and brown, is neither.
float Hue(int r, int g, int b) {
  const int high = std::max({r, g, b}), low = std::min({r, g, b});
  if (high == low) return -1.0f;
  const float span = static_cast<float>(high - low);
  float hue = high == r ? (g - b) / span : high == g ? 2.0f + (b - r) / span : 4.0f + (r - g) / span;
  hue *= 60.0f;
  return hue < 0 ? hue + 360.0f : hue;
}
bool Coloured(int r, int g, int b) {
  const int high = std::max({r, g, b}), low = std::min({r, g, b});
  return high > 0 && high - low > 0.3f * high;
}
bool HeldRed(int r, int g, int b) {
  const float hue = Hue(r, g, b);
  return Coloured(r, g, b) && (hue < 12.0f || hue > 348.0f);
}
bool HeldYellow(int r, int g, int b) {
  const float hue = Hue(r, g, b);
  return Coloured(r, g, b) && hue > 40.0f && hue < 65.0f;
}
bool HeldBlue(int r, int g, int b) {
  const float hue = Hue(r, g, b);
  return Coloured(r, g, b) && hue > 205.0f && hue < 245.0f;
}

struct Powder {
  const char* name;
  Point giver;  // the sample's giver, which puts the powder into the hand
  bool (*dye)(int, int, int);
  bool (*held)(int, int, int);
};
const Powder kPowders[3] = {{"red", {41, 92}, Red, HeldRed},
                            {"yellow", {113, 92}, Yellow, HeldYellow},
                            {"blue", {184, 92}, Blue, HeldBlue}};

// Pixels of the square of the side around the point that pass the colour test.
template <class Test>
int CountAround(Display* display, Point at, Test passes, int side) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), at.x - side / 2, at.y - side / 2,
                            static_cast<unsigned>(side), static_cast<unsigned>(side), AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  int count = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      count += passes(static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)) ? 1
                                                                                                                      : 0;
    }
  XDestroyImage(image);
  return count;
}

// A toolbar slot's centre (the strip's row lies at 641 + 80.5; slots 56 apart).
Point Slot(int slot) { return {415 + 56 * slot, 721}; }

// A plain part of the puzzle's background, clear of its reservoirs, gates and legend: where
// the held powder is looked for, and where a click sends it back to the toolbar.
constexpr Point kPlain = {930, 470};
// The puzzle's background shows (its grey board at a point of its own).
constexpr Point kPuzzleSign = {990, 620};

// The picture shows at the point (within `tolerance`: the default lets a screen still
// fading in count; a tolerance of 4 waits for the fade's end).
bool ShowsPlaceholder(Display* display, Point at, const char* path, int tolerance = 24) {
  const placeholder_art::TPixel c = placeholder_art::ColourFromPath(path);
  return Near(RootPixel(display, at.x, at.y), c.r, c.g, c.b, tolerance);
}

// The puzzle's board shows (within `tolerance`, as above).
bool ShowsPuzzle(Display* display, int tolerance = 24) {
  const second_beacon_legend::TRgb& c = second_beacon_legend::kBoard;
  return Near(RootPixel(display, kPuzzleSign.x, kPuzzleSign.y), c.r, c.g, c.b, tolerance);
}

std::string LogText(const LaunchedProgram& program) {
  std::string all;
  for (const std::string& m : LogMessages(program.home.path())) all += m + "\n";
  return all;
}

class BeaconRoomsProgram : public ::testing::Test {
 protected:
  // Launches the puzzle and waits for its background and its opening fade.
  void Open() {
    WriteStoryStartProfile(StorageFolder(program.home.path()));
    ASSERT_NO_FATAL_FAILURE(program.Launch("SECONDBEACONVIGNETTE"));
    if (!program.pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
    display = program.display;
    ASSERT_TRUE(WaitUntilTrue(kFirstPictureMs, [&] { return ShowsPuzzle(display); }))
        << ReadWholeFile(program.process.stderrPath);
    program.pointer.MoveTo(display, 512, 300);
    ASSERT_TRUE(WaitUntilTrue(3000, [&] { return ShowsPuzzle(display, 4); }))
        << "the screen's opening fade ends";
  }
  LaunchedProgram program;
  Display* display = nullptr;
};

TEST_F(BeaconRoomsProgram, EachPowderShowsOnTheCursorAndInItsToolbarSlot) {
  ASSERT_NO_FATAL_FAILURE(Open());
  if (display == nullptr) return;
  // What the slots' places show while the toolbar is away: the puzzle under it.
  Rgb under[3];
  for (int slot = 0; slot < 3; ++slot) under[slot] = RootPixel(display, Slot(slot).x, Slot(slot).y);
  const auto toolbarAway = [&] {
    for (int slot = 0; slot < 3; ++slot)
      if (!Near(RootPixel(display, Slot(slot).x, Slot(slot).y), under[slot].r, under[slot].g, under[slot].b, 8))
        return false;
    return true;
  };
  for (int slot = 0; slot < 3; ++slot) {
    const Powder& powder = kPowders[slot];
    SCOPED_TRACE(powder.name);
    program.pointer.MoveTo(display, kPlain.x, kPlain.y);
    Settle(200, 3);
    EXPECT_LT(CountAround(display, kPlain, powder.held, 80), 10) << "nothing of the dye's colour before it is held";
    program.pointer.Click(display, powder.giver.x, powder.giver.y);
    Settle(300, 3);
    program.pointer.MoveTo(display, kPlain.x, kPlain.y);
    EXPECT_TRUE(WaitUntilTrue(3000, [&] { return CountAround(display, kPlain, powder.held, 80) > 300; }))
        << "the held powder's picture on the cursor\n" << LogText(program);
    // A click on the plain scene sends the held powder back to the toolbar; the pointer at
    // the foot of the screen keeps the toolbar up.
    program.pointer.Click(display, kPlain.x, kPlain.y);
    Settle(300, 3);
    program.pointer.MoveTo(display, 600, 762);
    EXPECT_TRUE(WaitUntilTrue(4000, [&] { return CountAround(display, Slot(slot), powder.dye, 40) > 200; }))
        << "the powder's icon in toolbar slot " << slot << "\n" << LogText(program);
    EXPECT_FALSE(toolbarAway()) << "the toolbar up is told from the toolbar away";
    // With the pointer away the toolbar fades out by itself, a second after it came up.
    program.pointer.MoveTo(display, 512, 300);
    EXPECT_TRUE(WaitUntilTrue(5000, toolbarAway)) << "the toolbar hides again\n" << LogText(program);
  }
  // The toolbar up once more: each powder in its own slot and in no other.
  program.pointer.MoveTo(display, 600, 762);
  EXPECT_TRUE(WaitUntilTrue(4000, [&] {
    for (int slot = 0; slot < 3; ++slot)
      if (CountAround(display, Slot(slot), kPowders[slot].dye, 40) <= 200) return false;
    return true;
  })) << "every powder's icon in its slot\n" << LogText(program);
  for (int slot = 0; slot < 3; ++slot)
    for (int other = 0; other < 3; ++other)
      if (other != slot) {
        EXPECT_EQ(CountAround(display, Slot(slot), kPowders[other].dye, 40), 0) << slot << " " << other;
      }
  for (const std::string& message : LogMessages(program.home.path()))
    EXPECT_EQ(message.find("Toad_Poster\\icons"), std::string::npos) << message;
  EXPECT_EQ(program.Stop(), 0);
}

TEST_F(BeaconRoomsProgram, TheWayOutOpensTheBeaconsTopWhoseDoorLeadsBack) {
  ASSERT_NO_FATAL_FAILURE(Open());
  if (display == nullptr) return;
  // The way out: the strip along the foot of the puzzle's screen, above the toolbar's hot
  // strip, so the hidden toolbar stays down.
  program.pointer.Click(display, 512, 700);
  Settle(300, 3);
  program.pointer.MoveTo(display, 512, 300);
  const char* top = "data/Art/levels/beacon2top.jpg";
  EXPECT_TRUE(WaitUntilTrue(8000, [&] { return ShowsPlaceholder(display, {100, 100}, top); }))
      << "the beacon's top shows\n" << LogText(program);
  EXPECT_EQ(LogText(program).find("the world definition has no screen set"), std::string::npos) << LogText(program);
  EXPECT_TRUE(WaitUntilTrue(3000, [&] { return ShowsPlaceholder(display, {100, 100}, top, 4); }))
      << "its opening fade ends";
  // Its door, on the left, goes back down to the puzzle.
  program.pointer.Click(display, 82, 507);
  Settle(300, 3);
  program.pointer.MoveTo(display, 512, 300);
  EXPECT_TRUE(WaitUntilTrue(8000, [&] { return ShowsPuzzle(display); }))
      << "back at the puzzle\n" << LogText(program);
  EXPECT_EQ(program.Stop(), 0);
}

}  // namespace
