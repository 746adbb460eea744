// The program itself on the sample: from the title, Extras opens the board, Wallpapers
// the wallpapers page, a thumbnail the viewer, and its 1024x768 size copies the wallpaper
// into the Desktop folder that the XDG user-dirs file names.
#include <filesystem>

#include "core/program_process.h"  // last: Xlib's macros

namespace {

TEST(ExtrasProgram, TitleExtrasWallpapersASizeWritesTheFileIntoTheUsersDesktopFolder) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  FakePointer pointer;
  if (!pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  TempDir home;
  WriteDesignScreenWindowSettings(home.path());
  WriteWholeFile(home.path() + "/config/user-dirs.dirs", "# the user's folders\nXDG_DESKTOP_DIR=\"$HOME/My Desk\"\n");
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  FrameCounter frames;  // the waits below follow the program's frames
  frames.Watch();
  Process process = Start(QuickSample(), home.path(), {}, {{"XDG_CONFIG_HOME", home.path() + "/config"}});
  ASSERT_TRUE(WaitForLog(home.path(), "Main Menu Create5", kFirstPictureMs)) << ReadWholeFile(process.stderrPath);
  Settle(2000, 3);  // the title fades in
  pointer.Click(display, 70, 66);  // Extras
  Settle(1200, 3);
  pointer.Click(display, 494, 185 + 232 + 15);  // the wallpapers row
  Settle(1200, 3);
  pointer.Click(display, 250, 114);  // wallpaper 0
  Settle(1500, 3);
  pointer.Click(display, 512 + 100, 384 + 320);  // 1024x768
  const std::string written = home.path() + "/My Desk/WallPaper_0_1024x768.jpg";
  EXPECT_TRUE(WaitUntilTrue(5000, [&written] { return std::filesystem::exists(written); }))
      << ReadWholeFile(process.stderrPath);
  EXPECT_TRUE(WaitForLog(home.path(), "Wallpaper saved to " + written, 2000));
  XCloseDisplay(display);
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(process.pid, 30000), 0);
}

}  // namespace
