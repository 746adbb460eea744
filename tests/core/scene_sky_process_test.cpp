// The sample's scenes as a player sees them, read back from the display: each sky shades
// evenly from its plain top towards the floor, with no patch of another shade in it.
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"

namespace {

// A box of the root window read in one go, so that every pixel is of the same frame.
struct Snapshot {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<Rgb> pixels;
  const Rgb& At(int x, int y) const { return pixels[static_cast<size_t>((y - top) * width + (x - left))]; }
};

Snapshot Take(Display* display, int left, int top, int width, int height) {
  Snapshot shot{left, top, width, height, {}};
  XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return shot;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      shot.pixels.push_back({static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
                             static_cast<int>(p & 255)});
    }
  XDestroyImage(image);
  return shot;
}

// The largest difference of one channel between two colours.
int Difference(const Rgb& a, const Rgb& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

std::string Text(const Rgb& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// The box read: the top-left part of the sky, clear of every item of both scenes (the
// study's window begins at x 300, its key at y 137 left of x 135, its cards at y 196).
constexpr int kLeft = 4, kTop = 4, kRight = 290, kBottom = 190;
// A row across the plain top and a column down into the shading, both through the box.
constexpr int kRow = 75, kColumn = 180;

struct SkyRow {
  const char* screenSet;
  Rgb top;  // the sky's plain top colour
};

void PrintTo(const SkyRow& row, std::ostream* out) { *out << row.screenSet; }

class SceneSkyProcess : public ::testing::TestWithParam<SkyRow> {};

TEST_P(SceneSkyProcess, ShadesEvenlyWithNoPatchOfAnotherShade) {
  const SkyRow& row = GetParam();
  LaunchedProgram program;
  ASSERT_NO_FATAL_FAILURE(program.Launch(row.screenSet));
  if (!program.pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  Display* display = program.display;
  program.pointer.MoveTo(display, 700, 600);  // the drawn pointer away from the box

  ASSERT_TRUE(WaitUntilTrue(kFirstPictureMs, [&] { return Near(RootPixel(display, 100, 75), row.top.r, row.top.g,
                                                                row.top.b, 16); }))
      << ReadWholeFile(program.process.stderrPath);
  // The screen's opening fade is over once two frames apart show the box alike.
  Snapshot shot;
  ASSERT_TRUE(WaitUntilTrue(5000, [&] {
    const Snapshot before = Take(display, kLeft, kTop, kRight - kLeft + 1, kBottom - kTop + 1);
    Settle(40, 2);
    shot = Take(display, kLeft, kTop, kRight - kLeft + 1, kBottom - kTop + 1);
    if (shot.pixels.empty() || shot.pixels.size() != before.pixels.size()) return false;
    for (size_t i = 0; i < shot.pixels.size(); ++i)
      if (Difference(shot.pixels[i], before.pixels[i]) > 2) return false;
    return true;
  })) << "the picture settles";

  // Across a row the sky is one colour: the plain top, from the left edge on.
  const Rgb& first = shot.At(kLeft, kRow);
  EXPECT_LT(Difference(first, row.top), 16) << "the plain top at the left edge: " << Text(first);
  int worstX = kLeft;
  for (int x = kLeft; x <= kRight; ++x)
    if (Difference(shot.At(x, kRow), first) > Difference(shot.At(worstX, kRow), first)) worstX = x;
  EXPECT_LE(Difference(shot.At(worstX, kRow), first), 4)
      << "row " << kRow << ": " << Text(shot.At(worstX, kRow)) << " at x " << worstX << " beside " << Text(first)
      << " at x " << kLeft;

  // Down a column it changes only a little from one pixel to the next, no more than the
  // picture's JPEG blocks step (a few levels): no edge.
  int worstY = kTop + 1;
  for (int y = kTop + 1; y <= kBottom; ++y)
    if (Difference(shot.At(kColumn, y), shot.At(kColumn, y - 1)) >
        Difference(shot.At(kColumn, worstY), shot.At(kColumn, worstY - 1)))
      worstY = y;
  EXPECT_LE(Difference(shot.At(kColumn, worstY), shot.At(kColumn, worstY - 1)), 8)
      << "column " << kColumn << ": " << Text(shot.At(kColumn, worstY - 1)) << " at y " << worstY - 1 << ", then "
      << Text(shot.At(kColumn, worstY)) << " at y " << worstY;
  EXPECT_EQ(program.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sample, SceneSkyProcess,
                         ::testing::Values(SkyRow{"STUDY", {20, 90, 110}}, SkyRow{"GARDEN", {115, 179, 241}}),
                         [](const ::testing::TestParamInfo<SkyRow>& info) {
                           return std::string(info.param.screenSet);
                         });

}  // namespace
