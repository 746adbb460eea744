// The program itself on the sample: it opens on the title screen when a start profile
// exists and no launch words are given, and a click on Play leads into the study. There
// Escape brings up the pause board; its Options open the options page, where the music
// knob is dragged to the right end; Back and Resume lead back to the study, and the music
// volume is in the settings after the program ends.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>

#include "sample_profile.h"
#include "core/program_process.h"  // last: Xlib's macros
#include "core/study_program.h"
#include "fake_keyboard.h"

namespace {

TEST(TitleProgram, OpensOnTheTitlePlayLeadsIntoTheStudyAndThePauseBoardWorksThere) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  FakePointer pointer;
  FakeKeyboard keyboard;
  if (!pointer.Ready() || !keyboard.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  TempDir home;
  MakeSampleProfile(kSample, StorageFolder(home.path()), "Anna");
  ASSERT_TRUE(std::filesystem::exists(StorageFolder(home.path()) + "profile/Anna/progress.save"));
  WriteWholeFile(StorageFolder(home.path()) + "GameSettings.ini",
                 "[Setup]\r\nFullscreen=0\r\nRenderingDriver=OPENGL\r\nResolution=1024X768\r\nWindowX=0\r\n"
                 "WindowY=0\r\nStartProfile=Anna\r\nMusicVolume=50\r\n");
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  FrameCounter frames;  // the waits below follow the program's frames
  frames.Watch();
  Process process = Start(QuickSample(), home.path());
  ASSERT_TRUE(WaitForLog(home.path(), "Main Menu Create5", kFirstPictureMs)) << ReadWholeFile(process.stderrPath);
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
  Settle(300, 3);
  pointer.Click(display, 512, 629);
  EXPECT_TRUE(WaitForLog(home.path(), "Play Button Pressed", 5000));
  EXPECT_TRUE(WaitForStudy(display)) << "the study is shown after Play";

  // Escape: the black cover around the pause board, then the board's own frame.
  const auto studyShown = [display] { return Near(RootPixel(display, 100, 75), 20, 90, 110, 16); };
  const auto pauseShown = [display] {
    return Near(RootPixel(display, 100, 75), 0, 0, 0, 8) && !Near(RootPixel(display, 377, 400), 0, 0, 0, 8);
  };
  Settle(500, 3);
  // The program reads the keys' state once a frame: the tap must last until it has drawn
  // some frames, not a fixed time. Here the program stalls for a second as on a busy
  // machine, and the tap still has to be seen.
  ASSERT_EQ(kill(process.pid, SIGSTOP), 0);
  std::thread resume([pid = process.pid] {
    usleep(1000000);
    kill(pid, SIGCONT);
  });
  keyboard.Tap(display, XK_Escape);
  resume.join();
  EXPECT_TRUE(WaitUntilTrue(5000, pauseShown)) << "the pause board is shown";
  Settle(300, 3);
  pointer.Click(display, 494, 349);  // Options
  Settle(1200, 3);  // the options page fades in
  // The music knob sits at the middle of its line (volume 50): drag it past the right end.
  pointer.MoveTo(display, 409 + 10 + 83 + 15, 185 + 82 + 20);
  Settle(300, 3);
  pointer.button(display, 1, True, 0);
  XSync(display, False);
  for (int x = 520; x <= 700; x += 20) {
    usleep(50000 * kProgramSlowdown);
    pointer.MoveTo(display, x, 185 + 82 + 20);
  }
  Settle(200, 3);
  pointer.button(display, 1, False, 0);
  XSync(display, False);
  Settle(300, 3);
  pointer.Click(display, 556, 588);  // Back, on its label
  EXPECT_TRUE(WaitForLog(home.path(), "Saving game options", 5000));
  Settle(800, 3);
  pointer.Click(display, 494, 308);  // Resume
  EXPECT_TRUE(WaitUntilTrue(5000, studyShown)) << "the study again after Resume";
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
  EXPECT_NE(ReadWholeFile(StorageFolder(home.path()) + "GameSettings.ini").find("MusicVolume=100"), std::string::npos)
      << ReadWholeFile(StorageFolder(home.path()) + "GameSettings.ini");
}

}  // namespace
