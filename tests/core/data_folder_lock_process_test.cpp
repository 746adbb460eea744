// Two copies of the program never play on one data folder: with a link planted where a
// lock file could be, a second copy on the same data folder with a runtime folder of its
// own is still refused (status 1, "Application already running"); and a data folder that
// cannot be locked at all refuses the start with the reason on standard error. Every
// program a test starts here ends with the test, whatever its checks found.
#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"
#include "program_process.h"

namespace {

namespace fs = std::filesystem;

TEST(DataFolderLockProcess, ALinkInTheDataFolderLetsNoSecondCopyPlay) {
  TempDir home, runtime, otherRuntime;
  // The link lies where a lock file of the data folder's would be, before any start.
  fs::create_directories(StorageFolder(home.path()));
  fs::create_symlink("/dev/null", StorageFolder(home.path()) + "TARNWICK-Scrivel.lock");
  const Process first = Start(QuickSample(), home.path(), {}, {{"XDG_RUNTIME_DIR", runtime.path()}});
  ASSERT_TRUE(WaitForLog(home.path(), "Third Party Value :", 60000)) << ReadWholeFile(first.stderrPath);

  const Process second = Start(QuickSample(), home.path(), {}, {{"XDG_RUNTIME_DIR", otherRuntime.path()}});
  EXPECT_EQ(WaitFor(second.pid, 20000), 1) << "the second copy is refused at once, with a failing status";
  EXPECT_NE(ReadWholeFile(second.stderrPath).find("** ERROR **:Application already running, exiting ..."),
            std::string::npos)
      << ReadWholeFile(second.stderrPath);
  const std::string log = ReadWholeFile(StorageFolder(home.path()) + "scrivel.log");
  const size_t firstStart = log.find("Starting Application");
  EXPECT_EQ(log.find("Starting Application", firstStart + 1), std::string::npos) << "only the first copy logs";

  ASSERT_EQ(WaitProgram(first.pid, nullptr, WNOHANG), 0) << "the first copy still plays";
  kill(first.pid, SIGTERM);
  EXPECT_EQ(WaitFor(first.pid, 30000), 0);
  EXPECT_TRUE(fs::is_symlink(StorageFolder(home.path()) + "TARNWICK-Scrivel.lock")) << "the link is left as it was";
}

TEST(DataFolderLockProcess, ADataFolderThatCannotBeLockedRefusesTheStartWithTheReason) {
  TempDir home;
  // A file where the data folder should be: no folder to lock, nor to make.
  std::string folder = StorageFolder(home.path());
  folder.pop_back();
  WriteWholeFile(folder, "not a folder");
  const Process process = Start(QuickSample(), home.path());
  EXPECT_EQ(WaitFor(process.pid, 20000), 1) << "the start is refused at once, with a failing status";
  const std::string said = ReadWholeFile(process.stderrPath);
  EXPECT_NE(said.find("** ERROR **:The game cannot make sure it is the only copy on its files: the data folder " +
                      folder),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("Not a directory"), std::string::npos) << said;
  EXPECT_EQ(said.find("Application already running"), std::string::npos) << said;
  EXPECT_EQ(ReadWholeFile(folder), "not a folder");
}

}  // namespace
