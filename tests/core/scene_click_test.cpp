// The program on the sample, read back from its display: the study's three overlapping
// cards, where a click on the card below brings it to the front; the candle's flame
// playing the cells of its picture sheet; the night sky seen through the window panes of
// the study's wall; and the weight in the clock case, never drawn outside the case.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/level_file.h"
#include "core/loaded_screen_set.h"
#include "core/screen_set.h"
#include "platform/os/content_path.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"
#include "study_program.h"

namespace {

// Where all three cards overlap, inside each card's border: the colour of the card on top.
constexpr int kOverlapX = 154, kOverlapY = 300;
const Rgb kRed{217, 38, 31}, kGreen{38, 179, 51}, kBlue{38, 64, 217};

bool Shows(Display* display, const Rgb& card) {
  return Near(RootPixel(display, kOverlapX, kOverlapY), card.r, card.g, card.b, 24);
}

bool WaitForCard(Display* display, const Rgb& card) {
  for (int waited = 0; waited < 5000; waited += 40) {
    if (Shows(display, card)) return true;
    usleep(40000);
  }
  return false;
}

// The candle's flame, as raw pixels.
std::string FlamePixels(Display* display) {
  const int left = 598, top = 540, width = 32, height = 40;
  std::string pixels;
  XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) pixels += std::to_string(XGetPixel(image, column, row)) + ",";
  XDestroyImage(image);
  return pixels;
}

bool Brass(const Rgb& c) { return c.r > 170 && c.g > 120 && c.b < 110; }

using SceneClickProcess = StudyProgramTest;

TEST_F(SceneClickProcess, AClickedCardComesToTheFrontAndTheStudysPiecesShow) {
  // The blue card was laid last: it is on top.
  EXPECT_TRUE(WaitForCard(display, kBlue));
  // The red card, below both others, clicked where only it shows.
  pointer.Click(display, 70, 260);
  EXPECT_TRUE(WaitForCard(display, kRed)) << "the red card comes to the front";
  // The green card, now the lowest, clicked on its edge that peeks out between the others.
  pointer.Click(display, 190, 230);
  EXPECT_TRUE(WaitForCard(display, kGreen)) << "the green card comes to the front";
  usleep(300000);
  EXPECT_TRUE(Shows(display, kGreen)) << "one click, one change";

  // Over a second, the flame shows more than one of its cells; the pane of the window
  // shows the night sky behind the wall; the weight swings into the case's sides but is
  // never drawn beyond them.
  std::set<std::string> flames;
  bool brassInside = false, brassOutside = false;
  for (int sample = 0; sample < 60; ++sample) {
    flames.insert(FlamePixels(display));
    brassInside = brassInside || Brass(RootPixel(display, 540, 212));
    brassOutside = brassOutside || Brass(RootPixel(display, 518, 212)) || Brass(RootPixel(display, 628, 212));
    usleep(45000);
  }
  EXPECT_GE(flames.size(), 2u) << "the flame changes cells";
  EXPECT_TRUE(brassInside) << "the weight swings through the case";
  EXPECT_FALSE(brassOutside) << "the weight is cut off at the case's sides";
  const Rgb pane = RootPixel(display, 440, 250);
  EXPECT_TRUE(pane.b > pane.r + 25 && pane.b < 110) << pane.r << " " << pane.g << " " << pane.b;

  // The player's copy keeps the cards' new order.
  StopAndReadPlayersStudy();
  if (HasFatalFailure()) return;
  const TItemCoreStuff* red = FindItem("CardRed");
  const TItemCoreStuff* green = FindItem("CardGreen");
  const TItemCoreStuff* blue = FindItem("CardBlue");
  ASSERT_NE(red, nullptr);
  ASSERT_NE(green, nullptr);
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(blue->zOrder, 12);
  EXPECT_EQ(red->zOrder, 13);
  EXPECT_EQ(green->zOrder, 14);
}

}  // namespace
