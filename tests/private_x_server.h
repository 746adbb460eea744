#pragma once
// A private Xvfb for one test program: windows of tests running beside it on the shared
// display could cover the pixels it reads back or take the pointer events it sends.
// Construct it before anything opens the display; it points DISPLAY at the new server
// until it is destroyed.
#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

// An X server of the test's own: windows of tests running beside it on the shared display
// could cover the pixels it reads from the root window.
struct PrivateXServer {
  pid_t pid = -1;
  std::string display;
  std::string saved;
  bool hadDisplay = false;
  PrivateXServer() {
    // A display number of its own, free of the shared display's and of other test programs'.
    for (int n = 300 + getpid() % 2000, tries = 0; tries < 20 && display.empty(); ++n, ++tries) {
      const std::string name = ":" + std::to_string(n);
      if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0) continue;
      const pid_t test = getpid();
      pid = fork();
      if (pid == 0) {
        // Ended with the test program when that dies without ending it (a crash, or the
        // runner's time-out): a server left running would hold the runner's output open.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != test) _exit(126);
        // Without -noreset the server resets when the probe below disconnects, and the
        // test's own connection can fall into that reset on a busy machine.
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
      }
      for (int waited = 0; waited < 60000; waited += 50) {  // slow to start on a busy machine
        if (Display* d = XOpenDisplay(name.c_str())) {
          XCloseDisplay(d);
          display = name;
          break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
          pid = -1;
          break;
        }
        usleep(50000);
      }
      if (display.empty() && pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
      }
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
