// The program on the sample, launched into a screen set that hosts close-ups: each row's
// close-ups are opened by their spots and left by a click where the sample's art shows the
// way out, the dimmed scene beside the close-up's picture. A close-up is open while its
// picture's colour shows at its point and the backdrop is veiled; it is gone once the
// backdrop shows in full again and its picture no longer does. One test per screen set.
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tools/placeholder_art.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "core/program_process.h"

namespace closeup_exits_test {

struct Point {
  int x, y;
};

struct CloseUpExit {
  const char* name;
  Point spot;               // the spot in the scene that opens it
  Point pixel;              // a point of its picture, clear of text and objects
  const char* picturePath;  // that picture's placeholder
  Point exit;               // the dimmed scene beside its picture
};

struct ExitRow {
  const char* screenSet;
  Point backdropPixel;  // a plain part of the backdrop, away from the items
  const char* backdropPath;
  std::vector<CloseUpExit> closeUps;
};

const ExitRow kRows[] = {
    // The scarf (a cloth of 720 x 440 from (152, 120), a clear strip round it) and the note
    // (a disc of 420 centred on (300, 450)).
    {"UNDERGROUND1",
     {100, 100},
     "data/Art/levels/underground1.jpg",
     {{"U1ScarfVignette", {307, 422}, {300, 500}, "data/Art/Chapter1/Bell/Vignette/Scarf/Scarf.png", {60, 400}},
      {"U1Note", {717, 422}, {200, 600}, "data/Art/Chapter1/Bell/Vignette/BKG.png", {800, 300}}}},
};

bool Shows(Display* display, Point at, const placeholder_art::TPixel& c, float scale = 1.0f) {
  return Near(RootPixel(display, at.x, at.y), static_cast<int>(c.r * scale), static_cast<int>(c.g * scale),
              static_cast<int>(c.b * scale), 16);
}

class CloseUpExitsProgram : public ::testing::TestWithParam<size_t> {};

TEST_P(CloseUpExitsProgram, EachCloseUpIsLeftWhereItsArtShowsTheWayOut) {
  const ExitRow& row = kRows[GetParam()];
  LaunchedProgram program;
  ASSERT_NO_FATAL_FAILURE(program.Launch(row.screenSet));
  if (!program.pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  Display* display = program.display;
  const placeholder_art::TPixel backdrop = placeholder_art::ColourFromPath(row.backdropPath);
  ASSERT_TRUE(WaitUntilTrue(kFirstPictureMs, [&] { return Shows(display, row.backdropPixel, backdrop); }))
      << ReadWholeFile(program.process.stderrPath);
  program.pointer.MoveTo(display, 512, 300);
  Settle(600, 5);  // the screen's opening fade
  for (const CloseUpExit& closeUp : row.closeUps) {
    SCOPED_TRACE(closeUp.name);
    const placeholder_art::TPixel picture = placeholder_art::ColourFromPath(closeUp.picturePath);
    ASSERT_FALSE(Shows(display, closeUp.pixel, picture)) << "not open before its spot is clicked";
    program.pointer.Click(display, closeUp.spot.x, closeUp.spot.y);
    ASSERT_TRUE(WaitUntilTrue(3000, [&] { return Shows(display, closeUp.pixel, picture); })) << "the close-up opens";
    // Its opening fade ends with the scene veiled to a quarter (a loaded machine may show
    // the picture's colour a few frames before).
    EXPECT_TRUE(WaitUntilTrue(2000, [&] { return Shows(display, row.backdropPixel, backdrop, 0.25f); }));
    program.pointer.Click(display, closeUp.exit.x, closeUp.exit.y);
    EXPECT_TRUE(WaitUntilTrue(3000, [&] {
      return Shows(display, row.backdropPixel, backdrop) && !Shows(display, closeUp.pixel, picture);
    })) << "left by a click on the dimmed scene at (" << closeUp.exit.x << ", " << closeUp.exit.y << ")";
    program.pointer.MoveTo(display, 512, 300);
    Settle(300, 3);
  }
  EXPECT_EQ(program.Stop(30000), 0) << "a normal end";
}

INSTANTIATE_TEST_SUITE_P(Sample, CloseUpExitsProgram, ::testing::Range(size_t{0}, std::size(kRows)),
                         [](const ::testing::TestParamInfo<size_t>& info) { return kRows[info.param].screenSet; });

}  // namespace closeup_exits_test
