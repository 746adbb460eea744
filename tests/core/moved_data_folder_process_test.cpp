// Two copies of the program, one data folder path: the first plays while its data folder is
// moved away (or moved away and a link to another folder put at its path), and a second
// copy starts on the path, locks the folder it finds there and plays. When the first ends,
// nothing of the second's folder has changed: the first copy refuses to save into a folder
// it does not hold, says why on standard error and in its log, and ends with a failing
// status, since its latest progress is not saved.
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"
#include "program_process.h"

namespace {

namespace fs = std::filesystem;

// Every entry below the folder, by path below it, with what it holds: a file's size and a
// digest of its bytes, a folder as "<folder>". The log, which the program that holds the
// folder writes as it goes, is left out.
std::map<std::string, std::string> PlayerFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    const std::string relative = fs::relative(it->path(), folder).string();
    if (relative == "scrivel.log") continue;
    if (!it->is_regular_file(typeError)) {
      files[relative] = "<folder>";
      continue;
    }
    const std::string bytes = ReadWholeFile(it->path().string());
    files[relative] = std::to_string(bytes.size()) + " bytes, digest " + std::to_string(std::hash<std::string>{}(bytes));
  }
  return files;
}

TEST(MovedDataFolderProcess, ACopyNeverSavesIntoADataFolderItDoesNotHold) {
  struct Row {
    const char* what;
    bool link;  // a link to another folder at the path, else nothing (the second copy makes a folder)
  };
  const Row rows[] = {{"moved away", false}, {"moved away, a link to another folder at its path", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir home, firstRuntime, secondRuntime, elsewhere;
    std::string path = StorageFolder(home.path());
    path.pop_back();
    const std::string moved = path + ".moved";
    const Process first =
        Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"}, {{"XDG_RUNTIME_DIR", firstRuntime.path()}});
    ASSERT_TRUE(WaitForLog(home.path(), "Screen launched", kFirstPictureMs)) << ReadWholeFile(first.stderrPath);

    fs::rename(path, moved);
    if (row.link) fs::create_directory_symlink(elsewhere.path(), path);
    // An X server of its own: a second full-screen window would wait for the first one's.
    PrivateXServer otherDisplay;
    ASSERT_FALSE(otherDisplay.display.empty()) << "Xvfb started";
    const Process second = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"},
                                 {{"XDG_RUNTIME_DIR", secondRuntime.path()}, {"DISPLAY", otherDisplay.display}});
    ASSERT_TRUE(WaitForLog(home.path(), "Screen launched", kFirstPictureMs)) << ReadWholeFile(second.stderrPath);
    ASSERT_TRUE(fs::exists(path + "/profile/Player/progress.save")) << "the second copy plays a game of its own";
    const std::map<std::string, std::string> secondsFiles = PlayerFiles(path);
    const std::map<std::string, std::string> firstsFiles = PlayerFiles(moved);

    ASSERT_EQ(kill(first.pid, SIGTERM), 0);
    EXPECT_EQ(WaitFor(first.pid, 60000), 1) << "its progress is not saved: a failure";
    EXPECT_EQ(PlayerFiles(path), secondsFiles) << "nothing of the second copy's folder changes";
    EXPECT_EQ(PlayerFiles(moved), firstsFiles) << "nor is the folder it holds written at another's path";
    const std::string said = ReadWholeFile(first.stderrPath);
    const std::string refusal = "is no longer the folder this copy locked at its start";
    EXPECT_NE(said.find("** ERROR **:Refused to write " + path + "/"), std::string::npos) << said;
    EXPECT_NE(said.find(refusal), std::string::npos) << said;
    EXPECT_NE(said.find("** ERROR **:The profile Player could not be saved at exit"), std::string::npos) << said;
    EXPECT_NE(ReadWholeFile(moved + "/scrivel.log").find(refusal), std::string::npos) << "its own log says so too";

    ASSERT_EQ(kill(second.pid, SIGTERM), 0);
    EXPECT_EQ(WaitFor(second.pid, 60000), 0) << "the second copy saves and ends as usual";
    EXPECT_EQ(ReadWholeFile(path + "/scrivel.log").find(refusal), std::string::npos);
  }
}

}  // namespace
