// A program test that fails ends the programs it started, and the run that holds it
// returns. The test runs this test program again on one of its own cases made to fail
// (the case reads which part it plays from the environment): in that run the case starts
// the program twice, as a fixture's and as a test's own, waits until both are up, and then
// a check fails. The run goes on to a second round of the same case (--gtest_repeat),
// which finds both programs and their process groups already gone; the run's output closes
// (nothing of it is left holding it, as the runner waits for) and the run returns. A run
// killed outright while its programs and its X server run (the runner's time-out) takes
// them with it too.
#include <fcntl.h>
#include <poll.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"
#include "program_process.h"  // last: Xlib's macros

namespace {

// Names the part the case plays in the run it is started in: "fail" or "die"; unset in
// the run the test starts from.
constexpr const char* kRole = "ENGINE_TEST_PROGRAM_END_ROLE";
// The file the case in that run writes its programs' pids to, one a line.
constexpr const char* kPidFile = "ENGINE_TEST_PROGRAM_END_PIDS";

std::string Role() {
  const char* role = std::getenv(kRole);
  return role != nullptr ? role : "";
}

std::vector<pid_t> RecordedPids(const std::string& path) {
  std::vector<pid_t> pids;
  std::istringstream in(ReadWholeFile(path));
  for (long pid = 0; in >> pid;) pids.push_back(static_cast<pid_t>(pid));
  return pids;
}

// A process of that pid runs (a zombie waiting for its parent does not).
bool Runs(pid_t pid) {
  const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// A process of the group runs (zombies aside, which wait for whoever adopted them).
bool GroupRuns(pid_t group) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;  // not a process
    const std::string stat = ReadWholeFile(entry.path().string() + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    char state = 0;
    long parent = 0, processGroup = 0;
    if (fields >> state >> parent >> processGroup && processGroup == group && state != 'Z') return true;
  }
  return false;
}

struct CaseRun {
  int status = -1;  // as waitpid gives it; -1 when the run's output did not close in time
  std::string output;
  std::vector<pid_t> pids;
};

class ProgramEndProcess : public ::testing::Test {
 protected:
  // The run of this test program on the one case, in the role; `killAtPids`: the run is
  // killed outright once it has written that many pids (its programs are up; 0: never).
  // Read until its output closes (everything that held it has ended), for up to the time.
  CaseRun RunCase(const std::string& name, const std::string& role, size_t killAtPids) {
    CaseRun run;
    const std::string pidFile = scratch / "pids.txt";
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return run;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string filter = "--gtest_filter=ProgramEndProcess." + name;
    const pid_t child = fork();
    if (child == 0) {
      dup2(out[1], 1);
      dup2(out[1], 2);
      setenv(kRole, role.c_str(), 1);
      setenv(kPidFile, pidFile.c_str(), 1);
      execl(self.c_str(), self.c_str(), filter.c_str(), "--gtest_repeat=2", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    bool killed = false;
    bool closed = false;
    for (int waited = 0; waited < 120000 * kProgramSlowdown && !closed; waited += 50) {
      if (killAtPids > 0 && !killed && RecordedPids(pidFile).size() == killAtPids) {
        kill(child, SIGKILL);
        killed = true;
      }
      pollfd ready{out[0], POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t got = read(out[0], buffer, sizeof buffer);
      if (got > 0) run.output.append(buffer, static_cast<size_t>(got));
      closed = got == 0;
    }
    close(out[0]);
    run.pids = RecordedPids(pidFile);
    if (!closed) {
      // What still holds the output is ended here, so that this test fails rather than hangs.
      kill(child, SIGKILL);
      for (pid_t pid : run.pids)
        if (Runs(pid)) kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (closed) run.status = status;
    return run;
  }

  // In the run: a home for a program in the folder of the test that started the run (a
  // run killed outright removes nothing of its own).
  // Its options open the game in a window: two full-screen programs on one display would
  // each wait for the other's grab of the pointer.
  static std::string Home(const std::string& name) {
    const std::string home = std::filesystem::path(std::getenv(kPidFile)).parent_path() / name;
    if (!std::filesystem::exists(home)) WriteDesignScreenWindowSettings(home);
    return home;
  }
  // In the run: what the case started, written down whole once the programs are up.
  static void Record(const std::vector<pid_t>& pids) {
    const std::string path = std::getenv(kPidFile);
    {
      std::ofstream out(path + ".part");
      for (pid_t pid : pids) out << pid << "\n";
    }
    std::filesystem::rename(path + ".part", path);
  }

  TempDir scratch;
  Process fixtureProgram;  // as a program test's fixture holds it
};

TEST_F(ProgramEndProcess, AFailingTestsProgramsEndWithItAndTheRunReturns) {
  const std::string role = Role();
  if (role == "fail") {
    const std::vector<pid_t> before = RecordedPids(std::getenv(kPidFile));
    if (!before.empty()) {  // the second round: the first one's programs are gone already
      for (pid_t pid : before) {
        EXPECT_FALSE(Runs(pid)) << "program " << pid << " still runs after its test failed";
        EXPECT_FALSE(GroupRuns(pid)) << "something program " << pid << " started still runs";
      }
      if (!HasFailure()) std::printf("the failed test's programs had ended\n");
      return;
    }
    fixtureProgram = Start(kSample, Home("fixture"));
    Process process = Start(kSample, Home("test"));
    ASSERT_TRUE(WaitForLog(Home("fixture"), "Third Party Value :", 60000));
    ASSERT_TRUE(WaitForLog(Home("test"), "Third Party Value :", 60000));
    Record({fixtureProgram.pid, process.pid});
    ASSERT_TRUE(role.empty()) << "a check that fails on purpose while its programs run";
    return;
  }

  const CaseRun run = RunCase("AFailingTestsProgramsEndWithItAndTheRunReturns", "fail", 0);
  ASSERT_NE(run.status, -1) << "the run's output is still held open\n" << run.output;
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << "the run reports its failure\n" << run.output;
  EXPECT_NE(run.output.find("a check that fails on purpose while its programs run"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("the failed test's programs had ended"), std::string::npos)
      << "at once, not at the run's end\n" << run.output;
  ASSERT_EQ(run.pids.size(), 2u) << run.output;
  for (pid_t pid : run.pids) {
    EXPECT_FALSE(Runs(pid)) << pid;
    EXPECT_FALSE(GroupRuns(pid)) << pid;
  }
}

// The runner's time-out kills the run outright: no destructor runs. Its programs and the
// X server of its own end with it.
TEST_F(ProgramEndProcess, AKilledRunsProgramsAndXServerEndWithIt) {
  if (Role() == "die") {
    PrivateXServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb started";
    fixtureProgram = Start(kSample, Home("fixture"));
    Process process = Start(kSample, Home("test"));
    ASSERT_TRUE(WaitForLog(Home("fixture"), "Third Party Value :", 60000));
    ASSERT_TRUE(WaitForLog(Home("test"), "Third Party Value :", 60000));
    Record({fixtureProgram.pid, process.pid, server.pid});
    for (;;) pause();  // until the run is killed
  }

  const CaseRun run = RunCase("AKilledRunsProgramsAndXServerEndWithIt", "die", 3);
  ASSERT_NE(run.status, -1) << "the run's output is still held open\n" << run.output;
  EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL) << run.output;
  ASSERT_EQ(run.pids.size(), 3u) << run.output;
  for (pid_t pid : run.pids) EXPECT_FALSE(Runs(pid)) << pid;
  for (pid_t pid : {run.pids[0], run.pids[1]}) EXPECT_FALSE(GroupRuns(pid)) << pid;
}

}  // namespace
