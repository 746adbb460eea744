// The program on the sample, ended by the system while the study's reel plays its
// cut-scene: the cut-scene ends as if it had run out, so the player's profile is saved on
// the scene screen the cut-scene leads to, not on a cut-scene screen that has nothing to
// play when the profile is next loaded.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_io.h"
#include "platform/os/content_path.h"
#include "services/tasks.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "program_process.h"
#include "study_program.h"

namespace {

// The screen number stored in the player's progress.save: after the version and the
// progression id, the lens, level, screen set, levels-copied flag and location, then the
// task list.
int32_t SavedGameScreen(const std::string& home) {
  int32_t handle = -1, size = 0;
  SetContentRoot(StorageFolder(home));
  OpenFichierRead("profile/Player/progress.save", handle, size);
  SetContentRoot("");
  if (handle < 0) return -1;
  int32_t position = 4 + 4 + 4 + 4 + 4 + 1 + 4;
  TTaskList tasks(false);
  tasks.Decode(handle, position);
  int32_t screen = -1;
  ReadVariable(screen, handle, position);
  CloseFichier(handle);
  return screen;
}

using ShutDownProcess = StudyProgramTest;

TEST_F(ShutDownProcess, EndedDuringACutsceneTheProfileResumesOnTheScene) {
  pointer.Click(display, 819, 92);  // the reel
  ASSERT_TRUE(WaitForLog(home.path(), "Launch Screen Cutscene: Empty Sound queue", 10000))
      << "the reel's cut-scene starts";
  Settle(500, 3);
  XCloseDisplay(display);
  display = nullptr;
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  ASSERT_EQ(WaitFor(process.pid, 30000), 0);
  process.pid = -1;
  EXPECT_EQ(SavedGameScreen(home.path()), 2);
  const std::vector<std::string> messages = LogMessages(home.path());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Scrivel Sample Ended."), messages.end())
      << "the shut-down ran to its end";
}

}  // namespace
