// A program test that fails ends the programs it started, and the run that holds it
// returns. The test runs this test program again on one of its own cases made to fail
// (the case reads which part it plays from the environment): in that run the case starts
// the program twice, as a fixture's and as a test's own, waits until both are up, and then
// a check fails. The run goes on to a second round of the same case (--gtest_repeat),
// which finds both programs gone and their process groups ending; the run's output closes
// (nothing of it is left holding it, as the runner waits for) and the run returns. A run
// killed outright while its programs and its X server run (the runner's time-out) takes
// them with it too. A killed process ends in its own time, so each check that one has
// ended waits for it (bounded) rather than looking once.
#include <fcntl.h>
#include <poll.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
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

// Waits until none of the processes runs and, for the groups given, nothing of the group
// runs either: a SIGKILL (the test's own, or the one the death of its parent sends) ends a
// process some time after it was sent, the later the busier the machine; the sign that it
// has taken effect is the process itself, gone or a zombie. The bound only keeps a process
// that does not end from stalling the test.
bool AllEnd(const std::vector<pid_t>& pids, const std::vector<pid_t>& groups) {
  return WaitUntilTrue(60000, [&] {
    for (pid_t pid : pids)
      if (Runs(pid)) return false;
    for (pid_t group : groups)
      if (GroupRuns(group)) return false;
    return true;
  });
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
      // The programs themselves were reaped as the first round ended; what they started
      // was killed then too, and ends in its own time.
      AllEnd(before, before);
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
  AllEnd(run.pids, run.pids);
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
  // The run's death signals its programs and its X server to die, and each dies in its own
  // time: the run's output may close while one of them is still on its way out.
  AllEnd(run.pids, {run.pids[0], run.pids[1]});
  for (pid_t pid : run.pids) EXPECT_FALSE(Runs(pid)) << pid;
  for (pid_t pid : {run.pids[0], run.pids[1]}) EXPECT_FALSE(GroupRuns(pid)) << pid;
}

// A stand-in for a started program: a child leading a process group of its own (as Start
// makes it), which starts a helper in its group that outlives it (as a web page's opener
// does) and then waits for a byte on its pipe and exits with that byte as its code (or
// goes on waiting while none comes).
struct GroupLeader {
  pid_t pid = -1;
  pid_t helper = -1;
  int say = -1;  // write end: a byte ends the leader
  GroupLeader() {
    int told[2], go[2];
    if (pipe(told) != 0 || pipe(go) != 0) return;
    pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      close(told[0]);
      close(go[1]);
      const pid_t started = fork();
      if (started == 0) {
        for (;;) pause();
      }
      if (write(told[1], &started, sizeof started) != sizeof started) _exit(2);
      unsigned char code = 0;
      _exit(read(go[0], &code, 1) == 1 ? code : 3);
    }
    setpgid(pid, pid);
    close(told[1]);
    close(go[0]);
    say = go[1];
    if (read(told[0], &helper, sizeof helper) != sizeof helper) helper = -1;
    close(told[0]);
  }
  void End(unsigned char code) {
    if (write(say, &code, 1) != 1) return;
  }
  ~GroupLeader() {
    if (say >= 0) close(say);
    if (helper > 0) kill(helper, SIGKILL);
    if (pid > 0) EndProgram(pid);
  }
};

// The test's own wait for a program that ends by itself ends what the program started with
// it (a bare waitpid left it running when the program's Process went), gives the program's
// status, and leaves the Process nothing to kill; a look while the program runs ends
// nothing; and a Process that goes ends a running program's group.
TEST(ProgramWait, ATestsOwnWaitEndsWhatTheProgramStartedWithIt) {
  {
    GroupLeader program;
    ASSERT_GT(program.helper, 0);
    EXPECT_EQ(WaitProgram(program.pid, nullptr, WNOHANG), 0) << "still running";
    EXPECT_TRUE(Runs(program.helper)) << "nothing ended by a look";
    program.End(7);
    int status = 0;
    ASSERT_EQ(WaitProgram(program.pid, &status), program.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
    EXPECT_TRUE(AllEnd({program.helper}, {program.pid})) << "what the program started ends with it";
    EXPECT_EQ(WaitProgram(program.pid, nullptr, WNOHANG), -1) << "handed back: no longer the test's";
    program.helper = -1;
  }
  {
    GroupLeader program;
    ASSERT_GT(program.helper, 0);
    program.End(0);
    EXPECT_EQ(WaitFor(program.pid, 30000), 0);
    EXPECT_TRUE(AllEnd({program.helper}, {program.pid})) << "WaitFor ends the group too";
    program.helper = -1;
  }
  pid_t pid = -1, helper = -1;
  {
    GroupLeader program;  // goes after the Process: the program still waits when that goes
    Process owned;
    ASSERT_GT(program.helper, 0);
    owned.pid = std::exchange(program.pid, -1);
    pid = owned.pid;
    helper = std::exchange(program.helper, -1);
  }
  EXPECT_TRUE(AllEnd({pid, helper}, {pid})) << "a Process that goes ends its running program's group";
}

// The wait for a program's windows finds them: SDL names the program's window with its
// process id, which the display shows while the program runs, and which is gone from the
// display once the test's own wait for the killed program has returned.
TEST(ProgramWait, TheProgramsWindowIsFoundByItsProcessAndGoneOnceTheWaitReturns) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  TempDir home;
  WriteDesignScreenWindowSettings(home.path());
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const auto previous = XSetErrorHandler(IgnoreXErrors);
  Process program = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
  const pid_t pid = program.pid;
  EXPECT_TRUE(WaitUntilTrue(kFirstPictureMs, [&] { return ProcessWindowShown(display, pid); }))
      << ReadWholeFile(program.stderrPath);
  kill(pid, SIGKILL);
  EXPECT_EQ(WaitProgram(pid, nullptr), pid);
  EXPECT_FALSE(ProcessWindowShown(display, pid));
  XSetErrorHandler(previous);
  XCloseDisplay(display);
}

}  // namespace
