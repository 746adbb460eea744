// The program itself on the sample, as a player meets its menus: every menu screen is left
// by a click on the middle of its visible way out (the Back or Cancel label of the boards,
// the help page's lettered plate, the Exit label of the extras pages), and the screen below
// comes back. A screen counts as shown once a pixel of its page has its picture's full
// colour (the placeholder colours come from the manifests' paths), so that no click lands
// during a fade.
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../tools/placeholder_art.h"
#include "core/program_test.h"  // after the engine's headers: Xlib's macros
#include "core/study_program.h"
#include "screen_sign.h"
#include "sample_profile.h"

namespace {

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

// The language page's board: its rim at the left.
// The board's picture is drawn from its 44th column on, clear of the hanging star.
TSign LanguageBoard() { return {"the language board", 329 + 48, 400, PictureColour("data/Art/UI/Board.png"), 12}; }

class MenuExitsProgram : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    MakeSampleProfile(kSample, StorageFolder(home.path()), "Anna");
    WriteWholeFile(StorageFolder(home.path()) + "GameSettings.ini",
                   "[Setup]\r\nFullscreen=0\r\nRenderingDriver=OPENGL\r\nResolution=1024X768\r\nWindowX=0\r\n"
                   "WindowY=0\r\nStartProfile=Anna\r\n");
  }

  bool Shows(const TSign& sign) { return SignShows(display, sign); }
  // Waits for the sign; a generous bound, as the machine may be busy.
  bool WaitShows(const TSign& sign) {
    return WaitUntilTrue(30000, [&] { return Shows(sign); });
  }
  std::string Seen(const TSign& sign) { return SignSeen(display, sign); }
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

  // What of a part of the display matches `ink`: how many pixels, their centre and the
  // number of separate runs of columns that hold any (letters of a word are such runs).
  struct TInk {
    int count = 0, x = -1, y = -1, runs = 0;
  };
  template <typename Match>
  TInk InkIn(int left, int top, int width, int height, Match ink) {
    TInk found;
    XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return found;
    long sumX = 0, sumY = 0;
    bool inRun = false;
    for (int column = 0; column < width; ++column) {
      bool any = false;
      for (int row = 0; row < height; ++row) {
        const unsigned long p = XGetPixel(image, column, row);
        if (!ink(Rgb{static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)}))
          continue;
        any = true;
        ++found.count, sumX += column, sumY += row;
      }
      if (any && !inRun) ++found.runs;
      inRun = any;
    }
    XDestroyImage(image);
    if (found.count > 0)
      found.x = left + static_cast<int>(sumX / found.count), found.y = top + static_cast<int>(sumY / found.count);
    return found;
  }

};

TSign Title() { return {"the title", 800, 450, PictureColour("data/Art/UI/title/Background.png"), 12}; }

TEST_F(MenuExitsProgram, EveryMenuScreenIsLeftByAClickOnItsVisibleWayOut) {
  const TSign title = Title();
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
  // The language screen: the board alone, its rim at the left.
  const TSign board = LanguageBoard();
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
        // The sound track's page is dark inside its rim (its titles are white): the rim, 24
        // wide along the right edge, shows the picture's colour.
        {"sound track", 273, FullPage("the sound track", "data/Art/UI/Sound/BKG.jpg", 1012, 400), kExitX, kExitY},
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


// Extras' Credits plays the credits, a slide show of lines over still pictures (their top
// rows one plain colour; four frames of lines, three without between them), and the extras
// board comes back when it ends.
TEST_F(MenuExitsProgram, ExtrasCreditsPlayTheCreditsAndComeBackToTheBoard) {
  const TSign title = Title();
  const TSign extras = Page("the extras board", "data_i18n/EN/Art/UI/extras/Extra_BG.png");
  const TSign credits{"the credits", 512, 60, {32, 48, 80}, 12};
  Process process = Start(QuickSample(), home.path());
  ASSERT_TRUE(WaitForLog(home.path(), "Main Menu Create5", 30000)) << ReadWholeFile(process.stderrPath);
  ASSERT_TRUE(WaitShows(title)) << Seen(title);
  ASSERT_TRUE(ClickUntil(70, 66, extras, title)) << Seen(extras);
  ASSERT_TRUE(ClickUntil(494, 185 + 76 + 15, credits, extras)) << Seen(credits);  // the Credits row
  EXPECT_TRUE(WaitForLog(home.path(), "cutscene nb frames:7", 5000));
  // A heading in the credits' gold lettering across the middle of the screen.
  EXPECT_TRUE(WaitUntilTrue(10000, [&] {
    return InkIn(112, 280, 800, 60, [](const Rgb& c) { return c.r > 150 && c.g > 120 && c.r > c.b + 40; })
               .count > 50;
  })) << "no heading shows over the credits";
  ASSERT_TRUE(WaitShows(extras)) << "the credits end on the extras board; " << Seen(extras);
  for (const std::string& message : LogMessages(home.path()))
    EXPECT_FALSE(message.rfind("** ERROR **:", 0) == 0 && message.find("utscene") != std::string::npos) << message;
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(process.pid, 30000), 0);
}

// Change player shows its New and Delete buttons with their words on the page, and a click
// on each word does what it says: New opens the name panel, Delete the deletion question.
TEST_F(MenuExitsProgram, ChangePlayerShowsNewAndDeleteWhereTheyAreClicked) {
  const TSign title = Title();
  const std::string page = "data_i18n/EN/Art/UI/profile/Profile_BG.png";
  const TSign profiles = Page("the profile screen", page);
  const Rgb lettering = PictureColour(page);
  const struct {
    const char* name;
    int left;  // the button's box: 88 x 32 at (left, 505) on the display
    TSign opens;
  } buttons[] = {
      {"New", 329 + 93, Page("the new player panel", "data_i18n/EN/Art/UI/name/Name_BG.png")},
      {"Delete", 329 + 186, Page("the deletion question", "data_i18n/EN/Art/UI/delete/Delete_BG.png")},
  };
  Process process = Start(QuickSample(), home.path());
  ASSERT_TRUE(WaitForLog(home.path(), "Main Menu Create5", 30000)) << ReadWholeFile(process.stderrPath);
  ASSERT_TRUE(WaitShows(title)) << Seen(title);
  ASSERT_TRUE(ClickUntil(512, 726, profiles, title)) << Seen(profiles);  // Change player
  for (const auto& button : buttons) {
    SCOPED_TRACE(button.name);
    // The word: letters in the page's colour inside the button's box, away from its rim.
    const TInk word = InkIn(button.left + 4, 505 + 4, 80, 24,
                            [&](const Rgb& c) { return Near(c, lettering.r, lettering.g, lettering.b, 24); });
    ASSERT_GT(word.count, 40) << "no word shows on the button";
    EXPECT_GE(word.runs, 3) << "the button's word has letters";
    ASSERT_NO_FATAL_FAILURE(OpenAndLeave(button.name, word.x, word.y, button.opens, kBoardBackX, kBoardBackY, profiles));
  }
  ASSERT_TRUE(ClickUntil(kBoardBackX, kBoardBackY, title, profiles)) << Seen(title);
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(process.pid, 30000), 0);
}

// The language page names each language it offers: each entry (at 28-pixel steps from
// (512, 268)) shows a word of light letters, and no two entries show the same.
TEST_F(MenuExitsProgram, TheLanguagePageNamesEachLanguage) {
  std::istringstream list(ReadWholeFile(kSample + "/data_i18n/Languages.ini"));
  int languages = 0;
  for (std::string line; std::getline(list, line);) languages += line.rfind("[Language ", 0) == 0;
  ASSERT_GE(languages, 2);
  const TSign title = Title();
  const TSign board = LanguageBoard();
  Process process = Start(QuickSample(), home.path());
  ASSERT_TRUE(WaitForLog(home.path(), "Main Menu Create5", 30000)) << ReadWholeFile(process.stderrPath);
  ASSERT_TRUE(WaitShows(title)) << Seen(title);
  ASSERT_TRUE(ClickUntil(100, 721, board, title)) << Seen(board);
  Settle(600, 3);  // the page's fade-in
  std::set<std::pair<int, int>> seen;
  for (int i = 0; i < languages; ++i) {
    SCOPED_TRACE(i);
    const auto light = [](const Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    TInk name;
    EXPECT_TRUE(WaitUntilTrue(5000, [&] {
      name = InkIn(512 - 75, 268 + 28 * i - 12, 150, 24, light);
      return name.runs >= 6;
    })) << "no name shows: " << name.runs << " runs of letters";
    EXPECT_TRUE(seen.insert({name.count, name.runs}).second) << "two entries look the same";
  }
  ASSERT_EQ(kill(process.pid, SIGTERM), 0);
  EXPECT_EQ(WaitFor(process.pid, 30000), 0);
}

}  // namespace
