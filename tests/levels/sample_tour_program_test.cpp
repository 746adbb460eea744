// A tour of the sample in the real program: every screen set of the sample's world is
// launched on its own (LAUNCH_LEVEL <name>) as a new player would see it, played until
// its scene is up, and the program is then asked to end. The log of the whole run, start
// to shut-down, must hold no error (a file the sample names but lacks is one), and none of
// the warnings that say the sample lacks or repeats something it names: an inventory item
// listed twice, a sound event it plays but does not define. A few
// screen sets make one test, so that CTest runs the groups side by side and a failure
// names its screen sets. The new player's road from the title through the profile
// screen and the intro into the study is held to the same clean log.
#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Last: the X11 headers define macros that clash with the engine's names.
#include "core/program_process.h"
#include "frontend/fake_keyboard.h"  // after it: it uses Xlib and the slowdown

namespace {

constexpr size_t kSetsPerTest = 4;

// The names of the screen sets of the sample's world definition, in its order.
const std::vector<std::string>& SampleScreenSets() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> found;
    std::istringstream in(ReadWholeFile(kSample + "/data/WorldDefinition.ini"));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("name=", 0) == 0) found.push_back(line.substr(5));
    }
    return found;
  }();
  return names;
}

std::vector<std::string> Group(size_t index) {
  const std::vector<std::string>& all = SampleScreenSets();
  const size_t from = std::min(all.size(), index * kSetsPerTest);
  const size_t to = std::min(all.size(), from + kSetsPerTest);
  return {all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to)};
}

// Whether the window (1024 x 768 at the display's corner) shows more than black: a few
// points over the design screen, one of them lit.
bool ShowsAPicture(Display* display) {
  for (int y = 100; y < 768; y += 200)
    for (int x = 100; x < 1024; x += 200) {
      const Rgb c = RootPixel(display, x, y);
      if (c.r + c.g + c.b > 60) return true;
    }
  return false;
}

class SampleTour : public ::testing::TestWithParam<size_t> {};

TEST_P(SampleTour, EachScreenSetPlaysWithACleanLog) {
  const std::vector<std::string> sets = Group(GetParam());
  ASSERT_FALSE(sets.empty()) << "the world definition lists the screen sets";
  for (const std::string& set : sets) {
    SCOPED_TRACE(set);
    LaunchedProgram program;
    ASSERT_NO_FATAL_FAILURE(program.Launch(set));
    if (!program.pointer.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
    // The screen set runs once its level is in the cache and the screen is launched; its
    // picture then comes up through the opening fade, and its scripts and level start.
    ASSERT_TRUE(WaitForLog(program.home.path(), "Screen launched", 90000))
        << ReadWholeFile(StorageFolder(program.home.path()) + "scrivel.log")
        << ReadWholeFile(program.process.stderrPath);
    program.pointer.MoveTo(program.display, 512, 300);
    EXPECT_TRUE(WaitUntilTrue(20000, [&] { return ShowsAPicture(program.display); })) << "the scene is drawn";
    EXPECT_EQ(program.Stop(60000), 0) << "a normal end";
    const std::vector<std::string> faults = LogFaults(LogMessages(program.home.path()));
    std::string listed;
    for (const std::string& fault : faults) listed += "\n  " + fault;
    EXPECT_TRUE(faults.empty()) << "the log of " << set << " holds:" << listed;
  }
}

// The title picture's placeholder blue; the study's plain teal corner; the sample's intro
// clip, a dark violet.
bool TitleShown(Display* display) { return Near(RootPixel(display, 500, 250), 86, 114, 239, 12); }
bool StudyShown(Display* display) { return Near(RootPixel(display, 100, 75), 20, 90, 110, 16); }
bool IntroShown(Display* display) { return Near(RootPixel(display, 100, 300), 58, 42, 96, 24); }

TEST(SampleTourFromTheTitle, ANewPlayersRoadIntoTheStudyHasACleanLog) {
  LaunchedProgram program;
  FakeKeyboard keyboard;
  ASSERT_FALSE(program.server.display.empty()) << "Xvfb started";
  if (!program.pointer.Ready() || !keyboard.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
  WriteDesignScreenWindowSettings(program.home.path());
  program.display = XOpenDisplay(nullptr);
  ASSERT_NE(program.display, nullptr);
  Display* display = program.display;
  program.process = Start(QuickSample(), program.home.path());
  ASSERT_TRUE(WaitForLog(program.home.path(), "Main Menu Create5", 60000)) << ReadWholeFile(program.process.stderrPath);
  ASSERT_TRUE(WaitUntilTrue(20000, [&] { return TitleShown(display); })) << "the title is shown";
  program.pointer.Click(display, 512, 629);  // Play
  ASSERT_TRUE(WaitForLog(program.home.path(), "Launch Profile select menu from play button", 10000));
  ASSERT_TRUE(WaitUntilTrue(10000, [&] { return !TitleShown(display); })) << "the profile screen covers the title";
  Settle(300, 3);  // the board's fade-in takes the keys only once it is up
  keyboard.Type(display, "Anna");
  keyboard.Tap(display, XK_Return);
  EXPECT_TRUE(WaitForLog(program.home.path(), "Profile Select: Launch game", 10000));
  EXPECT_TRUE(WaitUntilTrue(20000, [&] { return IntroShown(display); })) << "the intro plays";
  EXPECT_TRUE(WaitUntilTrue(40000, [&] { return StudyShown(display); })) << "the study after the intro";
  EXPECT_EQ(program.Stop(60000), 0) << "a normal end";
  // The sample has no voice for the name: the game does not try to say it.
  const std::vector<std::string> faults = LogFaults(LogMessages(program.home.path()));
  std::string listed;
  for (const std::string& fault : faults) listed += "\n  " + fault;
  EXPECT_TRUE(faults.empty()) << "the log holds:" << listed;
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleTour,
                         ::testing::Range<size_t>(0, (SampleScreenSets().size() + kSetsPerTest - 1) / kSetsPerTest),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name;
                           for (const std::string& set : Group(info.param)) name += (name.empty() ? "" : "_") + set;
                           return name;
                         });

}  // namespace
