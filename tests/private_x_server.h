#pragma once
// A private Xvfb for one test program: windows of tests running beside it on the shared
// display could cover the pixels it reads back or take the pointer events it sends.
// Construct it before anything opens the display; it points DISPLAY at the new server
// until it is destroyed.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

// A screen of 1,280 x 1,024 at the given colour depth (24 unless a test needs a desktop of
// few colours).
struct PrivateXServer {
  pid_t pid = -1;
  std::string display;
  std::string saved;
  bool hadDisplay = false;
  explicit PrivateXServer(int depth = 24) {
    // The server picks its own display number and writes it to a pipe once it accepts
    // connections. Picking a number here and checking it is free would race with the
    // test programs running beside this one: two could pick the same number, the loser's
    // server refuses to start, and the loser's probe would connect to the winner's.
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    const pid_t test = getpid();
    pid = fork();
    if (pid == 0) {
      // Ended with the test program when that dies without ending it (a crash, or the
      // runner's time-out): a server left running would hold the runner's output open.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != test) _exit(126);
      fcntl(ready[1], F_SETFD, 0);  // the only descriptor the server inherits on purpose
      const std::string fd = std::to_string(ready[1]);
      const std::string screen = "1280x1024x" + std::to_string(depth);
      // Without -noreset the server resets when the probe below disconnects, and the
      // test's own connection can fall into that reset on a busy machine.
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    std::string number;
    if (pid > 0) {
      // Slow to start on a busy machine: wait for the number, or for the pipe to close
      // (the server failed), a minute at most.
      for (int waited = 0; waited < 60000;) {
        pollfd p{ready[0], POLLIN, 0};
        const int got = poll(&p, 1, 500);
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) {
          waited += 500;
          continue;
        }
        char c = 0;
        if (got < 0 || read(ready[0], &c, 1) != 1 || c == '\n') break;
        number += c;
      }
    }
    close(ready[0]);
    if (!number.empty()) {
      const std::string name = ":" + number;
      if (Display* d = XOpenDisplay(name.c_str())) {
        XCloseDisplay(d);
        display = name;
      }
    }
    if (display.empty() && pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
    if (display.empty()) return;
    const char* old = getenv("DISPLAY");
    hadDisplay = old != nullptr;
    if (hadDisplay) saved = old;
    setenv("DISPLAY", display.c_str(), 1);
  }
  ~PrivateXServer() {
    if (hadDisplay) setenv("DISPLAY", saved.c_str(), 1);
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};
