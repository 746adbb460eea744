// The program itself on the sample: it opens on the title screen when a start profile
// exists and no launch words are given, and a click on Play leads into the study.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "sample_profile.h"
#include "core/program_process.h"  // last: Xlib's macros
#include "core/study_program.h"

namespace {

TEST(TitleProgram, OpensOnTheTitleAndPlayLeadsIntoTheStudy) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  FakePointer pointer;
  if (!pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  TempDir home;
  MakeSampleProfile(kSample, StorageFolder(home.path()), "Anna");
  ASSERT_TRUE(std::filesystem::exists(StorageFolder(home.path()) + "profile/Anna/progress.save"));
  WriteWholeFile(StorageFolder(home.path()) + "GameSettings.ini",
                 "[Setup]\r\nFullscreen=0\r\nRenderingDriver=OPENGL\r\nResolution=1024X768\r\nWindowX=0\r\n"
                 "WindowY=0\r\nStartProfile=Anna\r\n");
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  Process process = Start(kSample, home.path());
  ASSERT_TRUE(WaitForLog(home.path(), "Main Menu Create5", 30000)) << ReadWholeFile(process.stderrPath);
  // The title picture's placeholder blue, and the Play text in its normal teal, once the
  // title has faded in.
  const auto playShown = [display] {
    if (!Near(RootPixel(display, 500, 250), 86, 114, 239, 12)) return false;
    for (int y = 615; y <= 645; y += 2)
      for (int x = 470; x <= 555; x += 2)
        if (Near(RootPixel(display, x, y), 46, 181, 188, 30)) return true;
    return false;
  };
  bool title = false;
  for (int waited = 0; waited < 15000 && !title; waited += 200) {
    title = playShown();
    if (!title) usleep(200000);
  }
  EXPECT_TRUE(title) << "the title is shown";
  usleep(300000);
  pointer.Click(display, 512, 629);
  EXPECT_TRUE(WaitForLog(home.path(), "Play Button Pressed", 5000));
  EXPECT_TRUE(WaitForStudy(display)) << "the study is shown after Play";
  XCloseDisplay(display);
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(process.pid, 30000), 0);
  const std::vector<std::string> messages = LogMessages(home.path());
  const auto has = [&messages](const std::string& text) {
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  };
  EXPECT_TRUE(has("Launch screen 4"));
  EXPECT_TRUE(has("Profile Select: Launch start game thread"));
  EXPECT_TRUE(has("Launch screen 1000"));
}

}  // namespace
