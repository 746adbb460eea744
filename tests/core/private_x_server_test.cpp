// The program tests' private X servers, started at the same moment by test programs that run
// side by side, each get a display of their own, served by their own server. (A number
// picked by the test and checked for a lock file raced: two tests took the same number, the
// loser's server refused to start and the loser went on with the winner's display, which
// closed under it when the winner ended.)
#include <dirent.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "private_x_server.h"  // last: Xlib's macros

namespace private_x_server_test {

// Whether process `pid` holds a socket bound to display `display`'s address (":N").
bool ServesDisplay(pid_t pid, const std::string& display) {
  const std::string path = "/tmp/.X11-unix/X" + display.substr(1);
  std::set<std::string> sockets;
  std::ifstream table("/proc/net/unix");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, refs, protocol, flags, type, state, inode, bound;
    if (!(fields >> slot >> refs >> protocol >> flags >> type >> state >> inode >> bound)) continue;
    if (bound == path || bound == "@" + path) sockets.insert("socket:[" + inode + "]");
  }
  if (sockets.empty()) return false;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* dir = opendir(fds.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    char target[256] = {};
    const std::string link = fds + "/" + entry->d_name;
    if (readlink(link.c_str(), target, sizeof target - 1) > 0 && sockets.count(target) != 0) found = true;
  }
  closedir(dir);
  return found;
}

TEST(PrivateXServerTest, ServersStartedTogetherEachServeADisplayOfTheirOwn) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs Xvfb";
  constexpr int kServers = 8;
  int start[2], results[2], hold[2];
  ASSERT_EQ(pipe(start), 0);
  ASSERT_EQ(pipe(results), 0);
  ASSERT_EQ(pipe(hold), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kServers; ++i) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(start[1]);
      close(results[0]);
      close(hold[1]);
      char c = 0;
      (void)!read(start[0], &c, 1);  // every child starts its server at once
      {
        PrivateXServer server;
        const bool own = !server.display.empty() && ServesDisplay(server.pid, server.display);
        const std::string report = (server.display.empty() ? "-" : server.display) + (own ? " own\n" : " other\n");
        (void)!write(results[1], report.data(), report.size());
        (void)!read(hold[0], &c, 1);  // every server runs until all have reported
      }
      _exit(0);
    }
    children.push_back(child);
  }
  close(start[0]);
  close(results[1]);
  close(hold[0]);
  close(start[1]);
  std::string reports;
  for (int lines = 0; lines < kServers;) {
    pollfd p{results[0], POLLIN, 0};
    if (poll(&p, 1, 120000) <= 0) break;  // a server that never starts fails below
    char buffer[256];
    const ssize_t got = read(results[0], buffer, sizeof buffer);
    if (got <= 0) break;
    reports.append(buffer, static_cast<size_t>(got));
    lines = static_cast<int>(std::count(reports.begin(), reports.end(), '\n'));
  }
  close(hold[1]);
  close(results[0]);
  for (pid_t child : children) waitpid(child, nullptr, 0);

  std::istringstream lines(reports);
  std::set<std::string> displays;
  int count = 0;
  for (std::string display, whose; lines >> display >> whose; ++count) {
    SCOPED_TRACE(display);
    EXPECT_NE(display, "-") << "a server did not start";
    EXPECT_EQ(whose, "own") << "the display is served by another test's server";
    EXPECT_TRUE(displays.insert(display).second) << "two servers report the same display";
  }
  EXPECT_EQ(count, kServers) << reports;
}

}  // namespace private_x_server_test
