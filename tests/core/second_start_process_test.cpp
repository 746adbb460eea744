// A second start of the program while one runs: the lock in the shared runtime folder
// refuses it, whatever display and data folder it is given, and the refusal is a failing
// exit status (a launcher or a script must not take it for a game that ran and ended).
#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"
#include "program_process.h"

namespace {

namespace fs = std::filesystem;

TEST(SecondStartProcess, IsRefusedWithAFailingStatusAndLeavesTheFirstRunning) {
  TempDir runtime;  // the one runtime folder both starts share, where the lock lives
  TempDir firstHome;
  const Process first = Start(kSample, firstHome.path(), {}, {{"XDG_RUNTIME_DIR", runtime.path()}});
  ASSERT_TRUE(WaitForLog(firstHome.path(), "Third Party Value :", 60000)) << ReadWholeFile(first.stderrPath);

  // Another home, another data folder (the sample under another path) and an X server of
  // its own: only the runtime folder is shared.
  TempDir secondHome;
  const std::string otherFolder = secondHome.path() + "/game";
  fs::create_directory_symlink(kSample, otherFolder);
  PrivateXServer otherDisplay;
  ASSERT_FALSE(otherDisplay.display.empty()) << "Xvfb started";
  const Process second = Start(otherFolder, secondHome.path(), {},
                               {{"XDG_RUNTIME_DIR", runtime.path()}, {"DISPLAY", otherDisplay.display}});
  const int refused = WaitFor(second.pid, 20000);
  EXPECT_NE(refused, -1) << "the refused start ends at once";
  EXPECT_NE(refused, 0) << "a refused start reports failure";
  EXPECT_NE(ReadWholeFile(second.stderrPath).find("** ERROR **:Application already running, exiting ..."),
            std::string::npos)
      << ReadWholeFile(second.stderrPath);
  // It opened no log of its own, and the first one's log goes on.
  EXPECT_FALSE(fs::exists(StorageFolder(secondHome.path()) + "scrivel.log"));

  ASSERT_EQ(waitpid(first.pid, nullptr, WNOHANG), 0) << "the first program still runs";
  ASSERT_EQ(kill(first.pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(first.pid, 30000), 0);
  EXPECT_TRUE(WaitForLog(firstHome.path(), "Scrivel Sample Ended.", 1000));
}

}  // namespace
