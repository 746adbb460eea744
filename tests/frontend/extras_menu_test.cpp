// The extras board in stepped frames with clicks through the real mouse handler: which
// rows the edition and the language build, the forum page handed to the browser, the
// count and the fades, the credits that leave for the cut-scene and come back, and how
// the pages the board opens hide it and give it back.
#include "frontend/extras_menu.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "core/game_settings.h"
#include "core/screen_state.h"
#include "frontend/achievement_menu.h"
#include "frontend/concept_art_menu.h"
#include "frontend/menu_count.h"
#include "frontend/menu_stars.h"
#include "frontend/menu_widgets.h"
#include "frontend/sound_menu.h"
#include "frontend/wallpaper_menu.h"
#include "menu_world.h"
#include "scene/animation/path_anims.h"
#include "scene/nodes/scene_node.h"
#include "script/api/profile_api.h"

namespace extras_menu_test {
namespace {

using menu_test::MenuClock;
using menu_test::MenuMouse;
using menu_test::MenuWorld;

// The board's page lies at (409, 185); the rows' rollover is 150 x 30 in the harness.
constexpr int kPageX = 409, kPageY = 185;
constexpr int kCreditsX = kPageX + 80, kCreditsY = kPageY + 76 + 15;
constexpr int kBackX = 640, kBackY = 532;
// Inside the forum row and left of the Back highlight, which overlaps the row's right part.
int ForumX() { return kPageX + 15; }
int ForumY(bool collectors) { return kPageY + (collectors ? 315 : 154) + 15; }

class ExtrasMenuTest : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    savedCollectors_ = CollectorsEdition;
    savedCE_ = CEGameForumURL;
    savedForum_ = GameForumURL;
    CEGameForumURL = "https://ce.example/forum";
    GameForumURL = "https://plain.example/forum";
    // A stand-in browser opener that appends each address it gets, first on the path.
    const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + (browser_ / "opened") + "\"\n";
    WriteWholeFile(browser_ / "bin/xdg-open", script);
    ASSERT_EQ(chmod((browser_ / "bin/xdg-open").c_str(), 0755), 0);
    oldPath_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (browser_ / "bin:" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    MenuWorld::TearDown();
    setenv("PATH", oldPath_.c_str(), 1);
    CollectorsEdition = savedCollectors_;
    CEGameForumURL = savedCE_;
    GameForumURL = savedForum_;
    CurrentLanguageCode = "EN";
  }

  // The board as the title's Extras button opens it; faded in unless told otherwise.
  TExtrasMenu& OpenExtras(bool fadeIn = true) {
    ShowTitle();
    Title()->m_ChildrenMouseEventsDisabled = true;
    Menus().ShowExtrasMenu();
    if (fadeIn) MenuClock::Step(600);
    return *Menus().ExtrasMenu();
  }
  // The addresses the browser opener got, one a line, once it has written that many: it
  // runs in a process of its own, at its own pace.
  std::string Opened(size_t lines) {
    std::string text;
    WaitForSign([&] {
      text = ReadWholeFile(browser_ / "opened");
      return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines;
    });
    return text;
  }
  static bool Shown(const TBaseSceneNode* node) { return node != nullptr && node->Transform()->Visible(); }
  static float Y(const TBaseSceneNode* node) { return node->Transform()->m_Position.Y(); }

  TempDir browser_;
  std::string oldPath_;
  bool savedCollectors_ = true;
  std::string savedCE_, savedForum_;
};

TEST_F(ExtrasMenuTest, TheEditionAndTheLanguageChooseTheRows) {
  struct Row {
    bool collectors;
    const char* language;
    std::vector<float> labelYs;  // the visible rows' labels, top to bottom
    float forumButtonY;
  };
  const std::vector<Row> rows = {
      {true, "EN", {87, 127, 165, 204, 244, 284, 324}, 315},
      {true, "FR", {87, 127, 165, 204, 244, 284}, 315},
      {false, "EN", {87, 127, 165}, 154},
      {false, "FR", {87, 127}, 154},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.collectors ? "collector's " : "standard ") + row.language);
    CollectorsEdition = row.collectors;
    CurrentLanguageCode = row.language;
    auto board = std::make_unique<TExtrasMenu>();
    std::vector<float> ys;
    for (const TTextSceneNode* label :
         {board->m_CreditsText, board->m_UpsellText, board->m_AchievementsText, board->m_ConceptArtText,
          board->m_WallpapersText, board->m_SoundtrackText, board->m_ForumText})
      if (Shown(label)) ys.push_back(Y(label));
    EXPECT_EQ(ys, row.labelYs);
    EXPECT_EQ(Shown(board->m_ForumButton), std::string(row.language) == "EN");
    EXPECT_EQ(Y(board->m_ForumButton), row.forumButtonY);
    EXPECT_EQ(board->m_SoundButton != nullptr, row.collectors);
    EXPECT_EQ(board->m_AchivementButton != nullptr, row.collectors);
    ASSERT_NE(board->m_WODButton, nullptr);
    EXPECT_EQ(Y(board->m_WODButton), 115);
    EXPECT_FALSE(Shown(board.get()));
    EXPECT_EQ(board->Transform()->m_Alpha, 0.0f);
  }
}

TEST_F(ExtrasMenuTest, TheForumRowOpensTheEditionsAddressOnceAndOnlyWebAddresses) {
  struct Row {
    bool collectors;
    std::string ce, plain;
    std::string expected;  // what the opener gets; empty: nothing
  };
  const std::vector<Row> rows = {
      {true, "https://ce.example/forum", "https://plain.example/forum", "https://ce.example/forum\n"},
      {false, "https://ce.example/forum", "https://plain.example/forum", "https://plain.example/forum\n"},
      {true, "ftp://x", "https://plain.example/forum", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    std::filesystem::remove(browser_ / "opened");
    CollectorsEdition = row.collectors;
    CEGameForumURL = row.ce;
    GameForumURL = row.plain;
    TExtrasMenu& board = OpenExtras();
    MenuMouse::Click(ForumX(), ForumY(row.collectors));
    if (row.expected.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_FALSE(std::filesystem::exists(browser_ / "opened"));
      EXPECT_TRUE(log_.Has("OpenURL refused, not an http or https address:" + row.ce));
    } else {
      EXPECT_EQ(Opened(1), row.expected);
    }
    EXPECT_EQ(Menus().ExtrasMenu(), &board) << "the board stays open";
    TearDown();
    SetUp();
  }
}

TEST_F(ExtrasMenuTest, CountedWhileUpDeafInItsFadeInAndBackGivesTheTitleItsMouse) {
  TExtrasMenu& board = OpenExtras(false);
  EXPECT_EQ(NumMenusOpen, 1);
  EXPECT_TRUE(Shown(&board));
  EXPECT_TRUE(Menus().MenuStars()->Transform()->Visible());
  // A press during the fade-in is lost, the title under the black backdrop included.
  MenuMouse::Click(kBackX, kBackY);
  MenuClock::Step(600);
  EXPECT_EQ(Menus().ExtrasMenu(), &board);
  EXPECT_EQ(board.Transform()->m_Alpha, 1.0f);
  EXPECT_FALSE(Shown(Title())) << "the board hides the title once faded in";
  // A second request while up changes nothing.
  Menus().ShowExtrasMenu();
  EXPECT_EQ(NumMenusOpen, 1);
  EXPECT_EQ(board.Transform()->m_Alpha, 1.0f);

  MenuMouse::Click(kBackX, kBackY);
  EXPECT_TRUE(Shown(Title()));
  EXPECT_EQ(NumMenusOpen, 1) << "still counted while it fades out";
  MenuClock::Step(600);
  EXPECT_EQ(Menus().ExtrasMenu(), nullptr);
  EXPECT_EQ(NumMenusOpen, 0);
  EXPECT_FALSE(MenuOpen);
  EXPECT_FALSE(Title()->m_ChildrenMouseEventsDisabled);
}

TEST_F(ExtrasMenuTest, TheCreditsLeaveForTheCutsceneAndTheBoardComesBackStillCounted) {
  TExtrasMenu& board = OpenExtras();
  MenuMouse::Click(kCreditsX, kCreditsY);
  EXPECT_TRUE(board.CreditsPlayed());
  EXPECT_FALSE(Shown(&board));
  EXPECT_TRUE(board.m_ChildrenMouseEventsDisabled);
  EXPECT_EQ(CutsceneFile, "DATA\\Cutscenes\\Credits.cutscene");
  EXPECT_EQ(CutsceneNextScreen, 4);
  EXPECT_EQ(NumMenusOpen, 1);
  // The closing transition reaches the cut-scene screen; the sample world has no credits
  // film, so the cut-scene ends at once and the title screen is launched again.
  MenuClock::Step(1500);
  const std::vector<int> launches = Launches();
  ASSERT_FALSE(launches.empty());
  EXPECT_EQ(launches.front(), 3);
  EXPECT_EQ(launches.back(), 4);
  ASSERT_EQ(Menus().ExtrasMenu(), &board) << "the board lived through the cut-scene";
  EXPECT_TRUE(Shown(&board));
  EXPECT_FALSE(board.m_ChildrenMouseEventsDisabled);
  EXPECT_TRUE(Menus().MenuStars()->Transform()->Visible());
  EXPECT_EQ(NumMenusOpen, 1);
  // And it closes as usual afterwards.
  MenuClock::Step(600);
  MenuMouse::Click(kBackX, kBackY);
  MenuClock::Step(600);
  EXPECT_EQ(Menus().ExtrasMenu(), nullptr);
  EXPECT_EQ(NumMenusOpen, 0);
}

// The four pages the board opens take turns with it alike: the board goes once a page has
// faded in and comes back with the stars as the page starts to close; the page's back and
// the board's rows are dead during its fade-out, and the page unloads when that ends, the
// board still counted and hearing its rows again.
TEST_F(ExtrasMenuTest, EveryPageItOpensHidesItOnceShownAndBringsItBackWithTheStarsAsItCloses) {
  struct Row {
    const char* name;
    std::function<void(TExtrasMenu&)> open;
    std::function<TBaseSceneNode*()> page;
    std::function<void()> back;
    int rowY;  // the board's row that opens it
  };
  const std::vector<Row> rows = {
      {"achievements", [](TExtrasMenu& b) { b.OnAchivementButtonPressed(nullptr); },
       [this] { return Menus().AchievmentMenu(); }, [this] { Menus().AchievmentMenu()->OnBackPressed(); }, 154},
      {"concept art", [](TExtrasMenu& b) { b.OnConceptArtButtonPressed(nullptr); },
       [this] { return Menus().ConceptArtMenu(); }, [this] { Menus().ConceptArtMenu()->OnBackButtonPressed(); }, 193},
      {"wallpapers", [](TExtrasMenu& b) { b.OnWallPaperButtonPressed(nullptr); },
       [this] { return Menus().WallPaperMenu(); }, [this] { Menus().WallPaperMenu()->OnBackPressed(); }, 232},
      {"sound track", [](TExtrasMenu& b) { b.OnSoundButtonPressed(nullptr); }, [this] { return Menus().SoundMenu(); },
       [this] { Menus().SoundMenu()->OnBackPressed(); }, 273},
  };
  CollectorsEdition = true;  // all four rows are on the board
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TExtrasMenu& board = OpenExtras();
    row.open(board);
    TBaseSceneNode* page = row.page();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Menus().MenuStars()->m_PathUp->IsRunning()) << "the stars leave with the board";
    MenuClock::Step(600);
    EXPECT_EQ(page->Transform()->m_Alpha, 1.0f);
    EXPECT_FALSE(Shown(&board)) << "hidden under the page once it is in";
    EXPECT_EQ(NumMenusOpen, 1) << "the page is not counted";

    row.back();
    EXPECT_TRUE(Shown(&board)) << "back as the page starts to leave";
    EXPECT_TRUE(Menus().MenuStars()->Transform()->Visible());
    EXPECT_TRUE(Menus().MenuStars()->m_PathDown->IsRunning());
    EXPECT_TRUE(page->m_ChildrenMouseEventsDisabled);
    MenuClock::Frame();
    EXPECT_LT(page->Transform()->m_Alpha, 1.0f);
    row.back();  // during the fade-out: nothing more
    EXPECT_EQ(row.page(), page);
    // Nor does the board's row take a press while its page fades out over it: the page
    // would be stopped mid-way, which unloads it under the press.
    MenuClock::Frame();
    MenuMouse::Click(kCreditsX, kPageY + row.rowY + 15);
    EXPECT_EQ(row.page(), page);
    EXPECT_TRUE(page->m_ChildrenMouseEventsDisabled) << "still on its way out";
    MenuClock::Step(600);
    EXPECT_EQ(row.page(), nullptr) << "unloaded when faded out";
    EXPECT_TRUE(Shown(&board));
    EXPECT_EQ(Menus().ExtrasMenu(), &board);
    EXPECT_EQ(NumMenusOpen, 1);
    // Once it is gone, the row opens it again.
    MenuMouse::Click(kCreditsX, kPageY + row.rowY + 15);
    ASSERT_NE(row.page(), nullptr) << "the board hears its rows again";
    EXPECT_FALSE(row.page()->m_ChildrenMouseEventsDisabled);
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace extras_menu_test
