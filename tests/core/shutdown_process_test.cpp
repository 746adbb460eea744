// The program on the sample, ended by the system: while the study's reel plays its
// cut-scene, the cut-scene ends as if it had run out, so the player's profile is saved on
// the scene screen the cut-scene leads to, not on a cut-scene screen that has nothing to
// play when the profile is next loaded; and a save at exit that fails is not passed off
// as a clean end.
#include <algorithm>
#include <filesystem>
#include <ostream>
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

// The program ended by the system after its saves at exit were made impossible: a file
// where the player's profile folder was, or a folder where the options file was. Being
// root, the test cannot take write permission away; a thing of the other kind in the way
// stops the writes whoever runs them. The log goes to a full device in the first row, as
// on a full disk, so that standard error is the only trace left.
struct BlockedSave {
  const char* what;
  const char* blocked;  // below the storage folder
  bool folderInTheWay;  // a folder in place of a file, else a file in place of a folder
  bool logOnFullDevice;
  const char* message;
};

// The test's name says which row it is; without this its bytes would be printed.
void PrintTo(const BlockedSave& row, std::ostream* out) { *out << row.what; }

class ExitSaveProcess : public StudyProgramTest, public ::testing::WithParamInterface<BlockedSave> {
 protected:
  void SetUp() override {
    if (GetParam().logOnFullDevice) {
      std::filesystem::create_directories(StorageFolder(home.path()));
      std::filesystem::create_symlink("/dev/full", StorageFolder(home.path()) + "scrivel.log");
    }
    StudyProgramTest::SetUp();
  }
};

TEST_P(ExitSaveProcess, AFailedSaveAtExitIsReportedOnStandardErrorAndInTheExitStatus) {
  const BlockedSave& row = GetParam();
  const std::string blocked = StorageFolder(home.path()) + row.blocked;
  std::error_code ec;
  ASSERT_EQ(std::filesystem::is_directory(blocked, ec), !row.folderInTheWay) << blocked;
  std::filesystem::rename(blocked, blocked + ".moved");
  if (row.folderInTheWay) {
    WriteWholeFile(blocked + "/note.txt", "in the way");
  } else {
    WriteWholeFile(blocked, "in the way");
  }
  XCloseDisplay(display);
  display = nullptr;
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  const int status = WaitFor(process.pid, 30000);
  process.pid = -1;
  EXPECT_EQ(status, 1) << "the failed save is the program's failure";
  const std::string errors = ReadWholeFile(process.stderrPath);
  EXPECT_NE(errors.find(std::string("** ERROR **:") + row.message), std::string::npos) << errors;
  if (!row.logOnFullDevice) {
    const std::vector<std::string> messages = LogMessages(home.path());
    EXPECT_NE(std::find_if(messages.begin(), messages.end(),
                           [&](const std::string& m) { return m.rfind(std::string("** ERROR **:") + row.message, 0) == 0; }),
              messages.end())
        << "the log that can take it has the error too";
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Scrivel Sample Ended."), messages.end())
        << "the shut-down ran to its end";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExitSaveProcess,
    ::testing::Values(BlockedSave{"ProfileWithTheLogOnAFullDevice", "profile/Player", false, true,
                                  "The profile Player could not be saved at exit"},
                      BlockedSave{"Options", "GameSettings.ini", true, false, "The options could not be saved at exit"}),
    [](const ::testing::TestParamInfo<BlockedSave>& info) { return std::string(info.param.what); });

}  // namespace
