// The program on the sample, launched straight into a content screen set, with a real
// pointer (XTEST on an X server of the test's own): a click opens the close-up, whose
// picture is read back from the display, and a second click closes it. One row per
// content screen set.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tools/placeholder_art.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "core/program_process.h"

namespace {

struct Point {
  int x, y;
};

struct ContentRow {
  const char* screenSet;
  Point backdropPixel;       // a plain part of the backdrop, away from the items
  const char* backdropPath;  // its placeholder picture
  std::vector<Point> clicks;  // what opens the close-up
  const char* awaitedLog;
  Point pixel;             // where the close-up shows its picture
  const char* picturePath;  // that picture's placeholder
  Point closeClick;        // what closes it again
  bool helpButton = false;  // the close-up shows the help button of its skip gauge
  // False where there is no veil and nothing to close: a level's own help button and skip
  // gauge (the pixel is the help button), or a full-screen persistent close-up; the clicks
  // call up what the pixel shows.
  bool closeUp = true;
};

const ContentRow kRows[] = {
    {"UNDERGROUND2B", {100, 100}, "data/Art/levels/underground2b.jpg", {{512, 461}},
     "Vignette Loaded Into VRAM: PedestalPanic", {512, 315}, "data/Art/Vignettes/StandIns/PedestalPanic.png",
     {512, 315}, true},
    {"CELLDOOR", {100, 100}, "data/Art/levels/celldoor.jpg", {{512, 614}}, "SceneGraph: CELL_DOOR", {1000, 22},
     "data/Art/UI/PuzzleHelp/Button.png", {0, 0}, false, false},
    // The fan schematic's spot opens a circle close-up; a click outside the circle closes it.
    {"SHIPWRECK", {950, 100}, "data/Art/levels/shipwreck.jpg", {{307, 422}}, "Vignette Loaded Into VRAM: FanSchematic",
     {400, 200}, "data/Art/Chapter1/Shipwreck_Scene_Set/Vignette/Fan_Schematic/Fan_Schematic_vignette.png", {100, 100},
     false},
    // The desk opens over its screen set; the dragon head lights far stop 13 (478, 141)
    // 1,250 ms after its press.
    {"LIBRARIANDESK", {100, 100}, "data/Art/levels/librariandesk.jpg", {{512, 384}, {152, 272}},
     "Vignette Loaded Into VRAM: LLibrarianDesk", {478, 141}, "data/Art/Chapter2/Library_Desk/LitCandle.png", {0, 0},
     false, false},
    {"LIBRARIANEYE", {100, 100}, "data/Art/levels/librarianeye.jpg", {{307, 384}},
     "Vignette Loaded Into VRAM: LLibrarianEye", {60, 400}, "data/Art/Chapter2/Librarian_Closeup/Eye_Vignette/Eye_puzzle.png",
     {0, 0}, false, false},
};

bool Shows(Display* display, Point at, const placeholder_art::TPixel& c, float scale = 1.0f) {
  return Near(RootPixel(display, at.x, at.y), static_cast<int>(c.r * scale), static_cast<int>(c.g * scale),
              static_cast<int>(c.b * scale), 16);
}

TEST(ContentProgram, EachScreenSetOpensItsCloseUpAndClosesIt) {
  for (const ContentRow& row : kRows) {
    SCOPED_TRACE(row.screenSet);
    LaunchedProgram program;
    ASSERT_NO_FATAL_FAILURE(program.Launch(row.screenSet));
    if (!program.pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
    Display* display = program.display;
    FakePointer& pointer = program.pointer;
    const std::string home = program.home.path();

    const placeholder_art::TPixel backdrop = placeholder_art::ColourFromPath(row.backdropPath);
    ASSERT_TRUE(WaitUntilTrue(30000, [&] { return Shows(display, row.backdropPixel, backdrop); }))
        << ReadWholeFile(program.process.stderrPath);
    EXPECT_TRUE(WaitForLog(home, row.awaitedLog, 5000));
    pointer.MoveTo(display, 512, 300);
    usleep(600000);  // the screen's opening fade
    const placeholder_art::TPixel picture = placeholder_art::ColourFromPath(row.picturePath);
    if (!row.closeUp) {
      EXPECT_FALSE(Shows(display, row.pixel, picture)) << "nothing shows before the clicks";
    }
    for (const Point& click : row.clicks) pointer.Click(display, click.x, click.y);

    EXPECT_TRUE(WaitUntilTrue(3000, [&] { return Shows(display, row.pixel, picture); })) << "the close-up's picture";
    if (!row.closeUp) {
      if (const char* shot = std::getenv("CONTENT_SCREENSHOT")) {
        const std::string command = "xwd -root -silent -display " + program.server.display + " | convert xwd:- " + shot;
        EXPECT_EQ(std::system(command.c_str()), 0);
      }
      program.Stop(10000);
      continue;
    }
    // The veil leaves a quarter of the backdrop once the fade in is over (a loaded machine
    // may show the picture's colour a few frames before).
    EXPECT_TRUE(WaitUntilTrue(2000, [&] { return Shows(display, row.backdropPixel, backdrop, 0.25f); }));
    // The help button, a disc at the top right, only with a skip gauge.
    const placeholder_art::TPixel help = placeholder_art::ColourFromPath("data/Art/UI/PuzzleHelp/Button.png");
    if (row.helpButton) {
      EXPECT_TRUE(WaitUntilTrue(2000, [&] { return Shows(display, {1000, 22}, help); }));
    }
    if (const char* shot = std::getenv("CONTENT_SCREENSHOT")) {
      const std::string command = "xwd -root -silent -display " + program.server.display + " | convert xwd:- " + shot;
      EXPECT_EQ(std::system(command.c_str()), 0);
    }

    pointer.Click(display, row.closeClick.x, row.closeClick.y);
    EXPECT_TRUE(WaitUntilTrue(3000, [&] { return Shows(display, row.backdropPixel, backdrop); })) << "closed again";
    EXPECT_FALSE(Shows(display, row.pixel, picture));
    if (const char* shot = std::getenv("CONTENT_SCREENSHOT_CLOSED")) {
      usleep(800000);  // the opener's answer (a tip) comes up
      const std::string command = "xwd -root -silent -display " + program.server.display + " | convert xwd:- " + shot;
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
    program.Stop(10000);
  }
}

}  // namespace
