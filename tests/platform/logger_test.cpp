#include "platform/logger.h"

#include <cstdlib>
#include <regex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_DATA_HOME", dir.path().c_str(), 1); }
  void TearDown() override { UninitializeLogger(); }

  std::string LogPath() const { return dir / "Tarnwick Games/ScrivelII-CE/scrivel.log"; }

  TempDir dir;
};

TEST_F(LoggerTest, LinesHaveTheirExactForm) {
  InitializeLogger("/opt/game/scrivel");
  ASSERT_EQ(Logger->LogFileName(), LogPath());
  Logger->LogStatus("hello", "Test");
  Logger->LogStatus("", "Test");  // empty status: nothing written
  Logger->LogWarning("careful", "Test");
  Logger->LogError("", "Test");  // empty error: still written
  Logger->LogStatus("first\r\nsecond", "Test");
  UninitializeLogger();

  const std::string text = ReadWholeFile(LogPath());
  const std::string t = "[0-9]{2}:[0-9]{2}:[0-9]{2}";
  const std::regex expected(t + ":Starting Application\r\n" +
                            t + ":hello\r\n"
                            "== WARNING ==:" + t + ":careful\r\n"
                            "\\*\\* ERROR \\*\\*:" + t + ":\r\n" +
                            t + ":first\r\nsecond\r\n" +
                            t + ":Terminating Application\r\n");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(LoggerTest, NewStartTruncatesTheOldLog) {
  InitializeLogger("/opt/game/scrivel");
  Logger->LogStatus("first run");
  UninitializeLogger();
  InitializeLogger("/opt/game/scrivel");
  Logger->LogStatus("second run");
  UninitializeLogger();
  const std::string text = ReadWholeFile(LogPath());
  EXPECT_EQ(text.find("first run"), std::string::npos);
  EXPECT_NE(text.find("second run"), std::string::npos);
}

TEST_F(LoggerTest, WithoutUserFolderTheLogLiesBesideTheProgram) {
  // A data folder below a plain file cannot be created: the log falls back to the
  // program's folder, named after the program with ".log" in place of its extension.
  WriteWholeFile(dir / "blocker", "x");
  setenv("XDG_DATA_HOME", (dir / "blocker/data").c_str(), 1);
  InitializeLogger(dir / "game.exe");
  EXPECT_EQ(Logger->ApplicationPath(), dir.path() + "/");
  EXPECT_EQ(Logger->LogFileName(), dir / "game.log");
  UninitializeLogger();
  EXPECT_NE(ReadWholeFile(dir / "game.log").find("Starting Application"), std::string::npos);
}

TEST_F(LoggerTest, LinesFromTwoThreadsNeverInterleave) {
  InitializeLogger("/opt/game/scrivel");
  const std::string a(200, 'a'), b(200, 'b');
  std::vector<std::thread> threads;
  for (const std::string* msg : {&a, &b}) {
    threads.emplace_back([msg] {
      for (int i = 0; i < 500; ++i) Logger->LogStatus(*msg);
    });
  }
  for (auto& th : threads) th.join();
  UninitializeLogger();

  const std::string text = ReadWholeFile(LogPath());
  const std::regex line("[0-9]{2}:[0-9]{2}:[0-9]{2}:(a{200}|b{200}|Starting Application|Terminating Application)");
  size_t start = 0, lines = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_TRUE(std::regex_match(text.substr(start, end - start), line)) << text.substr(start, end - start);
    start = end + 2;
    ++lines;
  }
  EXPECT_EQ(lines, 1002u);
}

}  // namespace
