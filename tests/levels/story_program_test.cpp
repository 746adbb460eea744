// The program on the sample, launched straight into the library basement, with a real
// pointer on an X server of the test's own: a click on the lever asks the level for the
// bridge's build video, and once that clip has played the floating loop shows where the
// level places it, read back from the display.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "../tools/placeholder_art.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "core/program_process.h"

namespace {

// The sample's clips are one colour each (scripts/make-sample-cutscenes.sh).
constexpr int kLoopR = 0x2f, kLoopG = 0x8f, kLoopB = 0xd0;
constexpr int kBuildR = 0xa0, kBuildG = 0x5a, kBuildB = 0x28;

TEST(StoryProgram, TheBookBridgeBuildsThenFloatsInTheRealProgram) {
  LaunchedProgram program;
  ASSERT_NO_FATAL_FAILURE(program.Launch("LIBRARYBASEMENT"));
  if (!program.pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  Display* display = program.display;
  const placeholder_art::TPixel backdrop = placeholder_art::ColourFromPath("data/Art/levels/librarybasement.jpg");
  auto shows = [display](int x, int y, int r, int g, int b) { return Near(RootPixel(display, x, y), r, g, b, 24); };
  ASSERT_TRUE(WaitUntilTrue(30000, [&] { return shows(340, 260, backdrop.r, backdrop.g, backdrop.b); }))
      << ReadWholeFile(program.process.stderrPath);
  EXPECT_FALSE(shows(340, 260, kLoopR, kLoopG, kLoopB)) << "no bridge before the lever";
  program.pointer.MoveTo(display, 512, 300);
  usleep(600000);  // the screen's opening fade
  // The lever: the sample's item at (0.15, 0.80) of the design screen.
  program.pointer.Click(display, 154, 614);
  EXPECT_TRUE(WaitUntilTrue(3000, [&] { return shows(100, 100, kBuildR, kBuildG, kBuildB); })) << "the build clip";
  EXPECT_TRUE(WaitUntilTrue(6000, [&] { return shows(340, 260, kLoopR, kLoopG, kLoopB); })) << "the floating loop";
  if (const char* shot = std::getenv("STORY_SCREENSHOT")) {
    const std::string command = "xwd -root -silent -display " + program.server.display + " | convert xwd:- " + shot;
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  program.Stop(10000);
}

}  // namespace
