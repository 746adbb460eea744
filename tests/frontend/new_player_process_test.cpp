// The program itself on the sample, from an empty storage folder and without launch
// words: the title, Play, the profile screen with its creation panel, a typed name and
// Enter lead into the study, and the next start plays that profile at once.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "sample_profile_reader.h"
#include "core/program_test.h"  // last: Xlib's macros

namespace {

bool WaitUntil(int milliseconds, const std::function<bool()>& done) {
  for (int waited = 0; waited < milliseconds * kProgramSlowdown; waited += 100) {
    if (done()) return true;
    Settle(100, 3);
  }
  return done();
}

// The title picture's placeholder blue.
bool TitleShown(Display* display) { return Near(RootPixel(display, 500, 250), 86, 114, 239, 12); }
// The study's plain teal corner.
bool StudyShown(Display* display) { return Near(RootPixel(display, 100, 75), 20, 90, 110, 16); }
// The study's brass key.
bool KeyShows(Display* display) { return Near(RootPixel(display, 451, 378), 217, 179, 51, 30); }
// The sample's intro clip, a dark violet, once the new player's game starts.
bool IntroShown(Display* display) { return Near(RootPixel(display, 100, 300), 58, 42, 96, 24); }
// The profile screen's black backdrop around the board.
bool BoardShown(Display* display) { return Near(RootPixel(display, 100, 400), 0, 0, 0, 8) && !TitleShown(display); }

class NewPlayerProcess : public ProgramTest {
 protected:
  bool Has(const std::string& text) {
    const std::vector<std::string> messages = LogMessages(home.path());
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  }
  void Stop(Process& process) {
    ASSERT_EQ(kill(process.pid, SIGTERM), 0);
    EXPECT_EQ(WaitFor(process.pid, 30000), 0);
  }

};

TEST_F(NewPlayerProcess, ANewPlayerTypesANameAndPlaysAndTheNextStartPlaysAtOnce) {
  {
    Process process = Start(QuickSample(), home.path());
    ASSERT_TRUE(WaitForLog(home.path(), "Main Menu Create5", kFirstPictureMs)) << ReadWholeFile(process.stderrPath);
    ASSERT_TRUE(WaitUntil(15000, [&] { return TitleShown(display); })) << "the title is shown";
    Settle(300, 3);
    pointer.Click(display, 512, 629);
    EXPECT_TRUE(WaitForLog(home.path(), "Launch Profile select menu from play button", 5000));
    EXPECT_TRUE(WaitUntil(5000, [&] { return BoardShown(display); })) << "the profile screen covers the title";
    Settle(300, 3);
    keyboard.Type(display, "Anna");
    keyboard.Tap(display, XK_Return);
    EXPECT_TRUE(WaitForLog(home.path(), "Profile Select: Launch game", 5000));
    EXPECT_TRUE(WaitUntil(15000, [&] { return IntroShown(display); })) << "the intro plays";
    EXPECT_TRUE(WaitUntil(kFirstPictureMs, [&] { return StudyShown(display); })) << "the study after the intro";
    Settle(500, 3);
    // The menus are all closed: a click on the study's key reaches the world, which
    // takes the key out of the scene.
    EXPECT_TRUE(KeyShows(display)) << "the key lies in the study";
    pointer.Click(display, 451, 370);
    EXPECT_TRUE(WaitUntil(5000, [&] { return !KeyShows(display); })) << "the key is taken";
    Stop(process);
    EXPECT_TRUE(Has("Profile Select: Create new profile for Anna"));
  }
  const std::string storage = StorageFolder(home.path());
  EXPECT_TRUE(std::filesystem::exists(storage + "profile/Anna/progress.save"));
  EXPECT_NE(ReadWholeFile(storage + "GameSettings.ini").find("StartProfile=Anna"), std::string::npos);
  EXPECT_EQ(ReadSampleProfile(kSample, storage, "Anna"), "") << "the saved profile reads back";

  // The second start: Play goes straight to the study.
  std::filesystem::remove(storage + "scrivel.log");
  {
    Process process = Start(QuickSample(), home.path());
    ASSERT_TRUE(WaitForLog(home.path(), "Main Menu Create5", kFirstPictureMs)) << ReadWholeFile(process.stderrPath);
    ASSERT_TRUE(WaitUntil(15000, [&] { return TitleShown(display); }));
    Settle(300, 3);
    pointer.Click(display, 512, 629);
    EXPECT_TRUE(WaitUntil(kFirstPictureMs, [&] { return StudyShown(display); })) << "the study at once";
    Stop(process);
  }
  EXPECT_TRUE(Has("Play Button Pressed"));
  EXPECT_FALSE(Has("Launch Profile select menu from play button"));
}

}  // namespace
