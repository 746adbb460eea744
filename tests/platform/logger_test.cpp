#include "platform/logger.h"

#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// Splits a log into its CR LF terminated lines; a missing final CR LF fails the test.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "unterminated line";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Removes the "HH:MM:SS:" time stamp that follows the line's prefix.
std::string WithoutTime(const std::string& line, const std::string& prefix = "") {
  if (line.compare(0, prefix.size(), prefix) != 0 || line.size() < prefix.size() + 9) return "<bad>" + line;
  const std::string stamp = line.substr(prefix.size(), 9);
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) {
    if (stamp[i] < '0' || stamp[i] > '9') return "<bad>" + line;
  }
  if (stamp[2] != ':' || stamp[5] != ':' || stamp[8] != ':') return "<bad>" + line;
  return prefix + line.substr(prefix.size() + 9);
}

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

  const std::vector<std::string> lines = SplitLines(ReadWholeFile(LogPath()));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(WithoutTime(lines[0]), "Starting Application");
  EXPECT_EQ(WithoutTime(lines[1]), "hello");
  EXPECT_EQ(WithoutTime(lines[2], "== WARNING ==:"), "== WARNING ==:careful");
  EXPECT_EQ(WithoutTime(lines[3], "** ERROR **:"), "** ERROR **:");
  // A message holding CR LF becomes two physical lines; only the first carries the time.
  EXPECT_EQ(WithoutTime(lines[4]), "first");
  EXPECT_EQ(lines[5], "second");
  EXPECT_EQ(WithoutTime(lines[6]), "Terminating Application");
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

  const std::vector<std::string> lines = SplitLines(ReadWholeFile(LogPath()));
  ASSERT_EQ(lines.size(), 1002u);
  for (const std::string& line : lines) {
    const std::string message = WithoutTime(line);
    EXPECT_TRUE(message == a || message == b || message == "Starting Application" ||
                message == "Terminating Application")
        << line;
  }
}

}  // namespace
