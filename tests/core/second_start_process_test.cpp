// A second start of the program while one runs is refused with a failing exit status (a
// launcher or a script must not take it for a game that ran and ended), whether it shares
// the first one's runtime folder (the session's lock) or its data folder (the player's
// files: two copies on them would each save over the other's progress), whatever display,
// data folder or runtime folder it is given besides. The refused copy changes nothing of
// the first one's files.
#include <csignal>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"
#include "program_process.h"

namespace {

namespace fs = std::filesystem;

// Every file below the folder with its bytes, by path.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError)) files[it->path().string()] = ReadWholeFile(it->path().string());
  }
  return files;
}

TEST(SecondStartProcess, IsRefusedWithAFailingStatusAndChangesNothing) {
  struct Row {
    const char* what;
    bool sameRuntime;   // the second start is given the first one's runtime folder
    bool sameHome;      // and its home, where the data folder lies
    bool firstRuntime;  // the first start has a runtime folder at all
    bool secondRuntime;
  };
  const Row rows[] = {
      {"one runtime folder, two data folders", true, false, true, true},
      {"one data folder, two runtime folders", false, true, true, true},
      {"one data folder, the second's runtime folder missing", false, true, true, false},
      {"one data folder, neither runtime folder there", false, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir runtime, otherRuntime, firstHome, otherHome;
    const std::string missing = runtime / "missing";
    const Process first =
        Start(kSample, firstHome.path(), {}, {{"XDG_RUNTIME_DIR", row.firstRuntime ? runtime.path() : missing}});
    ASSERT_TRUE(WaitForLog(firstHome.path(), "Third Party Value :", 60000)) << ReadWholeFile(first.stderrPath);

    // Another data folder (the sample under another path) and an X server of its own.
    const std::string secondHome = row.sameHome ? firstHome.path() : otherHome.path();
    const std::string otherFolder = otherHome.path() + "/game";
    fs::create_directory_symlink(kSample, otherFolder);
    PrivateXServer otherDisplay;
    ASSERT_FALSE(otherDisplay.display.empty()) << "Xvfb started";
    const std::string secondRuntime =
        !row.secondRuntime ? otherRuntime / "missing" : row.sameRuntime ? runtime.path() : otherRuntime.path();
    const std::string log = StorageFolder(firstHome.path()) + "scrivel.log";
    const std::string logBefore = ReadWholeFile(log);
    std::map<std::string, std::string> before = FilesBelow(StorageFolder(firstHome.path()));
    before.erase(log);
    const Process second = Start(otherFolder, secondHome, {},
                                 {{"XDG_RUNTIME_DIR", secondRuntime}, {"DISPLAY", otherDisplay.display}});
    const int refused = WaitFor(second.pid, 20000);
    EXPECT_NE(refused, -1) << "the refused start ends at once";
    EXPECT_EQ(refused, 1) << "a refused start reports failure";
    EXPECT_NE(ReadWholeFile(second.stderrPath).find("** ERROR **:Application already running, exiting ..."),
              std::string::npos)
        << ReadWholeFile(second.stderrPath);
    // It opened no log of its own, and changed nothing of the first one's files: the log
    // goes on from where it was, every other file is as it was.
    if (!row.sameHome) {
      EXPECT_FALSE(fs::exists(otherHome.path() + "/.local")) << "nor made its own data folder";
    }
    const std::string logAfter = ReadWholeFile(log);
    EXPECT_TRUE(logAfter.rfind(logBefore, 0) == 0) << "the first one's log is not emptied";
    const size_t started = logAfter.find("Starting Application");
    EXPECT_EQ(logAfter.find("Starting Application", started + 1), std::string::npos) << "nor written to by the second";
    std::map<std::string, std::string> after = FilesBelow(StorageFolder(firstHome.path()));
    after.erase(log);
    for (const auto& [path, bytes] : after) {
      const auto was = before.find(path);
      EXPECT_TRUE(was != before.end()) << path << " is new";
      if (was != before.end()) {
        EXPECT_TRUE(was->second == bytes) << path << " was changed";
      }
    }
    for (const auto& [path, bytes] : before) EXPECT_TRUE(after.count(path) == 1) << path << " was removed";

    ASSERT_EQ(WaitProgram(first.pid, nullptr, WNOHANG), 0) << "the first program still runs";
    ASSERT_EQ(kill(first.pid, SIGTERM), 0);
    EXPECT_EQ(WaitFor(first.pid, 30000), 0);
    EXPECT_TRUE(WaitForLog(firstHome.path(), "Scrivel Sample Ended.", 1000));
  }
}

}  // namespace
