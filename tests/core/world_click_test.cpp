// The program on the sample, clicked through the real input road: the pointer and the
// button reach the X server through its XTEST extension (events pushed inside SDL never
// reach its pointer state), the scene frame turns the press into the world's click, and
// the study's switch shows the lamp. What the player sees is read back from the display;
// what the game keeps is read from the player's copy of the study written at shut-down.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/level_file.h"
#include "core/loaded_screen_set.h"
#include "core/screen_set.h"
#include "platform/os/content_path.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"
#include "study_program.h"

namespace {

using WorldClickProcess = StudyProgramTest;

TEST_F(WorldClickProcess, TheStudysSwitchShowsTheLampAndThePlayersCopyKeepsIt) {
  EXPECT_FALSE(LampLit(display)) << "the lamp starts hidden";

  // The quill walks its path: its feather is elsewhere a third of a round later.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  EXPECT_TRUE(QuillCentre(display, x0, y0));
  usleep(1200000);
  EXPECT_TRUE(QuillCentre(display, x1, y1));
  EXPECT_GT(std::hypot(x1 - x0, y1 - y0), 8.0) << "(" << x0 << ", " << y0 << ") then (" << x1 << ", " << y1 << ")";

  // The switch: the bell at (0.88, 0.40) of the design screen.
  pointer.Click(display, 901, 307);
  bool lit = false;
  for (int waited = 0; waited < 5000 && !lit; waited += 40) {
    lit = LampLit(display);
    if (!lit) usleep(40000);
  }
  EXPECT_TRUE(lit) << "the lamp appears after the click";
  // One press, one click: the lamp stays.
  usleep(300000);
  EXPECT_TRUE(LampLit(display));
  StopAndReadPlayersStudy();
  if (HasFatalFailure()) return;
  const TItemCoreStuff* lamp = FindItem("Lamp");
  const TItemCoreStuff* quill = FindItem("Quill");
  ASSERT_NE(lamp, nullptr);
  ASSERT_NE(quill, nullptr);
  EXPECT_TRUE(lamp->visible);
  EXPECT_TRUE(lamp->active);
  // Still on its looping path, within the path's span.
  EXPECT_EQ(quill->currentMove, 0);
  EXPECT_FALSE(quill->MoveFinished);
  EXPECT_GE(quill->X, quill->XStart - 0.001f);
  EXPECT_LE(quill->X, quill->XStart + 72.0f / 1024.0f + 0.001f);
}

// The study's gate: its click procedure asks for the garden, the scene fades to black
// over 250 ms and the garden's sky takes the study's teal corner.
TEST_F(WorldClickProcess, TheStudysGateChangesTheScreenToTheGarden) {
  auto waitFor = [&](int r, int g, int b, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 40) {
      if (Near(RootPixel(display, 100, 75), r, g, b, 16)) return true;
      usleep(40000);
    }
    return false;
  };
  // The gate: the key picture at (0.10, 0.22) of the design screen.
  pointer.Click(display, 102, 169);
  EXPECT_TRUE(waitFor(115, 179, 241, 8000)) << "the garden's sky after the click";
  XCloseDisplay(display);
  display = nullptr;
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  ASSERT_EQ(WaitFor(process.pid, 30000), 0);
  process.pid = -1;
  const std::vector<std::string> log = LogMessages(home.path());
  EXPECT_NE(std::find(log.begin(), log.end(), "Launch Closing Transition Current Screen: 2 Next Screen:102"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Launch Level data\\Garden.level"), log.end());
}

}  // namespace
