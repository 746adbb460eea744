#pragma once
// The program itself, run by the tests: started on a data folder with a home of its own
// under the virtual display (or an X server of the test's own), waited for, its log and
// storage folder read, and its picture read back from the display's root window.
//
// Include it last: the X11 headers it pulls in define macros (None, Bool, Status) that
// clash with names of the engine's headers.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "private_x_server.h"
#include "sanitizer_build.h"
#include "startup_display.h"
#include "test_support.h"

// Under ThreadSanitizer the program runs several times slower: the waits for it (not
// what they wait for) stretch by this factor.
constexpr int kProgramSlowdown = ENGINE_TEST_TSAN ? 6 : 1;

inline std::string ProgramPath() {
  std::error_code ec;
  return (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "scrivel").string();
}

inline const std::string kSample = std::string(ENGINE_SOURCE_DIR) + "/sample";

// The sample without its splash pictures, for the tests that do not look at the start-up
// slide show: every other entry of sample/ is a link to the real one. The slide show holds
// every start for five seconds (the start-up job waits for it), which the tours and the
// click-through tests would pay again for each start; the start-up test watches it on the
// sample itself. Made once per test program, removed at its end (the links only).
struct QuickSampleFolder {
  TempDir folder;
  QuickSampleFolder() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kSample, ec)) {
      std::string name = entry.path().filename().string();
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      const bool splash = name.rfind("splash", 0) == 0 && name.size() > 10 &&
                          name.compare(name.size() - 4, 4, ".jpg") == 0 &&
                          name.find_first_not_of("0123456789", 6) == name.size() - 4;
      if (!splash) std::filesystem::create_symlink(entry.path(), folder / entry.path().filename().string(), ec);
    }
  }
};

inline const std::string& QuickSample() {
  static const QuickSampleFolder quick;
  return quick.folder.path();
}

// Whether a window of the process is on the display: SDL gives the program's window its
// process id (_NET_WM_PID), and the X server keeps the window until it gets round to the
// closed connection of a program that has ended.
inline bool ProcessWindowShown(Display* display, pid_t pid) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom == 0) return false;  // no program has named a window on this server
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return false;
  bool shown = false;
  for (unsigned int i = 0; i < count && !shown; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, AnyPropertyType, &type, &format, &items, &after,
                           &value) == 0 &&
        value != nullptr && format == 32 && items == 1)
      shown = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == pid;
    if (value != nullptr) XFree(value);
  }
  if (children != nullptr) XFree(children);
  return shown;
}

inline int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }  // a window gone while it was looked at

// After a program has ended: waits until its display has let its windows go, so that what
// the display shows next is not the picture the ended program left. A connection that
// dies is cleaned up by the X server in its own time, later on a busy machine; a test that
// starts the program again and waits for its picture would otherwise find the old one.
inline void WaitForWindowsGone(pid_t pid) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  const auto previous = XSetErrorHandler(IgnoreXErrors);
  WaitForSign([&] { return !ProcessWindowShown(display, pid); });
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
}

// A test's own wait for a started program, with waitpid's arguments and answer (only
// WNOHANG counts among the options). When the program has ended, its process group (Start
// makes it the leader of a group of its own) is ended before the program is reaped: while
// the ended program waits to be reaped, its number is still its group's, so what it
// started and left behind goes with it and nothing else can be hit. Once reaped, the wait
// lasts until the display has let the program's windows go (WaitForWindowsGone).
inline pid_t WaitProgram(pid_t pid, int* status, int options = 0) {
  siginfo_t ended{};
  int got = 0;
  do {
    ended.si_pid = 0;
    got = waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT | (options & WNOHANG));
  } while (got != 0 && errno == EINTR);
  if (got != 0) return -1;  // not a child of this process, or reaped already: not ours any more
  if (ended.si_pid != pid) return 0;  // still running
  kill(-pid, SIGKILL);
  pid_t reaped = -1;
  do reaped = waitpid(pid, status, 0);
  while (reaped < 0 && errno == EINTR);
  if (reaped == pid) WaitForWindowsGone(pid);
  return reaped;
}

// Ends a started program and whatever it started in turn (its process group), unless it
// has been waited for already. Only a child of this process that has not been waited for
// is killed: a pid that a wait has reaped is no longer the program's and may be reused.
// (Every wait here, and a test's own through WaitProgram, ends the group as it reaps.)
inline void EndProgram(pid_t pid) {
  if (pid <= 0) return;
  if (WaitProgram(pid, nullptr, WNOHANG) != 0) return;  // ended now with its group, or not ours
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  WaitProgram(pid, nullptr);
}

// A started program, owned: when the object goes (the test ends, passed or failed, or an
// assertion returns from the test early) the program is killed and waited for, with
// everything it started. An explicit end (WaitFor, or the test's own wait, which is
// WaitProgram and never a bare waitpid) hands it back, ended with its group in the same
// way: a program that has been waited for is not killed again.
struct Process {
  pid_t pid = -1;
  std::string stderrPath;

  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  Process(Process&& other) noexcept : pid(std::exchange(other.pid, -1)), stderrPath(std::move(other.stderrPath)) {}
  Process& operator=(Process&& other) noexcept {
    if (this != &other) {
      EndProgram(pid);
      pid = std::exchange(other.pid, -1);
      stderrPath = std::move(other.stderrPath);
    }
    return *this;
  }
  ~Process() { EndProgram(pid); }
};

// Starts the program in the folder with a home and runtime folder of its own; the
// environment pairs are set last (e.g. another SDL audio driver).
inline Process Start(const std::string& folder, const std::string& home, const std::vector<std::string>& words = {},
                     const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  EXPECT_TRUE(HoldDisplay()) << "the program runs under the virtual display";
  Process process;
  process.stderrPath = home + "/stderr-" + std::to_string(std::rand()) + ".txt";
  const std::string program = ProgramPath();
  // In the sanitiser build: what the X11 library, SDL and the OpenGL driver keep for the
  // process's life is not the program's leak.
  const std::string suppressions = home + "/lsan.supp";
  WriteWholeFile(suppressions,
                 "leak:libX11.so\nleak:libSDL-1.2.so\nleak:libGLX\nleak:libGL.so\nleak:libgallium\n"
                 "leak:swrast_dri\nleak:libLLVM\n");
  const std::string lsanOptions = "suppressions=" + suppressions;
  // In the ThreadSanitizer build: the races of system libraries that are not ours
  // (tests/tsan_suppressions.txt says which and why), after the options the test run gives.
  // A report of the program goes to a file beside it (tsan-report.<pid>) unless the run
  // names its own log path: the program's own output goes with the test's folder, and a
  // test sees only its exit status.
  const char* runOptions = std::getenv("TSAN_OPTIONS");
  std::string tsanOptions = (runOptions != nullptr ? std::string(runOptions) + " " : std::string()) +
                            "suppressions=" + ENGINE_SOURCE_DIR + "/tests/tsan_suppressions.txt";
  if (tsanOptions.find("log_path=") == std::string::npos)
    tsanOptions += " log_path=" + (std::filesystem::path(program).parent_path() / "tsan-report").string();
  const pid_t test = getpid();
  process.pid = fork();
  if (process.pid == 0) {
    // A process group of its own, so that what the program starts (a web page's opener)
    // ends with it; and killed with the test program itself when that dies without ending
    // it (a crash, or the runner's time-out), so that nothing holds the runner's output.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != test) _exit(122);  // the test program died before that took hold
    if (chdir(folder.c_str()) != 0) _exit(120);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LSAN_OPTIONS", lsanOptions.c_str(), 1);
    setenv("TSAN_OPTIONS", tsanOptions.c_str(), 1);
    // The driver preloaded stays loaded to the end, so its memory is named in a leak
    // report (the sanitiser build only needs to be told the preload is intended).
    if (access(SoftwareGLDriver(), R_OK) == 0) {
      setenv("LD_PRELOAD", SoftwareGLDriver(), 1);
      setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    }
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    const int err = open(process.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(121);
  }
  // Set from both sides: the group stands before the test can signal it.
  if (process.pid > 0) setpgid(process.pid, process.pid);
  return process;
}

// The frames the program shows, counted through the X server's DAMAGE extension on the
// root window: every frame the program presents repaints its window, and each repaint
// after the last count is one notification. A busy machine draws fewer frames in a second,
// so the waits below that give the program "some frames" to take in an input, or watch
// something move, count frames rather than only the clock. (Frames that fall between two
// looks count once: a count is a lower bound, and a wait on it only grows longer.)
struct FrameCounter;
// The counter the waits below follow: the one that watches last (one program at a time).
inline FrameCounter*& WatchedFrames() {
  static FrameCounter* watched = nullptr;
  return watched;
}

struct FrameCounter {
  using QueryFn = int (*)(Display*, int*, int*);
  using CreateFn = unsigned long (*)(Display*, unsigned long, int);
  using SubtractFn = void (*)(Display*, unsigned long, unsigned long, unsigned long);
  static constexpr int kReportNonEmpty = 3;  // XDamageReportNonEmpty
  static constexpr int kNotify = 0;          // XDamageNotify, from the event base

  FrameCounter() = default;
  FrameCounter(const FrameCounter&) = delete;
  FrameCounter& operator=(const FrameCounter&) = delete;
  ~FrameCounter() { Stop(); }

  // Starts counting the repaints of the display that DISPLAY names (a connection of its
  // own, so that the test may close and open its own ones meanwhile), for the waits below
  // too; false (and every wait then on the clock alone) where the server or the library
  // lacks the extension.
  bool Watch() {
    Stop();
    if (library == nullptr) library = dlopen("libXdamage.so.1", RTLD_NOW);
    if (library == nullptr) return false;
    auto query = reinterpret_cast<QueryFn>(dlsym(library, "XDamageQueryExtension"));
    auto create = reinterpret_cast<CreateFn>(dlsym(library, "XDamageCreate"));
    subtract = reinterpret_cast<SubtractFn>(dlsym(library, "XDamageSubtract"));
    int errorBase = 0;
    if (query == nullptr || create == nullptr || subtract == nullptr) return false;
    display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    if (!query(display, &eventBase, &errorBase) ||
        (damage = create(display, DefaultRootWindow(display), kReportNonEmpty)) == 0) {
      Stop();
      return false;
    }
    XSync(display, False);
    WatchedFrames() = this;
    return true;
  }
  bool Watching() const { return damage != 0; }

  // The frames shown since Watch, as far as the notifications read so far tell.
  long Count() {
    if (!Watching()) return 0;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == eventBase + kNotify) {
        subtract(display, damage, 0, 0);  // the next repaint notifies afresh
        ++frames;
      }
    }
    return frames;
  }

  // Waits until `count` more frames have been shown, for up to the time; false when they
  // were not (or nothing is counted).
  bool WaitFrames(long count, int milliseconds) {
    if (!Watching()) return false;
    const long until = Count() + count;
    for (int waited = 0; waited < milliseconds; waited += 5) {
      if (Count() >= until) return true;
      usleep(5000);
    }
    return Count() >= until;
  }

  void Stop() {
    if (WatchedFrames() == this) WatchedFrames() = nullptr;
    if (display != nullptr) XCloseDisplay(display);  // the damage object goes with it
    damage = 0;
    display = nullptr;
  }

  void* library = nullptr;
  SubtractFn subtract = nullptr;
  Display* display = nullptr;
  unsigned long damage = 0;
  int eventBase = 0;
  long frames = 0;
};

// Set by a test that has seen its program stop drawing (hung, or gone): the waits below
// then stop waiting for frames that will not come and keep only their times.
inline std::atomic<bool>& FramesStopped() {
  static std::atomic<bool> stopped{false};
  return stopped;
}

// Gives the program time: at least the milliseconds (stretched under ThreadSanitizer) and,
// where its frames are counted, at least `frames` frames drawn since the call (frames
// drawn while it sleeps count as one), for up to half a minute more. "Some frames with the
// pointer over the target" stays some frames however slowly the machine draws.
inline void Settle(int milliseconds, long frames = 2) {
  FrameCounter* counter = WatchedFrames();
  const long from = counter != nullptr ? counter->Count() : 0;
  usleep(static_cast<useconds_t>(milliseconds) * 1000 * kProgramSlowdown);
  if (counter == nullptr || frames <= 0) return;
  for (int waited = 0; waited < 30000 * kProgramSlowdown && counter->Count() < from + frames && !FramesStopped();
       waited += 5)
    usleep(5000);
}

// How long the program may take from its start to its first picture: loading the sample
// and compiling its scripts on a machine that other work keeps busy, or under a sanitiser.
constexpr int kFirstPictureMs = 90000;

// The exit code, or -1 when the process has not ended within the time (it is then killed,
// with what it started). Either way it has been waited for: its Process no longer owns it.
inline int WaitFor(pid_t pid, int milliseconds) {
  milliseconds *= kProgramSlowdown;
  for (int waited = 0; waited <= milliseconds; waited += 20) {
    int status = 0;
    const pid_t got = WaitProgram(pid, &status, WNOHANG);  // with what it started and left behind
    if (got == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (got < 0) return -1;  // not a program of this test's (any more)
    usleep(20000);
  }
  EndProgram(pid);
  return -1;
}

inline std::string StorageFolder(const std::string& home) { return home + "/.local/share/Tarnwick Games/ScrivelII-CE/"; }

// Settings for a window of the design screen's size at the display's corner, so that
// design and display pixels are the same.
inline void WriteDesignScreenWindowSettings(const std::string& home) {
  WriteWholeFile(StorageFolder(home) + "GameSettings.ini",
                 "[Setup]\r\nFullscreen=0\r\nRenderingDriver=OPENGL\r\nResolution=1024X768\r\nWindowX=0\r\n"
                 "WindowY=0\r\n");
}

// The messages of the log, without their time of day.
inline std::vector<std::string> LogMessages(const std::string& home) {
  std::vector<std::string> messages;
  std::istringstream in(ReadWholeFile(StorageFolder(home) + "scrivel.log"));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string error = "** ERROR **:";
    std::string prefix;
    if (line.rfind(error, 0) == 0) prefix = error, line.erase(0, error.size());
    if (line.size() > 9 && line[2] == ':' && line[5] == ':' && line[8] == ':') line.erase(0, 9);
    messages.push_back(prefix + line);
  }
  return messages;
}

// The messages of the log that a clean run does not write: every error, and the warnings
// of content the sample names but does not have or has twice (an inventory item listed
// twice, a sound event it plays but does not define; a new player's name is said only when
// a sound event of that name exists, so it is no exception).
inline std::vector<std::string> LogFaults(const std::vector<std::string>& messages) {
  const std::string warningMark = "== WARNING ==:";
  const char* const lacking[] = {"Duplicate Inventory Item Name", "Event Not Found"};
  std::vector<std::string> faults;
  for (const std::string& message : messages) {
    if (message.rfind(warningMark, 0) == 0) {
      // The mark, then the time of day (hh:mm:ss:), then the warning.
      const std::string warning = message.substr(std::min(message.size(), warningMark.size() + 9));
      for (const char* kind : lacking)
        if (warning.rfind(kind, 0) == 0) faults.push_back(message);
      continue;
    }
    // The one error of every start: SDL builds no colour cursor, so the game draws its own.
    if (message.rfind("** ERROR **:Error loading cursor:", 0) == 0) continue;
    // The animation bank traces its own disposal at error level by design; those lines say
    // nothing failed.
    if (message.rfind("** ERROR **:Animation Tank Dispose", 0) == 0) continue;
    if (message.rfind("** ERROR **", 0) == 0) faults.push_back(message);
  }
  return faults;
}

inline bool WaitForLog(const std::string& home, const std::string& prefix, int milliseconds) {
  milliseconds *= kProgramSlowdown;
  for (int waited = 0; waited <= milliseconds; waited += 50) {
    for (const std::string& message : LogMessages(home))
      if (message.rfind(prefix, 0) == 0) return true;
    usleep(50000);
  }
  return false;
}

// The colour of one pixel of the display's root window.
struct Rgb {
  int r = 0, g = 0, b = 0;
};
inline Rgb RootPixel(Display* display, int x, int y) {
  Rgb rgb;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return rgb;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  rgb.r = static_cast<int>((pixel >> 16) & 255);
  rgb.g = static_cast<int>((pixel >> 8) & 255);
  rgb.b = static_cast<int>(pixel & 255);
  XDestroyImage(image);
  return rgb;
}

inline bool Near(const Rgb& c, int r, int g, int b, int tolerance) {
  return std::abs(c.r - r) < tolerance && std::abs(c.g - g) < tolerance && std::abs(c.b - b) < tolerance;
}

// The pointer of the display the program shows on, moved and clicked through XTEST.
struct FakePointer {
  using MotionFn = int (*)(Display*, int, int, int, unsigned long);
  using ButtonFn = int (*)(Display*, unsigned int, int, unsigned long);
  void* library = dlopen("libXtst.so.6", RTLD_NOW);
  MotionFn motion = library != nullptr ? reinterpret_cast<MotionFn>(dlsym(library, "XTestFakeMotionEvent")) : nullptr;
  ButtonFn button = library != nullptr ? reinterpret_cast<ButtonFn>(dlsym(library, "XTestFakeButtonEvent")) : nullptr;
  ~FakePointer() {
    if (library != nullptr) dlclose(library);
  }
  bool Ready() const { return motion != nullptr && button != nullptr; }
  void MoveTo(Display* display, int x, int y) {
    motion(display, -1, x, y, 0);
    XSync(display, False);
  }
  void Click(Display* display, int x, int y) {
    MoveTo(display, x, y);
    Settle(150, 3);  // some frames with the pointer over the target
    button(display, 1, True, 0);
    XSync(display, False);
    Settle(150, 3);
    button(display, 1, False, 0);
    XSync(display, False);
  }
  // Presses at the first point, moves through the others a few frames apart and lets go
  // at the last one.
  void Drag(Display* display, const std::vector<std::pair<int, int>>& points) {
    if (points.empty()) return;
    MoveTo(display, points.front().first, points.front().second);
    Settle(150, 3);
    button(display, 1, True, 0);
    XSync(display, False);
    for (const auto& [x, y] : points) {
      Settle(50, 2);
      MoveTo(display, x, y);
    }
    Settle(200, 3);
    button(display, 1, False, 0);
    XSync(display, False);
  }
};

// Gives the program the frames to take in the pointer's last move: at least `frames` frames
// drawn since the call and at least `minMs` milliseconds (the pace of a quick hand on a
// machine of its own), however long the program takes to draw them (up to a minute and a
// half without them); where frames are not counted, the clock (Settle) stands in.
inline void FollowFrames(long frames, int minMs) {
  FrameCounter* counter = WatchedFrames();
  if (counter == nullptr) {
    Settle(minMs, frames);
    return;
  }
  const long until = counter->Count() + frames;
  for (int waited = 0; waited < 90000; waited += 5) {
    if (waited >= minMs && (counter->Count() >= until || FramesStopped())) return;
    usleep(5000);
  }
}

// Presses at the first point, moves through the others and lets go at the last one, each
// step taken in by a frame of its own (FollowFrames): a slow program makes a stroke slower,
// never sparser, since every step is one of the program's mouse samples.
inline void DragThrough(FakePointer& pointer, Display* display, const std::vector<std::pair<int, int>>& points) {
  if (points.empty()) return;
  pointer.MoveTo(display, points.front().first, points.front().second);
  FollowFrames(3, 150);  // the pointer seen over the target before the press
  pointer.button(display, 1, True, 0);
  XSync(display, False);
  for (size_t i = 1; i < points.size(); ++i) {
    FollowFrames(2, 50);  // the press, then each step
    pointer.MoveTo(display, points[i].first, points[i].second);
  }
  FollowFrames(3, 200);
  pointer.button(display, 1, False, 0);
  XSync(display, False);
  FollowFrames(3, 150);  // the release taken in
}

// Waits until the condition holds, polling every 40 ms; its last answer. The time given
// is what the program needs on a machine of its own (stretched under ThreadSanitizer);
// where the program's frames are counted, the wait also lasts until it has drawn a frame
// for every 50 ms of that time (20 frames a second), for up to ten times as long (half a
// minute longer at most), so that
// a machine that draws slowly gives the program the frames, not only the seconds.
template <class Condition>
bool WaitUntilTrue(int milliseconds, Condition condition) {
  milliseconds *= kProgramSlowdown;
  FrameCounter* counter = WatchedFrames();
  const long framesUntil = counter != nullptr ? counter->Count() + milliseconds / 50 : 0;
  for (int waited = 0;; waited += 40) {
    if (condition()) return true;
    if (waited >= milliseconds && (counter == nullptr || counter->Count() >= framesUntil || FramesStopped() ||
                                   waited >= std::min(10 * milliseconds, milliseconds + 30000)))
      break;
    usleep(40000);
  }
  return condition();
}

// The program launched on the sample (without its splash pictures: QuickSample) straight into
// a screen set (LAUNCH_LEVEL <name>) on
// an X server of the test's own, in a window of the design screen's size at the corner,
// with a pointer that clicks it and a connection that reads its picture back. In the test:
//   LaunchedProgram program;
//   ASSERT_NO_FATAL_FAILURE(program.Launch("STUDY"));
//   if (!program.pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
// The program is stopped (killed when it does not end) when the object goes.
struct LaunchedProgram {
  PrivateXServer server;
  FakePointer pointer;
  TempDir home;
  Display* display = nullptr;
  FrameCounter frames;  // the waits of the test follow the program's frames
  Process process;

  // Starts nothing without the XTEST library (the caller skips).
  void Launch(const std::string& screenSet) {
    ASSERT_FALSE(server.display.empty()) << "Xvfb started";
    if (!pointer.Ready()) return;
    WriteDesignScreenWindowSettings(home.path());
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    frames.Watch();
    process = Start(QuickSample(), home.path(), {"LAUNCH_LEVEL", screenSet});
  }
  // Asks the program to end and answers its exit code (-1: it did not end in time).
  int Stop(int milliseconds = 30000) {
    if (process.pid <= 0) return -1;
    kill(process.pid, SIGTERM);
    const int code = WaitFor(process.pid, milliseconds);
    process.pid = -1;
    return code;
  }
  ~LaunchedProgram() {
    if (display != nullptr) XCloseDisplay(display);
    if (process.pid > 0) WaitFor(process.pid, 0);  // killed unless it has ended
  }
};
