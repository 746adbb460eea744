// The program itself on the sample: from the title, Extras opens the board; the sound-track
// row shows the jukebox over the sample's music with the first track's picture, Exit brings
// the board back, and the other-games row shows the wall with the sample's two games in
// the middle frames. Checked on the display's own pixels.
#include "core/program_process.h"  // last: Xlib's macros

namespace {

TEST(ExtrasScreensProgram, TheSoundTrackAndOtherGamesPagesShowOverTheBoard) {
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
  Process process = Start(QuickSample(), home.path());
  ASSERT_TRUE(WaitForLog(home.path(), "Main Menu Create5", kFirstPictureMs)) << ReadWholeFile(process.stderrPath);
  Settle(2000, 3);  // the title fades in
  pointer.Click(display, 70, 66);  // Extras
  Settle(1200, 3);
  pointer.Click(display, 494, 185 + 273 + 15);  // the sound-track row
  // The page's picture (dark inside its rim, a quarter of its colour (180, 226, 93), under
  // the white titles), and the bell picture of the first track over it.
  EXPECT_TRUE(WaitUntilTrue(5000, [display] {
    return Near(RootPixel(display, 600, 300), 45, 56, 23, 16) && Near(RootPixel(display, 200, 200), 106, 125, 234, 16);
  })) << ReadWholeFile(process.stderrPath);
  EXPECT_TRUE(WaitForLog(home.path(), "MusicManager:StopSequence", 2000));
  Settle(500, 3);
  pointer.Click(display, 968, 737);  // Exit
  EXPECT_TRUE(WaitForLog(home.path(), "MusicManager:SetSequence:MAIN_MENU becoming active", 5000));
  Settle(1200, 3);
  pointer.Click(display, 494, 185 + 115 + 15);  // the other-games row
  // The wall, frame 1 around the second game and frame 2's picture of the first.
  EXPECT_TRUE(WaitUntilTrue(5000, [display] {
    return Near(RootPixel(display, 150, 600), 203, 85, 77, 16) && Near(RootPixel(display, 470, 250), 120, 185, 48, 16) &&
           Near(RootPixel(display, 600, 300), 213, 49, 208, 16);
  })) << ReadWholeFile(process.stderrPath);
  XCloseDisplay(display);
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(process.pid, 30000), 0);
}

}  // namespace
