// The program itself on the sample, as a player meets its menus: every menu screen is left
// by a click on the middle of its visible way out (the Back or Cancel label of the boards,
// the help page's lettered plate, the Exit label of the extras pages), and the screen below
// comes back. A screen counts as shown once a pixel of its page has its picture's full
// colour (the placeholder colours come from the manifests' paths), so that no click lands
// during a fade.
#include <filesystem>
#include <string>
#include <vector>

#include "../tools/placeholder_art.h"
#include "core/program_process.h"  // after the engine's headers: Xlib's macros
#include "core/study_program.h"
#include "fake_keyboard.h"
#include "sample_profile.h"

namespace {

struct TSign {
  const char* what;
  int x, y;
  Rgb colour;
  int tolerance;
};

Rgb PictureColour(const std::string& path) {
  const placeholder_art::TPixel c = placeholder_art::ColourFromPath(path);
  return {c.r, c.g, c.b};
}

// The boards' pages lie at (409, 185): a point on a page's rim shows the page's colour.
TSign Page(const char* what, const std::string& path) { return {what, 411, 300, PictureColour(path), 12}; }
// A full-screen page (a JPEG: a wider tolerance), at a point that nothing of it covers.
TSign FullPage(const char* what, const std::string& path, int x, int y) {
  return {what, x, y, PictureColour(path), 20};
}

// The middles of the ways out. The boards' Back (Cancel on the quit question) is the label
// at (125, 72) in the button at (22, 317) on the page: its text is about 28 high.
constexpr int kBoardBackX = 409 + 22 + 125, kBoardBackY = 185 + 317 + 72 + 14;
constexpr int kHelpBackX = 786 + 100, kHelpBackY = 681 + 30;  // the help page's lettered plate
constexpr int kExitX = 974, kExitY = 741;                     // "Exit" under the extras pages' button
constexpr int kConceptBackX = 490, kConceptBackY = 724 + 12;  // the concept-art page's Back text

class MenuExitsProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server.display.empty()) << "Xvfb started";
    if (!pointer.Ready() || !keyboard.Ready()) GTEST_SKIP() << "no XTEST library on this machine";
    MakeSampleProfile(kSample, StorageFolder(home.path()), "Anna");
    WriteWholeFile(StorageFolder(home.path()) + "GameSettings.ini",
                   "[Setup]\r\nFullscreen=0\r\nRenderingDriver=OPENGL\r\nResolution=1024X768\r\nWindowX=0\r\n"
                   "WindowY=0\r\nStartProfile=Anna\r\n");
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    frames.Watch();
  }
  void TearDown() override {
    if (display != nullptr) XCloseDisplay(display);
  }

  bool Shows(const TSign& sign) {
    return Near(RootPixel(display, sign.x, sign.y), sign.colour.r, sign.colour.g, sign.colour.b, sign.tolerance);
  }
  // Waits for the sign; a generous bound, as the machine may be busy.
  bool WaitShows(const TSign& sign) {
    return WaitUntilTrue(30000, [&] { return Shows(sign); });
  }
  std::string Seen(const TSign& sign) {
    const Rgb c = RootPixel(display, sign.x, sign.y);
    return std::string(sign.what) + " not shown: (" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " +
           std::to_string(c.b) + ") at (" + std::to_string(sign.x) + ", " + std::to_string(sign.y) + ")";
  }
  // Clicks until the goal shows. On a busy machine a frame can outlast the whole click,
  // which the program then never sees: when the state before the click still shows in
  // full after a while, nothing moved, and the click is made again.
  bool ClickUntil(int x, int y, const TSign& goal, const TSign& before) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      pointer.Click(display, x, y);
      if (WaitUntilTrue(10000, [&] { return Shows(goal); })) return true;
      if (!Shows(before)) return WaitShows(goal);  // on its way, only slow
    }
    return false;
  }
  // Opens a screen by a click and leaves it by a click on its way out: the screen shows,
  // then the one below it again.
  void OpenAndLeave(const char* name, int openX, int openY, const TSign& screen, int exitX, int exitY,
                    const TSign& below) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(ClickUntil(openX, openY, screen, below)) << Seen(screen);
    ASSERT_TRUE(ClickUntil(exitX, exitY, below, screen)) << name << " is left by its way out; " << Seen(below);
  }

  PrivateXServer server;
  FakePointer pointer;
  FakeKeyboard keyboard;
  TempDir home;
  Display* display = nullptr;
  FrameCounter frames;  // the waits of the test follow the program's frames
};

TEST_F(MenuExitsProgram, EveryMenuScreenIsLeftByAClickOnItsVisibleWayOut) {
  const TSign title{"the title", 800, 450, PictureColour("data/Art/UI/title/Background.png"), 12};
  const TSign options = Page("the options", "data_i18n/EN/Art/UI/options/Options_BG.png");
  const TSign quit = Page("the quit question", "data_i18n/EN/Art/UI/quit/Quit_BG.png");
  const TSign profiles = Page("the profile screen", "data_i18n/EN/Art/UI/profile/Profile_BG.png");
  const TSign naming = Page("the new player panel", "data_i18n/EN/Art/UI/name/Name_BG.png");
  const TSign extras = Page("the extras board", "data_i18n/EN/Art/UI/extras/Extra_BG.png");
  const TSign pause = Page("the pause board", "data_i18n/EN/Art/UI/main/Main_BG.png");
  const TSign help = FullPage("the help page", "data_i18n/EN/Art/UI/help/help_BG.jpg", 100, 400);
  const TSign study{"the study", 100, 75, {20, 90, 110}, 16};

  Process process = Start(QuickSample(), home.path());
  ASSERT_TRUE(WaitForLog(home.path(), "Main Menu Create5", 30000)) << ReadWholeFile(process.stderrPath);
  ASSERT_TRUE(WaitShows(title)) << Seen(title);

  // The title's screens.
  ASSERT_NO_FATAL_FAILURE(OpenAndLeave("options over the title", 70, 36, options, kBoardBackX, kBoardBackY, title));
  EXPECT_TRUE(WaitForLog(home.path(), "Saving game options", 5000)) << "Back saves the options";
  ASSERT_NO_FATAL_FAILURE(
      OpenAndLeave("the quit question over the title", 60, 96, quit, kBoardBackX, kBoardBackY, title));
  // The language screen: the board alone, its rim at the left (the board's picture is
  // drawn from its 44th column on, clear of the hanging star).
  const TSign board{"the language board", 329 + 48, 400, PictureColour("data/Art/UI/Board.png"), 12};
  ASSERT_NO_FATAL_FAILURE(OpenAndLeave("the language screen", 100, 721, board, kBoardBackX, kBoardBackY, title));
  {
    SCOPED_TRACE("the profile screens");
    ASSERT_TRUE(ClickUntil(512, 726, profiles, title)) << Seen(profiles);  // Change player
    // New opens the name panel over the page; Back closes the panel, then the screen.
    ASSERT_NO_FATAL_FAILURE(OpenAndLeave("the new player panel", 93 + 329 + 44, 347 + 158 + 16, naming, kBoardBackX,
                                         kBoardBackY, profiles));
    ASSERT_TRUE(ClickUntil(kBoardBackX, kBoardBackY, title, profiles)) << Seen(title);
  }
  {
    SCOPED_TRACE("the extras board and its pages");
    ASSERT_TRUE(ClickUntil(70, 66, extras, title)) << Seen(extras);  // Extras
    const struct {
      const char* name;
      int rowY;  // the board's row, on the page
      TSign page;
      int exitX, exitY;
    } pages[] = {
        {"achievements", 154, FullPage("the achievements", "data/Art/UI/Achievements/BKG.jpg", 990, 400), kExitX,
         kExitY},
        {"concept art", 193, FullPage("the concept art", "data/Art/UI/ConceptArt/bkg.png", 990, 400), kConceptBackX,
         kConceptBackY},
        {"wallpapers", 232, FullPage("the wallpapers", "data/Art/UI/Wallpaper/BKG.jpg", 990, 400), kExitX, kExitY},
        {"sound track", 273, FullPage("the sound track", "data/Art/UI/Sound/BKG.jpg", 990, 400), kExitX, kExitY},
        {"other games", 115, FullPage("the other games", "data/Art/UI/Upsell/BKG.jpg", 990, 400), kExitX, kExitY},
    };
    for (const auto& page : pages)
      ASSERT_NO_FATAL_FAILURE(
          OpenAndLeave(page.name, 494, 185 + page.rowY + 15, page.page, page.exitX, page.exitY, extras));
    ASSERT_TRUE(ClickUntil(kBoardBackX, kBoardBackY, title, extras)) << Seen(title);
  }

  // In the game: the pause board and the screens it opens.
  pointer.Click(display, 512, 629);  // Play
  ASSERT_TRUE(WaitForStudy(display)) << "the study after Play";
  // Escape opens the pause board, unless it first closes a dialog that the study shows.
  bool paused = false;
  for (int tap = 0; tap < 4 && !paused; ++tap) {
    keyboard.Tap(display, XK_Escape);
    paused = WaitUntilTrue(5000, [&] { return Shows(pause); });
  }
  ASSERT_TRUE(paused) << Seen(pause);
  ASSERT_NO_FATAL_FAILURE(
      OpenAndLeave("options over the pause board", 494, 349, options, kBoardBackX, kBoardBackY, pause));
  ASSERT_NO_FATAL_FAILURE(OpenAndLeave("help over the pause board", 494, 388, help, kHelpBackX, kHelpBackY, pause));
  ASSERT_NO_FATAL_FAILURE(
      OpenAndLeave("the quit question over the pause board", 494, 469, quit, kBoardBackX, kBoardBackY, pause));
  EXPECT_TRUE(ClickUntil(kBoardBackX, kBoardBackY, study, pause))
      << "the pause board is left by its Back; " << Seen(study);

  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(process.pid, 30000), 0);
}

}  // namespace
