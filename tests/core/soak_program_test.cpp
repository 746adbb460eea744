// A soak of the real program on random routes: the program is started on a fresh home, and
// for a set time of play it takes random clicks, drags, key presses and typed text, across
// the title, the menu and extras pages, the profile screens, the scenes and their
// close-ups. So that it does not sit on one screen, a move goes to one of the places the
// current screen shows a control at as often as to a random place: the screen is known by
// a pixel of its page (the sample's placeholder pictures have colours of their own), and a
// scene by the screen set the log names; a scene's controls are the sample's items where
// its level file places them, and its toolbar.
//
// The run fails on a crash, a sanitizer report, a hang (no frame drawn for 10 s; the
// program draws every pass of its loop, even on a still screen, so its repaints are its
// sign of life) or an error line in the log. A program that ends by its own Quit is
// started again on the same home; every few minutes of play the program is asked to end
// and started again, either on its title or launched into a random screen set of the
// sample (LAUNCH_LEVEL), so that every scene and close-up can be reached.
//
// The moves come from a seed that the test prints, and every fault names it and the move
// it followed: SOAK_SEED=<seed> replays the same moves (the program's own timing may still
// differ). SOAK_SECONDS sets the time of play (60 in the suite; scripts/soak.sh runs a
// long one). The figures (seed, time, moves, starts, screens reached, faults) are printed
// at the end, and written to SOAK_REPORT when it names a file.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../tools/placeholder_art.h"
#include "core/level_file.h"
#include "core/loaded_screen_set.h"
#include "core/screen_set.h"
#include "platform/os/content_path.h"

// Last: the X11 headers define macros that clash with the engine's names.
#include "core/program_process.h"
#include "frontend/fake_keyboard.h"  // after it: it uses Xlib and the slowdown
#include "frontend/screen_sign.h"

namespace soak_test {
namespace {

using Clock = std::chrono::steady_clock;

// A program that draws no frame for this long is hung.
constexpr int64_t kStillMs = 10000LL * kProgramSlowdown;

// The repaints of the display counted on a thread of their own, so that a program that
// stops drawing is seen while the test waits for it in a move.
class FrameWatchdog {
 public:
  FrameWatchdog() {
    // Watching makes a counter the one the waits follow: the test's own counter watches
    // after this one and takes that role back.
    FrameCounter* waits = WatchedFrames();
    watching_ = counter_.Watch();
    WatchedFrames() = waits;
    last_ = Now();
    if (watching_) thread_ = std::thread([this] { Run(); });
  }
  FrameWatchdog(const FrameWatchdog&) = delete;
  FrameWatchdog& operator=(const FrameWatchdog&) = delete;
  ~FrameWatchdog() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool Watching() const { return watching_; }
  // Milliseconds since the last frame, or since Arm.
  int64_t Still() const { return Now() - last_; }
  // From now on a program that draws nothing for the time is taken as stopped, and the
  // moves' waits stop waiting for its frames (FramesStopped), so that the test sees it
  // within a move instead of after every wait of the move has run out.
  void Arm(int64_t stillMs) {
    last_ = Now();
    FramesStopped() = false;
    limit_ = stillMs;
  }
  void Disarm() {
    limit_ = 0;
    FramesStopped() = false;
  }

 private:
  static int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
  }
  void Run() {
    long seen = counter_.Count();
    while (!stop_) {
      const long now = counter_.Count();
      if (now != seen) seen = now, last_ = Now();
      if (limit_ > 0 && Still() > limit_) FramesStopped() = true;
      usleep(20000);
    }
  }
  FrameCounter counter_;
  bool watching_ = false;
  std::atomic<int64_t> last_{0};
  std::atomic<int64_t> limit_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Where the design screen (1024 x 768) lies on the display: in a window of its size at the
// corner, or full screen, scaled with bars (a full screen stretched without bars is read as
// if it had them: close enough to steer by).
struct View {
  double left = 0, top = 0, scale = 1;
  int X(double x) const { return static_cast<int>(left + x * scale); }
  int Y(double y) const { return static_cast<int>(top + y * scale); }
};

int IgnoreXError(Display*, XErrorEvent*) { return 0; }  // a window gone while it was looked at

View ProgramView(Display* display) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  View view;
  if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return view;
  int bestX = 0, bestY = 0, bestW = 0, bestH = 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display, children[i], &a) == 0 || a.map_state != IsViewable) continue;
    if (a.width * a.height > bestW * bestH) bestX = a.x, bestY = a.y, bestW = a.width, bestH = a.height;
  }
  if (children != nullptr) XFree(children);
  if (bestW < 64 || bestH < 48) return view;
  view.scale = std::min(bestW / 1024.0, bestH / 768.0);
  view.left = bestX + (bestW - 1024 * view.scale) / 2;
  view.top = bestY + (bestH - 768 * view.scale) / 2;
  return view;
}

struct Place {
  int x, y;
};

// A screen told by one pixel of its picture, and the places of its controls.
struct Screen {
  std::string name;
  int x, y;
  Rgb colour;
  int tolerance;
  std::vector<Place> controls;
};

// The languages of the sample (their folders under data_i18n): a localised page has the
// colour of its language's copy.
std::vector<std::string> Languages() {
  std::vector<std::string> codes;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(kSample + "/data_i18n", ec))
    if (entry.is_directory()) codes.push_back(entry.path().filename().string());
  std::sort(codes.begin(), codes.end());
  return codes;
}

// The controls of the boards (a board at (329, 158), its page at (409, 185)): Back (Cancel
// on the quit question) on its label, and a few points over the page for its own controls.
constexpr Place kBoardBack{556, 588};
const std::vector<Place> kPagePoints{{470, 260}, {520, 330}, {600, 400}, {480, 450}, {640, 300}, {560, 520}};

std::vector<Place> With(std::vector<Place> a, const std::vector<Place>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The screens a pixel tells, the ones drawn over others first.
std::vector<Screen> MenuScreens() {
  std::vector<Screen> screens;
  const Place exit{974, 741};
  const std::vector<Place> gallery{{250, 114}, {500, 200}, {750, 300}, {300, 450}, {600, 600}, {900, 400}};
  for (const std::string& code : Languages()) {
    const std::string local = "data_i18n/" + code + "/Art/UI/";
    screens.push_back({"help page", 100, 400, PictureColour(local + "help/help_BG.jpg"), 20, {{886, 711}, {500, 400}}});
  }
  screens.push_back(
      {"achievements", 990, 400, PictureColour("data/Art/UI/Achievements/BKG.jpg"), 20, With({exit}, gallery)});
  screens.push_back(
      {"concept art", 990, 400, PictureColour("data/Art/UI/ConceptArt/bkg.png"), 20, With({{490, 736}}, gallery)});
  // The image viewer's sizes lie under its picture.
  screens.push_back({"wallpapers", 990, 400, PictureColour("data/Art/UI/Wallpaper/BKG.jpg"), 20,
                     With({exit, {612, 704}, {412, 704}}, gallery)});
  screens.push_back({"sound track", 990, 400, PictureColour("data/Art/UI/Sound/BKG.jpg"), 20,
                     With({exit, {128, 479}, {128, 512}}, gallery)});
  screens.push_back({"other games", 990, 400, PictureColour("data/Art/UI/Upsell/BKG.jpg"), 20, With({exit}, gallery)});
  for (const std::string& code : Languages()) {
    const std::string local = "data_i18n/" + code + "/Art/UI/";
    auto page = [&](const char* name, const std::string& file, std::vector<Place> controls) {
      screens.push_back({name, 411, 300, PictureColour(local + file), 12, With(With({kBoardBack}, controls), kPagePoints)});
    };
    page("quit question", "quit/Quit_BG.png", {{645, 418}});  // OK hangs from the top
    page("options", "options/Options_BG.png", {});
    // The name panel: the difficulties, OK on the page; its typing is the keyboard's.
    page("new player panel", "name/Name_BG.png", {{514, 424}, {514, 475}, {649, 395}});
    page("delete question", "delete/Delete_BG.png", {{647, 391}});
    page("name taken notice", "error/Error_BG.png", {{647, 391}});
    // Up to six names down the page, New, Delete and OK.
    page("profile screen", "profile/Profile_BG.png",
         {{466, 521}, {559, 521}, {647, 391}, {512, 250}, {512, 290}, {512, 330}, {512, 370}, {512, 410}});
    // Resume, Options, Credits, Achievements, Concept art, Wallpapers, Sound track rows.
    page("extras board", "extras/Extra_BG.png",
         {{494, 261}, {494, 300}, {494, 339}, {494, 378}, {494, 417}, {494, 458}, {494, 220}});
    // Resume game, Options, Help, Main menu, Quit game.
    page("pause board", "main/Main_BG.png", {{494, 308}, {494, 349}, {494, 388}, {494, 428}, {494, 469}});
  }
  // The language screen: the board alone, a flag a row from (512, 268).
  screens.push_back({"language screen", 377, 400, PictureColour("data/Art/UI/Board.png"), 12,
                     {kBoardBack, {512, 268}, {512, 296}, {512, 324}}});
  // Play, Options, Extras, Quit, Change player, the language flag.
  screens.push_back({"title", 800, 450, PictureColour("data/Art/UI/title/Background.png"), 12,
                     {{512, 629}, {70, 36}, {70, 66}, {60, 96}, {512, 726}, {100, 721}}});
  // The intro clip, a dark violet: a click or a key skips it.
  screens.push_back({"intro", 100, 300, {58, 42, 96}, 24, {{512, 384}}});
  return screens;
}

struct ScreenSetInfo {
  std::string name, file;
  std::vector<Place> items;  // where its visible items stand at the start
};

// The sample's screen sets and their items' places (the sample places an item by its
// centre, in fractions of the design screen).
std::vector<ScreenSetInfo> SampleScreenSets() {
  std::vector<ScreenSetInfo> sets;
  std::istringstream in(ReadWholeFile(kSample + "/data/WorldDefinition.ini"));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("name=", 0) == 0) sets.push_back({line.substr(5), "", {}});
    if (line.rfind("file=", 0) == 0 && !sets.empty()) sets.back().file = line.substr(5);
  }
  SetContentRoot(kSample);
  for (ScreenSetInfo& set : sets) {
    if (set.file.empty() || !LoadScreenSetFromFile(set.file)) continue;
    for (const TItemCoreStuff& item : CurrentScreenSet.item)
      if (item.visible && item.XStart >= 0 && item.XStart <= 1 && item.YStart >= 0 && item.YStart <= 1)
        set.items.push_back({static_cast<int>(item.XStart * 1024), static_cast<int>(item.YStart * 768)});
  }
  SetContentRoot("");
  return sets;
}

// The file part of a content name, in upper case ("data\Study.level" -> "STUDY.LEVEL").
std::string FilePartUpper(const std::string& name) {
  std::string part = name.substr(name.find_last_of("\\/") + 1);
  for (char& c : part) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return part;
}

// The log and the standard error of the running program, read as they grow.
class GrowingFile {
 public:
  explicit GrowingFile(std::string path) : path_(std::move(path)) {}
  // The whole lines added since the last call.
  std::vector<std::string> NewLines() {
    std::vector<std::string> lines;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return lines;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < offset_) offset_ = 0, partial_.clear();  // written anew
    in.seekg(offset_);
    std::string chunk(static_cast<size_t>(size - offset_), '\0');
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    offset_ = size;
    partial_ += chunk;
    size_t from = 0;
    for (size_t at; (at = partial_.find('\n', from)) != std::string::npos; from = at + 1) {
      std::string line = partial_.substr(from, at - from);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
    }
    partial_.erase(0, from);
    return lines;
  }

 private:
  std::string path_;
  std::streamoff offset_ = 0;
  std::string partial_;
};

// What a sanitizer writes when it finds a fault.
bool SanitizerReport(const std::string& line) {
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                           "WARNING: ThreadSanitizer", "ERROR: ThreadSanitizer"})
    if (line.find(mark) != std::string::npos) return true;
  return false;
}

struct Settings {
  uint64_t seed = 0;
  int playSeconds = 60;
  int sessionSeconds = 30;  // of play, before the program is asked to end and started anew
  // The whole run's bound, starts and ends included: on a machine so busy that the starts
  // take minutes the run plays less rather than outlast its test's time-out (5 minutes; 15
  // in the sanitizer builds).
  int wallSeconds = 240;
};

Settings ReadSettings() {
  Settings settings;
  if (const char* seconds = std::getenv("SOAK_SECONDS")) settings.playSeconds = std::max(1, std::atoi(seconds));
  // The suite plays one fixed route (seed 1), so that a red run names a new fault rather
  // than a route never taken before; SOAK_SEED=random (scripts/soak.sh's default) draws a
  // new seed, and any other value replays that seed.
  const char* seed = std::getenv("SOAK_SEED");
  if (seed == nullptr || *seed == '\0')
    settings.seed = 1;
  else if (std::string(seed) == "random")
    settings.seed = std::random_device{}() ^ (static_cast<uint64_t>(Clock::now().time_since_epoch().count()) << 16);
  else
    settings.seed = std::strtoull(seed, nullptr, 10);
  // A few minutes each in a long run, half the run in a short one.
  settings.sessionSeconds = std::clamp(settings.playSeconds / 2, 1, 180);
  const int startsAndEnds = (ENGINE_TEST_ASAN || ENGINE_TEST_TSAN) ? 600 : 180;
  settings.wallSeconds = std::max(settings.playSeconds + startsAndEnds, settings.playSeconds * 3 / 2);
  return settings;
}

class Soak {
 public:
  Soak(const Settings& settings, Display* display, FakePointer& pointer, FakeKeyboard& keyboard)
      : settings_(settings), display_(display), random_(settings.seed), pointer_(pointer), keyboard_(keyboard) {}

  void Run() {
    screens_ = MenuScreens();
    sets_ = SampleScreenSets();
    int64_t played = 0;  // milliseconds
    for (int session = 0; played < settings_.playSeconds * 1000LL && WallLeft() > 0; ++session) {
      // The sessions' choices come from a stream of their own, so that they stay the same
      // however many moves a session made.
      const double where = std::uniform_real_distribution<double>(0.0, 1.0)(sessionRandom_);
      const size_t setIndex = static_cast<size_t>(sessionRandom_() % std::max<size_t>(1, sets_.size()));
      std::vector<std::string> words;
      if (session > 0 && where < 0.5 && setIndex < sets_.size()) words = {"LAUNCH_LEVEL", sets_[setIndex].name};
      const int64_t limit = std::min<int64_t>(settings_.sessionSeconds * 1000LL, settings_.playSeconds * 1000LL - played);
      played += Session(words, limit);
    }
    playedMs_ = played;
  }

  std::string Figures() const {
    std::ostringstream out;
    const auto wall = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - began_).count();
    out << "seed " << settings_.seed << ", " << playedMs_ / 1000 << " s of play in " << wall << " s, " << moves_ << " moves, " << starts_
        << " starts (" << quits_ << " ended by the game's own Quit), " << faults_.size() << " faults\n";
    out << "menu screens reached (" << menusReached_.size() << "):";
    for (const std::string& name : menusReached_) out << " [" << name << "]";
    out << "\nscreen sets reached (" << setsReached_.size() << "):";
    for (const std::string& name : setsReached_) out << " " << name;
    out << "\n";
    for (const std::string& fault : faults_) out << "FAULT " << fault << "\n";
    return out.str();
  }
  const std::vector<std::string>& Faults() const { return faults_; }

 private:
  // Milliseconds left of the run's bound.
  int64_t WallLeft() const {
    return settings_.wallSeconds * 1000LL -
           std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began_).count();
  }

  double Draw() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }

  void Fault(const std::string& what) {
    faults_.push_back("after move " + std::to_string(moves_) + " (seed " + std::to_string(settings_.seed) + ", on " +
                      lastScreen_ + "): " + what);
    std::cerr << "[soak] " << faults_.back() << std::endl;
  }

  // One start of the program, played for up to `limit` ms; the play it gave.
  int64_t Session(const std::vector<std::string>& words, int64_t limit) {
    ++starts_;
    log_ = std::make_unique<GrowingFile>(StorageFolder(home_.path()) + "scrivel.log");
    sessionMessages_.clear();
    currentSet_.clear();
    launching_ = words.empty() ? "" : words[1];
    process_ = Start(QuickSample(), home_.path(), words);
    errors_ = std::make_unique<GrowingFile>(process_.stderrPath);
    std::cerr << "[soak] start " << starts_ << (words.empty() ? " on the title" : " in " + words[1]) << std::endl;
    // Up: the title made, or the launched screen set's screen.
    const bool up = WaitUntilTrue(kFirstPictureMs, [&] {
      ReadLog();
      return !Ended() && (Logged("Main Menu Create5") || Logged("Screen launched"));
    });
    if (!up) {
      if (!Ended()) Fault("the program did not show its first screen");
      EndSession(false);
      return 0;
    }
    watchdog_.Arm(kStillMs);
    const Clock::time_point from = Clock::now();
    auto elapsed = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count(); };
    bool hung = false;
    while (elapsed() < limit && WallLeft() > 0 && !hung) {
      Move();
      if (Ended()) break;
      hung = !Check();
    }
    const int64_t played = elapsed();
    watchdog_.Disarm();
    EndSession(!hung);
    return played;
  }

  bool Logged(const std::string& prefix) const {
    return std::any_of(sessionMessages_.begin(), sessionMessages_.end(),
                       [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
  }

  // The new lines of the log: the screen set the game runs, and the new profiles' names.
  void ReadLog() {
    for (const std::string& line : log_->NewLines()) {
      std::string message = line;
      const std::string error = "** ERROR **:";
      std::string prefix;
      if (message.rfind(error, 0) == 0) prefix = error, message.erase(0, error.size());
      if (message.size() > 9 && message[2] == ':' && message[5] == ':' && message[8] == ':') message.erase(0, 9);
      message = prefix + message;
      // A scene's screen is launched after the log names its screen set's level file.
      const std::string launch = "Launch Level ";
      if (message.rfind(launch, 0) == 0) pendingSet_ = FilePartUpper(message.substr(launch.size()));
      if (message.rfind("Screen launched", 0) == 0) {
        currentSet_.clear();
        for (const ScreenSetInfo& set : sets_)
          if (!pendingSet_.empty() && FilePartUpper(set.file) == pendingSet_) currentSet_ = set.name;
        if (currentSet_.empty()) currentSet_ = launching_;
        pendingSet_.clear();
        if (!currentSet_.empty()) setsReached_.insert(currentSet_);
      }
      sessionMessages_.push_back(std::move(message));
    }
  }

  // Whether the program has ended; a crash is a fault, the game's own Quit is not.
  bool Ended() {
    if (process_.pid <= 0) return true;
    int status = 0;
    if (WaitProgram(process_.pid, &status, WNOHANG) != process_.pid) return false;
    process_.pid = -1;
    ReadLog();
    ReadErrors();
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (clean) {
      ++quits_;
    } else {
      Fault("the program ended by itself with " +
            (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                 : "exit code " + std::to_string(WEXITSTATUS(status))) +
            "; its standard error ends:\n" + Tail(ReadWholeFile(process_.stderrPath), 6000));
    }
    return true;
  }

  void ReadErrors() {
    if (errors_ == nullptr) return;
    for (const std::string& line : errors_->NewLines())
      if (SanitizerReport(line) && reportedSanitizer_.insert(line).second)
        Fault("a sanitizer report: " + line + "\n" + Tail(ReadWholeFile(process_.stderrPath), 6000));
  }

  static std::string Tail(const std::string& text, size_t bytes) {
    return text.size() <= bytes ? text : text.substr(text.size() - bytes);
  }

  // After a move: no sanitizer report, no hang, no error line. False ends the session.
  bool Check() {
    ReadLog();
    ReadErrors();
    CheckErrorLines();
    const int64_t still = watchdog_.Still();
    if (watchdog_.Watching() && still > kStillMs) {
      Fault("a hang: no frame drawn for " + std::to_string(still / 1000) + " s" + Stacks());
      return false;
    }
    return true;
  }

  // Errors are checked as they come; the warning of a name the game cannot say comes just
  // before the line that names the new profile, so warnings wait for the session's end.
  void CheckErrorLines() {
    for (; checkedMessages_ < sessionMessages_.size(); ++checkedMessages_) {
      const std::string& message = sessionMessages_[checkedMessages_];
      if (message.rfind("** ERROR **", 0) == 0 && !LogFaults({message}).empty()) Fault("the log: " + message);
    }
  }

  // The program's threads' stacks, where gdb is installed.
  std::string Stacks() {
    if (process_.pid <= 0 || access("/usr/bin/gdb", X_OK) != 0) return "";
    const std::string file = home_.path() + "/stacks.txt";
    const std::string command = "/usr/bin/gdb -p " + std::to_string(process_.pid) +
                                " -batch -ex 'thread apply all bt 30' > " + file + " 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    return "\n" + Tail(ReadWholeFile(file), 12000);
  }

  // Asks a program still running to end (a normal end, its exit code 0), or kills it (hung,
  // or never up), and checks the rest of the session's log.
  void EndSession(bool askToEnd) {
    if (askToEnd && process_.pid > 0) {
      kill(process_.pid, SIGTERM);
      const int code = WaitFor(process_.pid, 60000);
      process_.pid = -1;
      if (code != 0)
        Fault(code < 0 ? "the program did not end within a minute of being asked"
                       : "the program's end gave exit code " + std::to_string(code) + "; its standard error ends:\n" +
                             Tail(ReadWholeFile(process_.stderrPath), 6000));
    } else if (process_.pid > 0) {
      WaitFor(process_.pid, 0);  // killed: hung, or never up
      process_.pid = -1;
    }
    ReadLog();
    ReadErrors();
    CheckErrorLines();
    for (const std::string& fault : LogFaults(sessionMessages_))
      if (fault.rfind("** ERROR **", 0) != 0) Fault("the log: " + fault);
    checkedMessages_ = 0;
  }

  // The screen shown now, and the places of its controls.
  std::string CurrentScreen(const View& view, std::vector<Place>& controls) {
    for (const Screen& screen : screens_)
      if (Near(RootPixel(display_, view.X(screen.x), view.Y(screen.y)), screen.colour.r, screen.colour.g,
               screen.colour.b, screen.tolerance)) {
        controls = screen.controls;
        menusReached_.insert(screen.name);
        return screen.name;
      }
    // In a scene: its items, the toolbar's slots along the foot of the screen.
    controls.clear();
    for (int x = 140; x < 1000; x += 95) controls.push_back({x, 721});
    for (const ScreenSetInfo& set : sets_)
      if (set.name == currentSet_) controls.insert(controls.end(), set.items.begin(), set.items.end());
    return currentSet_.empty() ? "a screen without a sign" : "scene " + currentSet_;
  }

  // One random move. Every move takes the same number of draws, so that the moves of a
  // seed stay the same whatever the program shows in between.
  void Move() {
    double d[8];
    for (double& v : d) v = Draw();
    const uint64_t detail = random_();  // the steps of a drag, the letters of a text
    ++moves_;
    const View view = ProgramView(display_);
    std::vector<Place> controls;
    lastScreen_ = CurrentScreen(view, controls);
    auto jitter = [](double u) { return static_cast<int>(u * 13.0) - 6; };
    Place at{static_cast<int>(d[1] * 1024), static_cast<int>(d[2] * 768)};
    if (d[0] < 0.45 && !controls.empty()) {
      const Place& control = controls[std::min(controls.size() - 1, static_cast<size_t>(d[1] * controls.size()))];
      at = {control.x + jitter(d[3]), control.y + jitter(d[4])};
    }
    at.x = std::clamp(at.x, 0, 1023), at.y = std::clamp(at.y, 0, 767);
    const double kind = d[5];
    if (kind < 0.55) {  // a click, at a control or anywhere
      pointer_.Click(display_, view.X(at.x), view.Y(at.y));
    } else if (kind < 0.67) {  // a drag from there through a few points
      std::mt19937_64 steps(detail);
      std::vector<std::pair<int, int>> points{{view.X(at.x), view.Y(at.y)}};
      const int count = 2 + static_cast<int>(steps() % 10);
      int x = at.x, y = at.y;
      for (int i = 0; i < count; ++i) {
        x = std::clamp(x + static_cast<int>(steps() % 121) - 60, 0, 1023);
        y = std::clamp(y + static_cast<int>(steps() % 121) - 60, 0, 767);
        points.emplace_back(view.X(x), view.Y(y));
      }
      DragThrough(pointer_, display_, points);
    } else if (kind < 0.79) {  // a key
      static const KeySym keys[] = {XK_Escape, XK_Return, XK_space, XK_BackSpace, XK_Delete, XK_Tab,
                                    XK_Left,   XK_Right,  XK_Up,    XK_Down,      XK_Home,   XK_End,
                                    XK_a,      XK_z,      XK_5,     XK_F1,        XK_KP_Enter};
      keyboard_.Tap(display_, keys[static_cast<size_t>(d[6] * (sizeof keys / sizeof keys[0]))]);
    } else if (kind < 0.89) {  // typed text, now and then ended by Return
      std::mt19937_64 letters(detail);
      static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
      std::string text;
      for (int i = 0, n = 1 + static_cast<int>(letters() % 10); i < n; ++i) text += kLetters[letters() % (sizeof kLetters - 1)];
      keyboard_.Type(display_, text);
      if (d[6] < 0.5) keyboard_.Tap(display_, XK_Return);
    } else {  // a rest, the pointer somewhere: clips and fades play on
      pointer_.MoveTo(display_, view.X(at.x), view.Y(at.y));
      Settle(300 + static_cast<int>(d[7] * 2700), 3);
    }
    Settle(100, 2);
  }

  Settings settings_;
  Clock::time_point began_ = Clock::now();
  Display* display_;
  std::mt19937_64 random_;
  std::mt19937_64 sessionRandom_{settings_.seed ^ 0x5e55105ull};
  TempDir home_;
  FakePointer& pointer_;
  FakeKeyboard& keyboard_;
  FrameWatchdog watchdog_;
  Process process_;
  std::unique_ptr<GrowingFile> log_, errors_;
  std::vector<Screen> screens_;
  std::vector<ScreenSetInfo> sets_;
  std::vector<std::string> sessionMessages_, faults_;
  size_t checkedMessages_ = 0;
  std::set<std::string> menusReached_, setsReached_, reportedSanitizer_;
  std::string currentSet_, pendingSet_, launching_, lastScreen_ = "its start";
  int64_t playedMs_ = 0;
  long moves_ = 0;
  int starts_ = 0, quits_ = 0;
};

TEST(SoakProgram, RandomRoutesThroughTheRealProgramFindNoFault) {
  PrivateXServer server;
  ASSERT_FALSE(server.display.empty()) << "Xvfb started";
  // Made before the display is opened and freed after it is closed: closing a display calls
  // into the XTEST library that moved its pointer.
  FakePointer pointer;
  FakeKeyboard keyboard;
  if (!pointer.Ready() || !keyboard.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  const Settings settings = ReadSettings();
  std::cerr << "[soak] seed " << settings.seed << " (SOAK_SEED=" << settings.seed << " replays its moves), "
            << settings.playSeconds << " s of play" << std::endl;
  XSetErrorHandler(IgnoreXError);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  std::string figures;
  {
    FrameCounter frames;  // the moves' waits follow the program's frames
    Soak soak(settings, display, pointer, keyboard);
    frames.Watch();
    soak.Run();
    figures = soak.Figures();
    std::cerr << "[soak] " << figures << std::flush;
    if (const char* report = std::getenv("SOAK_REPORT"); report != nullptr && *report != '\0')
      WriteWholeFile(report, figures);
    EXPECT_TRUE(soak.Faults().empty()) << figures;
  }
  XCloseDisplay(display);
}

}  // namespace
}  // namespace soak_test
