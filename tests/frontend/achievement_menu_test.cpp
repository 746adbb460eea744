// The achievements page: which icon and description each place shows, the shrunk titles,
// the page's own achievement set when no profile is loaded, a short definition list, and
// the page's show and close over the extras board.
#include "frontend/achievement_menu.h"

#include "core/profile.h"
#include "frontend/extras_menu.h"
#include "frontend/menu_widgets.h"
#include "menu_world.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "services/achievements.h"

namespace {

using menu_test::MenuClock;
using menu_test::MenuMouse;
using menu_test::MenuWorld;

constexpr int kExitX = 908 + 60, kExitY = 701 + 36;

// Each element of the node's text becomes one char, so the comparison suits the plain ASCII labels
// used here.
std::string Text(const TTextSceneNode* node) { return std::string(node->m_Text.begin(), node->m_Text.end()); }

// Tests write the definitions first, then load a profile if they want one, and open the page last.
// The page takes its achievements from the loaded profile, or makes its own set when there is
// none.
class AchievementMenuTest : public MenuWorld {
 protected:
  // Achievements.xml with n entries "Ach<k>", icons "DATA\ART\UI\Achievements\Ach<k>.png";
  // the odd ones keep their description hidden.
  void WriteDefinitions(int n) {
    // The XML comment sits among the entries, so a count of exactly n also shows that the reader
    // skips it.
    std::string xml = "<?xml version=\"1.0\"?>\n<Achievements>\n  <!-- a comment is no achievement -->\n";
    for (int k = 0; k < n; ++k)
      xml += "  <Achievement Name=\"Ach" + std::to_string(k) + "\" Icon=\"DATA\\ART\\UI\\Achievements\\Ach" +
             std::to_string(k) + ".png\"" + (k % 2 == 1 ? " Hidden=\"true\"" : "") + "/>\n";
    WriteWholeFile(content_ / "data/Achievements.xml", xml + "</Achievements>\n");
  }
  // The extras board faded in, then the page opened from its row.
  TAchievementMenu& OpenPage() {
    ShowTitle();
    Menus().ShowExtrasMenu();
    // The board gets 600 ms to finish its fade-in before its row is used.
    MenuClock::Step(600);
    // The row's handler is called directly with no sender, so opening the page does not depend on
    // where the mouse is.
    Menus().ExtrasMenu()->OnAchivementButtonPressed(nullptr);
    MenuClock::Frame();
    // The reference is good only while the page is open. Once it has faded out, the menus return
    // null for it.
    return *Menus().AchievmentMenu();
  }
};

// An earned achievement keeps its path unchanged. Otherwise the path is cut at its first dot, even
// one in a folder name, and "_Off.png" is added: "DATA\ART\v1.2\Star.png" gives
// "DATA\ART\v1_Off.png". A path with no dot loses everything and leaves just "_Off.png".
TEST_F(AchievementMenuTest, TheIconIsTheEarnedOneOrThePathCutAtItsFirstDotWithOff) {
  struct Row {
    const char* icon;
    bool earned;
    const char* shown;
  };
  const Row rows[] = {
      {"DATA\\ART\\Icons\\Star.png", true, "DATA\\ART\\Icons\\Star.png"},
      {"DATA\\ART\\Icons\\Star.png", false, "DATA\\ART\\Icons\\Star_Off.png"},
      {"DATA\\ART\\v1.2\\Star.png", false, "DATA\\ART\\v1_Off.png"},
      {"DATA\\ART\\Icons\\Star", false, "_Off.png"},
      {"", false, "_Off.png"},
  };
  for (const Row& row : rows) {
    TAchievement achievement("A", row.icon, false);
    achievement.m_Completed = row.earned;
    EXPECT_EQ(AchievementIconFile(achievement), row.shown) << row.icon << (row.earned ? " earned" : "");
  }
}

TEST_F(AchievementMenuTest, HiddenDescriptionsStayHiddenUntilEarnedAndLongTitlesShrinkTo190) {
  struct Row {
    bool hidden, earned;
    const char* description;
  };
  const Row rows[] = {
      {false, false, "Quill_Description"},
      {false, true, "Quill_Description"},
      {true, false, "HiddenDescription"},
      {true, true, "Quill_Description"},
  };
  for (const Row& row : rows) {
    TAchievement achievement("Quill", "x.png", row.hidden);
    // The completed flag is set before the item is built, since the item's texts are read straight
    // after construction.
    achievement.m_Completed = row.earned;
    TAchievementMenuItem item(achievement);
    EXPECT_EQ(Text(item.m_AchievementLabel), "Quill");
    EXPECT_EQ(Text(item.m_AchievementDescription), row.description) << row.hidden << row.earned;
    EXPECT_EQ(item.m_AchievementLabel->Transform()->m_Scale.X(), 1.0f) << "a short title keeps its size";
  }
  // The harness's labels are their keys: a long name is a long title.
  TAchievement longOne("AVeryLongAchievementNameThatRunsFarPastTheColumn", "x.png", false);
  TAchievementMenuItem item(longOne);
  // The width as drawn, with the node's scale.
  EXPECT_LT(item.m_AchievementLabel->Transform()->m_Scale.X(), 1.0f);
  // The title is scaled to fit the column exactly, and by the same factor on both axes so the
  // letters keep their shape. A title 380 wide, for instance, would get a scale of 0.5 to reach
  // 190.
  EXPECT_NEAR(item.m_AchievementLabel->GetTextWidth(), kAchievementTitleWidth, 0.01f);
  EXPECT_EQ(item.m_AchievementLabel->Transform()->m_Scale.X(), item.m_AchievementLabel->Transform()->m_Scale.Y());
}

// With no profile loaded the page must hold its own set, and Achievements() must point at that
// one. The rest follows one full visit: shown at once, left by the exit, faded out and removed.
TEST_F(AchievementMenuTest, WithoutAProfileThePageOwnsAFreshSetAndClosesBackToTheBoard) {
  WriteDefinitions(15);
  TAchievementMenu& page = OpenPage();
  ASSERT_NE(page.m_AchivementManager, nullptr);
  EXPECT_EQ(page.Achievements(), page.m_AchivementManager.get());
  EXPECT_EQ(page.m_AchivementManager->Count(), 15);
  // Shown at once, the board hidden under it, nothing earned.
  EXPECT_EQ(page.Transform()->m_Alpha, 1.0f);
  EXPECT_TRUE(page.Transform()->Visible());
  EXPECT_FALSE(Menus().ExtrasMenu()->Transform()->Visible());
  EXPECT_EQ(NumMenusOpen, 1) << "the page is not counted";
  for (int k = 0; k < kAchievementPlaces; ++k) {
    ASSERT_NE(page.m_Items[k], nullptr) << k;
    // Places fill down a column of five before moving right. Place 7 is in column 1, row 2, so it
    // sits at x = 94 + 293 = 387 and y = 118 + 240 = 358.
    EXPECT_EQ(page.m_Items[k]->Transform()->m_Position.X(), 94.0f + 293.0f * (k / 5)) << k;
    EXPECT_EQ(page.m_Items[k]->Transform()->m_Position.Y(), 118.0f + 120.0f * (k % 5)) << k;
    EXPECT_EQ(Text(page.m_Items[k]->m_AchievementDescription),
              k % 2 == 1 ? std::string("HiddenDescription") : "Ach" + std::to_string(k) + "_Description");
  }
  MenuMouse::Click(kExitX, kExitY);
  EXPECT_TRUE(Menus().ExtrasMenu()->Transform()->Visible()) << "the board is back as the page starts to leave";
  EXPECT_LT(page.Transform()->m_Alpha, 1.0f);
  // The exit does nothing during the fade-out.
  MenuMouse::Click(kExitX, kExitY);
  // The page still exists after the second click, because it is removed only when its fade-out
  // ends.
  EXPECT_EQ(Menus().AchievmentMenu(), &page);
  MenuClock::Step(600);
  // From here the page is gone and its reference must not be used again.
  EXPECT_EQ(Menus().AchievmentMenu(), nullptr);
  EXPECT_EQ(NumMenusOpen, 1);
  EXPECT_TRUE(Menus().ExtrasMenu()->Transform()->Visible());
}

TEST_F(AchievementMenuTest, WithAProfileThePageShowsItsAchievementsAndOwnsNone) {
  WriteDefinitions(15);
  SaveProfile("Anna");
  ASSERT_TRUE(profiles->LoadProfile("Anna", true));
  TAchievementManager* own = profiles->currProfile->m_AchievementManager.get();
  ASSERT_NE(own, nullptr);
  // Achievement 3 is odd and so hidden by definition. Earning it before the page opens reveals its
  // description, while achievement 1, also hidden but not earned, stays covered.
  own->GetAchievement(3)->m_Completed = true;
  TAchievementMenu& page = OpenPage();
  // The page's own set stays null, so it reads the profile's manager and does not keep a second
  // copy that could differ from it.
  EXPECT_EQ(page.m_AchivementManager, nullptr);
  EXPECT_EQ(page.Achievements(), own);
  EXPECT_EQ(Text(page.m_Items[3]->m_AchievementDescription), "Ach3_Description") << "earned: no longer hidden";
  EXPECT_EQ(Text(page.m_Items[1]->m_AchievementDescription), "HiddenDescription");
}

// Ten definitions fill the first ten places. The places from index 10 on stay null, so code that
// walks the items must check each one.
TEST_F(AchievementMenuTest, FewerDefinitionsThanPlacesShowWhatExistsAndLogIt) {
  WriteDefinitions(10);
  TAchievementMenu& page = OpenPage();
  int shown = 0;
  for (TAchievementMenuItem* item : page.m_Items) shown += item != nullptr ? 1 : 0;
  EXPECT_EQ(shown, 10);
  EXPECT_EQ(page.m_Items[10], nullptr);
  EXPECT_TRUE(log_.Has("Achievements: 10 defined, the page has 15 places"));
}

}  // namespace
