// The program itself, started on the sample data under the virtual display: start-up,
// frames, the single-instance lock, a window-close event and shut-down.
//
// The window-close event is sent as SIGTERM: SDL turns SIGTERM into its quit event in the
// event queue (the same SDL_QUIT a click on the window's close box gives), which the main
// loop polls like any other window event. Nothing in the program knows about the test.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "core/level_file.h"
#include "core/screen_set.h"
#include "platform/os/content_path.h"
#include "screen_set_samples.h"
#include "startup_display.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::string ProgramPath() {
  std::error_code ec;
  return (fs::read_symlink("/proc/self/exe", ec).parent_path() / "scrivel").string();
}

const std::string kSample = std::string(ENGINE_SOURCE_DIR) + "/sample";

struct Process {
  pid_t pid = -1;
  std::string stderrPath;
};

// Starts the program in the folder with a home and runtime folder of its own.
Process Start(const std::string& folder, const std::string& home, const std::vector<std::string>& words = {}) {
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
  process.pid = fork();
  if (process.pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(120);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LSAN_OPTIONS", lsanOptions.c_str(), 1);
    // The driver preloaded stays loaded to the end, so its memory is named in a leak
    // report (the sanitiser build only needs to be told the preload is intended).
    if (access(SoftwareGLDriver(), R_OK) == 0) {
      setenv("LD_PRELOAD", SoftwareGLDriver(), 1);
      setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    }
    const int err = open(process.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(121);
  }
  return process;
}

// The exit code, or -1 when the process has not ended within the time.
int WaitFor(pid_t pid, int milliseconds) {
  for (int waited = 0; waited <= milliseconds; waited += 20) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    usleep(20000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

std::string StorageFolder(const std::string& home) { return home + "/.local/share/Tarnwick Games/ScrivelII-CE/"; }

// The messages of the log, without their time of day.
std::vector<std::string> LogMessages(const std::string& home) {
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

bool WaitForLog(const std::string& home, const std::string& prefix, int milliseconds) {
  for (int waited = 0; waited <= milliseconds; waited += 50) {
    for (const std::string& message : LogMessages(home))
      if (message.rfind(prefix, 0) == 0) return true;
    usleep(50000);
  }
  return false;
}

// Each expected message (a prefix) appears in the log after the one before it.
void ExpectInOrder(const std::vector<std::string>& messages, const std::vector<std::string>& expected) {
  size_t at = 0;
  for (const std::string& want : expected) {
    bool found = false;
    for (; at < messages.size() && !found; ++at) found = messages[at].rfind(want, 0) == 0;
    EXPECT_TRUE(found) << "missing or out of order: \"" << want << "\"";
    if (!found) return;
  }
}

const std::vector<std::string> kStartUpLines = {
    "Starting ScrivelII-CE build 20090720",
    "Booting up from folder:",
    "Date:",
    "Windows Revision:",
    "Using storage folder:",
    "Initailizing Languages",
    "Initializing sound engine, engine=",
    "Loading Game Options",
    "Loading Pak File",
    "initialize localization engine",
    "Initialize renderer",
    "Initializing graphics engine, D3D9 Renderer, Fullscreen = TRUE",
    "AV register",
    "Initilize font",
    "Loading fonts",
    "fonts loaded",
    "Initialize cutscene",
    "Third Party Value :0",
};

const std::vector<std::string> kShutDownLines = {
    "Saving game options",
    "Restoring Screen Saver",
    "Kill Game Data",
    "End Cutscene engine",
    "Free Level Dynamic Data",
    "SoundEngine: MaxChannels:",
    "Stopping sound engine",
    "Clear Level Cache",
    "Releasing display renderer",
    "Dispose Game Engine",
    "Dispose Compiler Engine",
    "Dispose Localization Engine",
    "Disposing Languages",
    "Disposing Font Bank",
    "Ending TTF Engine",
    "Ending Pack File",
    "Uninitialize XML",
    "Clear X87 Exceptions",
    "Scrivel Sample Ended.",
};

bool WindowShown(const std::string& title) {
  // The display's window list names the program's window once it is mapped.
  if (std::system("command -v xwininfo >/dev/null 2>&1") != 0) return true;  // no lister on this machine
  const std::string command = "xwininfo -root -tree 2>/dev/null | grep -q '\"" + title + "\"'";
  for (int tries = 0; tries < 50; ++tries) {
    if (std::system(command.c_str()) == 0) return true;
    usleep(100000);
  }
  return false;
}

TEST(StartupProcess, StartsRunsAndShutsDownOnWindowClose) {
  TempDir home;
  const Process first = Start(kSample, home.path());
  ASSERT_TRUE(WaitForLog(home.path(), "Third Party Value :", 30000)) << ReadWholeFile(first.stderrPath);
  EXPECT_TRUE(WindowShown("Scrivel Sample"));

  // A second copy meanwhile ends at once with the error, leaving the first one's log alone.
  const Process second = Start(kSample, home.path());
  EXPECT_EQ(WaitFor(second.pid, 10000), 0);
  EXPECT_NE(ReadWholeFile(second.stderrPath).find("Application already running, exiting ..."), std::string::npos);

  usleep(500000);  // some frames
  ASSERT_EQ(kill(first.pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(first.pid, 30000), 0);

  const std::vector<std::string> messages = LogMessages(home.path());
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "Starting Application");
  ExpectInOrder(messages, kStartUpLines);
  ExpectInOrder(messages, kShutDownLines);
  for (const std::string& message : messages) {
    // The title music's two layers played at once, each on a channel of its own.
    if (message.rfind("SoundEngine: MaxChannels:", 0) == 0) {
      EXPECT_GE(std::stoi(message.substr(25)), 2) << message;
    }
    EXPECT_EQ(message.find("QuillAndInk"), std::string::npos) << "the archive key is never logged";
    // The one error: SDL builds no colour cursor, so the game draws its own.
    if (message.rfind("** ERROR **:Error loading cursor:", 0) == 0) continue;
    EXPECT_EQ(message.rfind("** ERROR **", 0), std::string::npos) << message;
  }

  // The options are written anew with the keys in their order; the window position is
  // the centre of whatever desktop the display has.
  std::istringstream settings(ReadWholeFile(StorageFolder(home.path()) + "GameSettings.ini"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(settings, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("WindowX=", 0) == 0 || line.rfind("WindowY=", 0) == 0) {
      EXPECT_GT(line.size(), 8u);
      EXPECT_EQ(line.find_first_not_of("-0123456789", 8), std::string::npos) << line;
      line.resize(8);
    }
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"[Setup]", "Fullscreen=1", "RenderingDriver=DIRECT3D",
                                             "SoundDriver=autodetect", "StartProfile=", "Resolution=1024X768",
                                             "WindowX=", "WindowY=", "Gamma=1", "MusicVolume=50", "SampleVolume=70",
                                             "StreamVolume=70", "AspectRatio=1", "HardwareCursor=0", "Language=EN"}));
}

TEST(StartupProcess, RunsFromItsArchiveAlone) {
  // Only what lies beside the program outside the data folders: the archive holds the rest.
  ASSERT_TRUE(fs::exists(kSample + "/data.pak")) << "scripts/prepare-sample.sh packs the sample's archive";
  TempDir home;
  const std::string folder = home / "game";
  fs::create_directories(folder);
  for (const char* name : {"properties.ini", "data.pak", "Splash0.jpg", "Splash1.jpg"})
    fs::copy_file(kSample + "/" + name, folder + "/" + name);
  const Process process = Start(folder, home.path(), {"WINDOW", "OPENGL", "800X600"});
  ASSERT_TRUE(WaitForLog(home.path(), "Third Party Value :", 30000)) << ReadWholeFile(process.stderrPath);
  EXPECT_TRUE(WindowShown("Scrivel Sample"));  // the title is a label read from the archive
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(process.pid, 30000), 0);
  const std::vector<std::string> messages = LogMessages(home.path());
  ExpectInOrder(messages, {"adding language EN", "Initializing graphics engine, OpenGL Renderer, Fullscreen = FALSE",
                           "Scrivel Sample Ended."});
  const std::string settings = ReadWholeFile(StorageFolder(home.path()) + "GameSettings.ini");
  EXPECT_NE(settings.find("Fullscreen=0\r\nRenderingDriver=OPENGL\r\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("Resolution=800X600\r\n"), std::string::npos) << settings;
}

TEST(StartupProcess, RendererThatCannotStartShutsDownWithoutAWindow) {
  TempDir home;
  // No Direct3D 7 back end exists.
  WriteWholeFile(StorageFolder(home.path()) + "GameSettings.ini", "[Setup]\r\nRenderingDriver=DIRECT3D7\r\n");
  const Process process = Start(kSample, home.path());
  EXPECT_EQ(WaitFor(process.pid, 30000), 0);
  const std::vector<std::string> messages = LogMessages(home.path());
  ExpectInOrder(messages, {"Initialize renderer", "** ERROR **:Impossible to initialize video mode,error code:",
                           "Saving game options", "Releasing display renderer", "Clear X87 Exceptions"});
}

// The colour of one pixel of the display's root window.
struct Rgb {
  int r = 0, g = 0, b = 0;
};
Rgb RootPixel(Display* display, int x, int y) {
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
      pid = fork();
      if (pid == 0) {
        // Without -noreset the server resets when the probe below disconnects, and the
        // test's own connection can fall into that reset on a busy machine.
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
      }
      for (int waited = 0; waited < 10000; waited += 50) {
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

TEST(StartupProcess, ShowsTheSplashThenTheLaunchedScreenSet) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  TempDir home;
  WriteWholeFile(StorageFolder(home.path()) + "GameSettings.ini",
                 "[Setup]\r\nFullscreen=0\r\nRenderingDriver=OPENGL\r\nResolution=1024X768\r\nWindowX=0\r\n"
                 "WindowY=0\r\n");
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Process process = Start(kSample, home.path(), {"LAUNCH_LEVEL", "STUDY"});
  // The first splash picture's moon, then the study's plain teal corner.
  bool splash = false, scene = false;
  for (int waited = 0; waited < 30000 && !scene; waited += 40) {
    const Rgb moon = RootPixel(display, 760, 170);
    if (moon.r > 150 && moon.g > 150 && moon.b > 120) splash = true;
    const Rgb corner = RootPixel(display, 100, 75);
    scene = splash && std::abs(corner.r - 20) < 16 && std::abs(corner.g - 90) < 16 && std::abs(corner.b - 110) < 16;
    usleep(40000);
  }
  EXPECT_TRUE(splash) << "a splash picture was shown";
  EXPECT_TRUE(scene) << "the study was shown after it";
  XCloseDisplay(display);
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(process.pid, 30000), 0);
  const std::vector<std::string> messages = LogMessages(home.path());
  ExpectInOrder(messages, {"Launch screen 99", "**** Loading Threaded Launched 100", "Launch screen 100",
                           "Launch screen 2", "Screen launched", "Disposing Clean Up Manager"});
  // The new profile holds its copies of the screen sets.
  EXPECT_TRUE(fs::exists(StorageFolder(home.path()) + "profile/Player/Study.level"));
}

TEST(StartupProcess, LevelToolsRunOnTheDataFolderAndEnd) {
  TempDir home;
  const std::string folder = home / "game";
  fs::copy(kSample, folder, fs::copy_options::recursive);
  const std::string data = folder + "/data";
  // Two screen sets of the previous format and a file that no reader takes.
  fs::remove(data + "/Attic.level");
  for (const char* name : {"/Study.level", "/Garden.level"}) WriteWholeFile(data + name, SampleLevelBytes(true).bytes);
  WriteWholeFile(data + "/Broken.level", "broken");

  const Process migrate = Start(folder, home.path(), {"MIGRATE_LEVELS"});
  EXPECT_EQ(WaitFor(migrate.pid, 60000), 0) << ReadWholeFile(migrate.stderrPath);
  std::vector<std::string> messages = LogMessages(home.path());
  ExpectInOrder(messages, {"Starting level migration for folder:" + data, "Processing:", "Processing:",
                           "Processing:", "Scrivel Sample Ended."});
  EXPECT_EQ(ReadWholeFile(data + "/Broken.level"), "broken");
  SetContentRoot(folder);
  for (const char* name : {"/Study.level", "/Garden.level"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadWholeFile(data + name);
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[4]) | (static_cast<uint8_t>(bytes[5]) << 8), 40);
    ASSERT_TRUE(ReadScreenSetAfresh(data + name));
    ASSERT_EQ(CurrentScreenSet.nbItems, 1);
    for (const TMoveStep& step : CurrentScreenSet.item[0].move[0].step) {
      EXPECT_EQ(step.red, 255);
      EXPECT_EQ(step.green, 255);
      EXPECT_EQ(step.blue, 255);
    }
  }
  ResetScreenSetReader();
  SetContentRoot("");

  // Validating the migrated files finds nothing; only the unreadable file is reported.
  const Process validate = Start(folder, home.path(), {"validate_levels"});
  EXPECT_EQ(WaitFor(validate.pid, 60000), 0) << ReadWholeFile(validate.stderrPath);
  messages = LogMessages(home.path());
  ExpectInOrder(messages, {"Validating levels  for folder: " + data, "Scrivel Sample Ended."});
  int unreadable = 0;
  for (const std::string& message : messages) {
    if (message.rfind("** ERROR **:Level file not processed: " + data + "/Broken.level", 0) == 0) ++unreadable;
    for (const char* fault : {"no visual defined", "no paths", "path with no nodes", "Missing visual"})
      EXPECT_EQ(message.find(fault), std::string::npos) << message;
  }
  EXPECT_EQ(unreadable, 1);
}

}  // namespace
