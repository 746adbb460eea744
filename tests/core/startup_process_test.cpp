// The program itself, started on the sample data under the virtual display: start-up,
// frames, the single-instance lock, a window-close event and shut-down.
//
// The window-close event is sent as SIGTERM: SDL turns SIGTERM into its quit event in the
// event queue (the same SDL_QUIT a click on the window's close box gives), which the main
// loop polls like any other window event. Nothing in the program knows about the test.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "core/level_file.h"
#include "core/screen_set.h"
#include "platform/os/content_path.h"
#include "screen_set_samples.h"
#include "startup_display.h"
#include "test_support.h"
#include "program_process.h"

namespace {

namespace fs = std::filesystem;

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
  return WaitUntilTrue(30000, [&] { return std::system(command.c_str()) == 0; });
}

TEST(StartupProcess, StartsRunsAndShutsDownOnWindowClose) {
  TempDir home;
  const Process first = Start(kSample, home.path());
  ASSERT_TRUE(WaitForLog(home.path(), "Third Party Value :", 30000)) << ReadWholeFile(first.stderrPath);
  EXPECT_TRUE(WindowShown("Scrivel Sample"));

  // A second copy meanwhile ends at once with the error, leaving the first one's log alone.
  const Process second = Start(kSample, home.path());
  EXPECT_EQ(WaitFor(second.pid, 10000), 1);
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
  // A start that ends on an error is the program's failure, in its exit status and on
  // standard error, not a clean end.
  EXPECT_EQ(WaitFor(process.pid, 30000), 1);
  const std::string errors = ReadWholeFile(process.stderrPath);
  EXPECT_NE(errors.find("** ERROR **:The game could not start: Impossible to initialize video mode"), std::string::npos)
      << errors;
  const std::vector<std::string> messages = LogMessages(home.path());
  ExpectInOrder(messages, {"Initialize renderer", "** ERROR **:Impossible to initialize video mode,error code:",
                           "Saving game options", "Releasing display renderer", "Clear X87 Exceptions"});
}

// A main loop that gives up after the third renderer restore ends the program as a failure:
// status 1, and the reason on standard error as well as in the log. The study's screen set,
// cut in half in a copy of the sample, raises in every frame that tries to show it.
TEST(StartupProcess, AMainLoopThatGivesUpFailsWithItsReason) {
  TempDir game, home;
  fs::copy(kSample, game.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  std::vector<fs::path> splashes;  // no slide show to wait for
  for (const auto& entry : fs::directory_iterator(game.path()))
    if (entry.path().filename().string().rfind("Splash", 0) == 0) splashes.push_back(entry.path());
  for (const fs::path& splash : splashes) fs::remove(splash);
  const std::string study = game / "data/Study.level";
  const std::string whole = ReadWholeFile(study);
  ASSERT_GT(whole.size(), 1000u);
  WriteWholeFile(study, whole.substr(0, whole.size() / 2));
  const Process process = Start(game.path(), home.path(), {"LAUNCH_LEVEL", "STUDY"});
  EXPECT_EQ(WaitFor(process.pid, kFirstPictureMs), 1);
  const std::string errors = ReadWholeFile(process.stderrPath);
  EXPECT_NE(errors.find("** ERROR **:Too many restores, exiting Game; the last error: Error reading out of EOF"),
            std::string::npos)
      << errors;
  const std::vector<std::string> messages = LogMessages(home.path());
  ExpectInOrder(messages, {"** ERROR **:Restore Count :1", "** ERROR **:Restore Count :2",
                           "** ERROR **:Restore Count :3", "Too many restores, exiting Game", "Clear X87 Exceptions"});
}

// Until the first splash picture fades in, the window is black: the frame that readies the
// percentage's glyphs before the splash pictures load shows no row of digits in its corner.
// Every picture is read as fast as the display gives it, so a frame shown for a moment is
// seen too; the wait ends at the program's own sign, the splash's moon.
TEST(StartupProcess, ShowsOnlyBlackBeforeTheFirstSplash) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  TempDir home;
  WriteDesignScreenWindowSettings(home.path());
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Process process = Start(kSample, home.path());
  bool splash = false;
  int litBeforeSplash = 0, lowestLitRow = -1, rightmostLitColumn = -1;
  const auto start = std::chrono::steady_clock::now();
  while (!splash && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(30000 * kProgramSlowdown)) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, 1024, 768, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    const auto channel = [](unsigned long pixel) {
      return static_cast<int>(std::max({(pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255}));
    };
    // The moon is the splash's brightest part: any other pixel of the fading splash is lit
    // only once the moon is.
    const int moon = channel(XGetPixel(image, 760, 170));
    splash = moon > 150;
    if (moon < 30) {
      bool lit = false;
      for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
          if (channel(XGetPixel(image, x, y)) > 60) {
            lit = true;
            lowestLitRow = std::max(lowestLitRow, y);
            rightmostLitColumn = std::max(rightmostLitColumn, x);
          }
      if (lit) ++litBeforeSplash;
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  EXPECT_TRUE(splash) << "the first splash picture was shown";
  EXPECT_EQ(litBeforeSplash, 0) << "pictures with something lit before the splash, down to row " << lowestLitRow
                                << " and across to column " << rightmostLitColumn;
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(process.pid, 30000), 0);
}

TEST(StartupProcess, ShowsTheSplashThenTheLaunchedScreenSet) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  TempDir home;
  WriteDesignScreenWindowSettings(home.path());
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Process process = Start(kSample, home.path(), {"LAUNCH_LEVEL", "STUDY"});
  // The first splash picture's moon, then the study's plain teal corner.
  bool splash = false, scene = false;
  for (int waited = 0; waited < 30000 * kProgramSlowdown && !scene; waited += 40) {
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
