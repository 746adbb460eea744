// The other-games screen: the list file's format, which frames show which games on each
// page, the tassels' pull during which nothing reacts, a press on a picture opening its
// address through the browser opener, a missing list, and the board's mouse given back
// after the screen has closed.
#include "frontend/upsell_menu.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "frontend/extras_menu.h"
#include "menu_world.h"
#include "platform/factorials.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/path_anims.h"
#include "scene/nodes/scene_node.h"

namespace {

using menu_test::MenuClock;
using menu_test::MenuMouse;
using menu_test::MenuWorld;

std::vector<std::u16string> Lines(std::initializer_list<const char16_t*> lines) {
  return std::vector<std::u16string>(lines.begin(), lines.end());
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The tassels: left at (19, -236), right at (964, 56), both 40 x 300 in the harness.
constexpr int kLeftTasselX = 19 + 20, kLeftTasselY = -236 + 280;
constexpr int kRightTasselX = 964 + 20, kRightTasselY = 56 + 150;

class UpsellMenuTest : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    InitFactorialArray();  // the tassels' eased pulls; the program fills it at start-up
    const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + (browser_ / "opened") + "\"\n";
    WriteWholeFile(browser_ / "bin/xdg-open", script);
    ASSERT_EQ(chmod((browser_ / "bin/xdg-open").c_str(), 0755), 0);
    oldPath_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (browser_ / "bin:" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    MenuWorld::TearDown();
    setenv("PATH", oldPath_.c_str(), 1);
  }
  // A list of n games "Game<k>" linking to https://games.example/<k>, with their pictures
  // (80 x 100, opaque).
  void WriteList(int n) {
    std::string text = "# the maker's other games\r\n";
    for (int k = 0; k < n; ++k) {
      const std::string id = std::to_string(k);
      text += "Link" + id + " = https://games.example/" + id + "\r\nLabel" + id + "=Game" + id + "\r\n";
      for (const char* suffix : {".png", "_Over.png"})
        WriteWholeFile(content_ / ("Upsell/Upsell_" + id + suffix),
                       sprite_images::EncodePng(80, 100, 6, [](int, int) { return sprite_images::TRgba{90, 90, 200, 255}; }));
    }
    WriteWholeFile(content_ / "Upsell/UpsellEN.txt", text);
  }
  // The board faded in with its mouse stopped by the row, then the screen faded in.
  TUpsellMenu& Open() {
    ShowTitle();
    Menus().ShowExtrasMenu();
    MenuClock::Step(600);
    Menus().ExtrasMenu()->OnUpsellButtonPressed(nullptr);
    MenuClock::Step(600);
    return *Menus().UpsellMenu();
  }
  // The file numbers of the games in frames 0 to 3 (-1 for a hidden frame).
  static std::vector<int> Shown(const TUpsellMenu& menu) {
    std::vector<int> ids;
    for (const TUpsellFrame* frame : menu.m_UpsellFrames)
      ids.push_back(frame->Transform()->Visible() && frame->m_Visible && frame->m_UpsellItem != nullptr
                        ? frame->m_UpsellItem->m_ID
                        : -1);
    return ids;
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

  TempDir browser_;
  std::string oldPath_;
};

TEST_F(UpsellMenuTest, TheListIsReadAsNumberedLinksAndLabels) {
  struct Row {
    const char* what;
    std::vector<std::u16string> lines;
    std::vector<std::pair<std::string, std::string>> games;  // label, link
  };
  const std::vector<Row> rows = {
      {"two games, spaces trimmed",
       Lines({u"Link0 = https://a.example/ ", u"Label0 =  Alpha", u"Link1=https://b.example/", u"Label1=Beta"}),
       {{"Alpha", "https://a.example/"}, {"Beta", "https://b.example/"}}},
      {"comments, blank lines and lines without '=' are skipped",
       Lines({u"#Link0=x", u"; Label0=y", u"", u"just words", u"Link0=https://a.example/", u"Label0=Alpha"}),
       {{"Alpha", "https://a.example/"}}},
      {"Label2 before Link2 takes the link read last",
       Lines({u"Link0=l0", u"Label0=A", u"Link1=l1", u"Label1=B", u"Label2=C", u"Link2=l2"}),
       {{"A", "l0"}, {"B", "l1"}, {"C", "l1"}}},
      {"a gap stops the numbering",
       Lines({u"Link0=l0", u"Label0=A", u"Link2=l2", u"Label2=C", u"Link1=l1", u"Label1=B", u"Link3=l3", u"Label3=D"}),
       {{"A", "l0"}, {"B", "l1"}}},
      {"names are exact and a repeated name keeps its first value",
       Lines({u"link0=x", u"Link0=first", u"Link0=second", u"LABEL0=no", u"Label0=A"}), {{"A", "first"}}},
      {"a label without a link has an empty link", Lines({u"Label0=A"}), {{"A", ""}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<TUpsellEntry> games = ParseUpsellList(row.lines);
    ASSERT_EQ(games.size(), row.games.size());
    for (size_t k = 0; k < games.size(); ++k) {
      EXPECT_EQ(Narrow(games[k].label), row.games[k].first) << k;
      EXPECT_EQ(Narrow(games[k].link), row.games[k].second) << k;
    }
  }
  EXPECT_EQ(UpsellListFile("FR"), "Upsell\\UpsellFR.txt");
}

TEST_F(UpsellMenuTest, PagesShowTheGamesLastFirstWithOneOrTwoInTheMiddleFrames) {
  struct Row {
    int games;
    int maxPage;
    std::vector<std::vector<int>> pages;  // frames 0..3 per page, reached by the right tassel
  };
  const std::vector<Row> rows = {
      {3, 0, {{2, 1, 0, -1}}},
      {4, 0, {{3, 2, 1, 0}}},
      {5, 1, {{4, 3, 2, 1}, {-1, 0, -1, -1}}},
      {6, 1, {{5, 4, 3, 2}, {-1, 1, 0, -1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.games);
    WriteList(row.games);
    TUpsellMenu& menu = Open();
    ASSERT_EQ(menu.ItemCount(), row.games);
    EXPECT_EQ(menu.m_MaxPage, row.maxPage);
    EXPECT_EQ(Shown(menu), row.pages[0]);
    if (row.games == 3) {
      EXPECT_EQ(menu.m_UpsellFrames[3]->Transform()->m_Alpha, 0.0f) << "hidden at once";
    }
    for (size_t page = 1; page <= row.pages.size(); ++page) {
      MenuMouse::Click(kRightTasselX, kRightTasselY);
      MenuClock::Step(1100);
      const std::vector<int>& expected = row.pages[std::min(page, row.pages.size() - 1)];
      EXPECT_EQ(Shown(menu), expected) << "after right pull " << page;
      EXPECT_EQ(menu.m_CurrentPage, std::min<int>(static_cast<int>(page), row.maxPage));
    }
    // Back to the first page: a frame hidden on the last page shows again.
    for (int page = row.maxPage; page > 0; --page) {
      MenuMouse::Click(kLeftTasselX, kLeftTasselY);
      MenuClock::Step(1100);
    }
    EXPECT_EQ(menu.m_CurrentPage, 0);
    EXPECT_EQ(Shown(menu), row.pages[0]);
    TearDown();
    SetUp();
  }
}

TEST_F(UpsellMenuTest, DuringAPullNeitherTasselNorPictureReactsAndAfterItBothDo) {
  WriteList(6);
  TUpsellMenu& menu = Open();
  MenuMouse::Click(kRightTasselX, kRightTasselY);
  EXPECT_EQ(menu.m_CurrentPage, 1);
  EXPECT_TRUE(menu.m_RightTasselPullAnim->IsRunning());
  MenuClock::Step(300);
  EXPECT_GT(menu.m_RightTassel->Transform()->m_Position.Y(), 56.0f) << "swinging down";
  MenuMouse::Click(kLeftTasselX, kLeftTasselY);
  EXPECT_EQ(menu.m_CurrentPage, 1) << "the left tassel is deaf during the pull";
  EXPECT_FALSE(menu.m_LeftTasselPullAnim->IsRunning());
  EXPECT_TRUE(menu.m_UpsellFrames[1]->m_ChildrenMouseEventsDisabled);
  MenuClock::Step(800);
  EXPECT_FALSE(menu.m_RightTasselPullAnim->IsRunning());
  EXPECT_NEAR(menu.m_RightTassel->Transform()->m_Position.Y(), 56.0f, 0.01f) << "back up";
  EXPECT_FALSE(menu.m_UpsellFrames[1]->m_ChildrenMouseEventsDisabled);
  MenuMouse::Click(kLeftTasselX, kLeftTasselY);
  EXPECT_EQ(menu.m_CurrentPage, 0);
  // The left tassel on the first page swings without paging.
  MenuClock::Step(1100);
  MenuMouse::Click(kLeftTasselX, kLeftTasselY);
  EXPECT_TRUE(menu.m_LeftTasselPullAnim->IsRunning());
  EXPECT_EQ(menu.m_CurrentPage, 0);
}

TEST_F(UpsellMenuTest, PressingAPictureLightsItAndOpensItsAddressOnce) {
  WriteList(4);
  TUpsellMenu& menu = Open();
  // Frame 1 at (371, 249.5) holds game 2, centred on the frame picture's point (117, 166).
  const TUpsellFrame& frame = *menu.m_UpsellFrames[1];
  ASSERT_EQ(frame.m_UpsellItem->m_ID, 2);
  const int x = 371 - 113 + 117, y = static_cast<int>(249.5f - 158 + 166);
  MenuMouse::Click(x, y);
  EXPECT_EQ(Opened(1), "https://games.example/2\n");
  EXPECT_TRUE(frame.m_UpsellItem->m_Over->Transform()->Visible());
  EXPECT_EQ(Narrow(frame.m_Text->m_Text), "Game2");
  MenuMouse::MoveTo(500, 700);
  EXPECT_FALSE(frame.m_UpsellItem->m_Over->Transform()->Visible());
}

TEST_F(UpsellMenuTest, AnAddressThatIsNotAWebPageIsRefused) {
  WriteList(1);
  WriteWholeFile(content_ / "Upsell/UpsellEN.txt", "Link0=file:///etc/passwd\nLabel0=Game0\n");
  TUpsellMenu& menu = Open();
  ASSERT_EQ(menu.ItemCount(), 1);
  menu.Item(0)->OnPressed();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(browser_ / "opened"));
  EXPECT_TRUE(log_.Has("OpenURL refused, not an http or https address:file:///etc/passwd"));
}

TEST_F(UpsellMenuTest, AMissingListOpensWithNoGamesAndClosingGivesTheBoardItsMouseBack) {
  TUpsellMenu& menu = Open();
  EXPECT_EQ(menu.ItemCount(), 0);
  EXPECT_EQ(menu.m_MaxPage, 0);
  EXPECT_TRUE(log_.Has("No other games: Cannot open file \"Upsell\\UpsellEN.txt\""));
  EXPECT_TRUE(Menus().ExtrasMenu()->m_ChildrenMouseEventsDisabled) << "the row stopped the board";
  MenuMouse::Click(kRightTasselX, kRightTasselY);
  EXPECT_EQ(menu.m_CurrentPage, 0);
  MenuClock::Step(1100);
  MenuMouse::Click(908 + 60, 701 + 36);  // Exit
  EXPECT_TRUE(Menus().ExtrasMenu()->m_ChildrenMouseEventsDisabled) << "until the fade-out ends";
  MenuClock::Step(600);
  EXPECT_EQ(Menus().UpsellMenu(), nullptr);
  EXPECT_FALSE(Menus().ExtrasMenu()->m_ChildrenMouseEventsDisabled);
}

}  // namespace
