// The program on the sample, its cursor read back from the display: the drawn pointer
// follows the mouse, and over the study's bell switch (cursor kind talk) the talk
// cursor's disc replaces it. The pointer is moved by warping the X server's pointer,
// which reaches the program like a user's motion.
#include <string>

#include <gtest/gtest.h>

// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"

namespace {

// The sample pointer's cream body, a little below and right of its tip.
bool PointerAt(Display* display, int x, int y) {
  return Near(RootPixel(display, x + 3, y + 10), 247, 242, 224, 30) &&
         Near(RootPixel(display, x + 5, y + 15), 247, 242, 224, 30);
}

// The talk cursor is a 64-pixel disc centred on the mouse with a dark rim: the rim shows
// 30 pixels left, right, above and below the mouse.
bool TalkRimAround(Display* display, int x, int y) {
  for (const auto& [dx, dy] : {std::pair{-30, 0}, std::pair{29, 0}, std::pair{0, -30}, std::pair{0, 29}}) {
    const Rgb c = RootPixel(display, x + dx, y + dy);
    if (c.r > 60 || c.g > 60 || c.b > 60) return false;
  }
  return true;
}

void MovePointer(Display* display, int x, int y) {
  XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
  XSync(display, False);
}

TEST(CursorProcess, ThePointerFollowsTheMouseAndTheSwitchShowsTheTalkCursor) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  TempDir home;
  WriteDesignScreenWindowSettings(home.path());
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  FrameCounter frames;
  frames.Watch();
  MovePointer(display, 600, 700);
  const Process process = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"});

  // The study's plain teal corner once the splash is gone.
  ASSERT_TRUE(WaitUntilTrue(kFirstPictureMs, [&] { return Near(RootPixel(display, 100, 75), 20, 90, 110, 16); }))
      << ReadWholeFile(process.stderrPath);
  Settle(300, 5);  // the screen's opening fade

  MovePointer(display, 60, 40);
  EXPECT_TRUE(WaitUntilTrue(5000, [&] { return PointerAt(display, 60, 40); })) << "the pointer at the mouse";
  MovePointer(display, 120, 90);
  EXPECT_TRUE(WaitUntilTrue(5000, [&] { return PointerAt(display, 120, 90); })) << "the pointer follows";
  EXPECT_TRUE(WaitUntilTrue(5000, [&] { return Near(RootPixel(display, 63, 50), 20, 90, 110, 16); }))
      << "and leaves its old place";

  // The switch's bell at (0.88, 0.40) of the design screen.
  EXPECT_FALSE(TalkRimAround(display, 901, 307)) << "no rim before the mouse comes";
  MovePointer(display, 901, 307);
  EXPECT_TRUE(WaitUntilTrue(5000, [&] { return TalkRimAround(display, 901, 307); })) << "the talk cursor over the switch";
  EXPECT_FALSE(PointerAt(display, 120, 90));
  MovePointer(display, 120, 90);
  EXPECT_TRUE(WaitUntilTrue(5000, [&] { return PointerAt(display, 120, 90) && !TalkRimAround(display, 901, 307); }))
      << "the pointer again away from the switch";
  XCloseDisplay(display);

  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  ASSERT_EQ(WaitFor(process.pid, 30000), 0);
}

}  // namespace
