// The program on the sample with a real pointer (XTEST on an X server of the test's own):
// the toolbar comes up at the bottom edge when the pointer goes there, its board shows
// the study's task, and a click on the board types a hint in its place. What the player
// sees is read back from the display.
#include <string>

#include <gtest/gtest.h>

// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"

namespace {

// The gold rim along the top of the toolbar's panel (the sample's bar picture, 641 + 36).
bool ToolbarShows(Display* display) { return Near(RootPixel(display, 700, 677), 217, 173, 64, 40); }

// The pixels of the board's slate that pass the test.
int CountOnTheBoard(Display* display, bool (*passes)(unsigned long pixel)) {
  const int left = 15, top = 641 + 44, width = 250, height = 76;
  XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  int count = 0;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) count += passes(XGetPixel(image, column, row)) ? 1 : 0;
  XDestroyImage(image);
  return count;
}
// White: the hint's text (the objective's text is a pale blue unless the pointer is over
// the board).
int WhiteOnTheBoard(Display* display) {
  return CountOnTheBoard(display, [](unsigned long p) {
    return ((p >> 16) & 255) > 235 && ((p >> 8) & 255) > 235 && (p & 255) > 235;
  });
}
// Pale: any text on the slate.
int TextOnTheBoard(Display* display) {
  return CountOnTheBoard(display, [](unsigned long p) { return (p & 255) > 170; });
}

TEST(ToolbarProcess, ComesUpAtTheBottomEdgeAndItsBoardTypesAHintWhenClicked) {
  LaunchedProgram program;
  ASSERT_NO_FATAL_FAILURE(program.Launch("STUDY"));
  if (!program.pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  Display* display = program.display;
  FakePointer& pointer = program.pointer;
  const Process& process = program.process;

  ASSERT_TRUE(WaitUntilTrue(kFirstPictureMs, [&] { return Near(RootPixel(display, 100, 75), 20, 90, 110, 16); }))
      << ReadWholeFile(process.stderrPath);
  pointer.MoveTo(display, 512, 300);
  Settle(600, 3);  // the screen's opening fade; the pointer away from the toolbar
  EXPECT_FALSE(ToolbarShows(display)) << "hidden while the pointer is over the scene";

  pointer.MoveTo(display, 600, 762);
  EXPECT_TRUE(WaitUntilTrue(3000, [&] { return ToolbarShows(display); })) << "up once the pointer is at the bottom edge";
  Settle(300, 3);
  EXPECT_GT(TextOnTheBoard(display), 40) << "the study's task on the board";
  EXPECT_LT(WhiteOnTheBoard(display), 10) << "in the objective's colour";

  pointer.Click(display, 140, 721);
  pointer.MoveTo(display, 600, 762);  // off the board, still on the toolbar
  EXPECT_TRUE(WaitUntilTrue(3000, [&] { return WhiteOnTheBoard(display) > 40; })) << "the hint typed out in white";
  EXPECT_TRUE(ToolbarShows(display));

  // Away from the toolbar it fades out again (a new player has not locked it).
  pointer.MoveTo(display, 512, 300);
  EXPECT_TRUE(WaitUntilTrue(3000, [&] { return !ToolbarShows(display); }));
  EXPECT_EQ(program.Stop(), 0);
}

}  // namespace
