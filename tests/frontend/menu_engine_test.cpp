// The menu manager: screens built on their first Show and freed after their Unload, the
// counted-screen protocol, the opaque-screen test of the render, and the hanging stars.
#include "frontend/menu_engine.h"

#include <algorithm>
#include <array>

#include "core/frame_input.h"
#include "core/screen_state.h"
#include "core/world_events.h"

#include "frontend/achievement_menu.h"
#include "frontend/concept_art_menu.h"
#include "frontend/extras_menu.h"
#include "frontend/wallpaper_menu.h"
#include "frontend/menu_count.h"
#include "frontend/menu_stars.h"
#include "frontend/profile_select_menu.h"
#include "frontend/help_menu.h"
#include "frontend/options_menu.h"
#include "frontend/pause_menu.h"
#include "frontend/quit_menu.h"
#include "frontend/language_menu.h"
#include "frontend/smart_guide.h"
#include "frontend/sound_menu.h"
#include "frontend/upsell_menu.h"
#include "menu_world.h"
#include "scene/animation/path_anims.h"
#include "scene/nodes/scene_node.h"
#include "services/cutscene_player.h"
#include "platform/utilities.h"

namespace {

using menu_test::MenuClock;
using menu_test::MenuWorld;

using MenuEngineTest = MenuWorld;

bool IsChildOf(const TBaseSceneNode* node, const TBaseSceneNode* parent) {
  const auto& children = parent->Children();
  return std::find(children.begin(), children.end(), node) != children.end();
}

TEST_F(MenuEngineTest, CreateHangsTheRootAndThenTheStarsUnderTheMenuLayer) {
  ASSERT_NE(ActiveMenuEngine, nullptr);
  EXPECT_EQ(GameEngine->MenuSystem(), ActiveMenuEngine);
  const auto& children = MenuLayer->Children();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0], Menus().Root());
  EXPECT_EQ(children[1], Menus().MenuStars());
  EXPECT_FALSE(Menus().MenuStars()->Transform()->Visible());
  for (TBaseSceneNode* screen : std::initializer_list<TBaseSceneNode*>{
           Menus().OptionsMenu(), Menus().QuitMenu(), Menus().PauseMenu(), Menus().HelpMenu(), Menus().MainMenu(),
           Menus().ExtrasMenu(), Menus().ProfileSelectMenu(), Menus().ConceptArtMenu(), Menus().WallPaperMenu(),
           Menus().LanguageMenu(), Menus().SmartGuide(), Menus().SoundMenu(), Menus().AchievmentMenu(),
           Menus().UpsellMenu()})
    EXPECT_EQ(screen, nullptr);
}

TEST_F(MenuEngineTest, ShowBuildsTheTitleOnceAndUnloadLetsTheNextShowBuildANewOne) {
  Menus().ShowMainMenu();
  TMainMenu* first = Title();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(IsChildOf(first, Menus().Root()));
  const size_t start = log_.Find("Menu System: Start");
  const size_t upload = log_.Find("Load Image into VRAM");
  const size_t shown = log_.Find("Menu System: Show Main Menu");
  const size_t end = log_.Find("Menu System: End");
  ASSERT_NE(end, std::string::npos);
  EXPECT_LT(start, upload);
  EXPECT_LT(upload, shown);
  EXPECT_LT(shown, end);

  Menus().ShowMainMenu();
  EXPECT_EQ(Title(), first);
  EXPECT_EQ(LogCount("Load Image into VRAM"), 1);
  EXPECT_EQ(LogCount("Menu System: End"), 2);

  // The unload asked from the screen's own update: the field is cleared and the node
  // leaves the tree at once; the clean-up manager frees it after the frame.
  Menus().UnloadMainMenu();
  EXPECT_EQ(Title(), nullptr);
  EXPECT_TRUE(Menus().Root()->Children().empty());
  MenuClock::Frame();
  Menus().ShowMainMenu();
  ASSERT_NE(Title(), nullptr);
  EXPECT_EQ(LogCount("Load Image into VRAM"), 2);
  EXPECT_EQ(LogCount("Main Menu Create5"), 2);
  // A second unload of a field that is nil does nothing.
  Menus().UnloadMainMenu();
  Menus().UnloadMainMenu();
  EXPECT_EQ(Title(), nullptr);
}

// The credits that the title's extras start leave the title's buttons deaf; a skip (Escape)
// hands the title, as the menu engine names it, the mouse again.
TEST_F(MenuEngineTest, ASkippedCutsceneGivesTheRealTitleTheMouseAgain) {
  EXPECT_EQ(Menus().TitleScreenNode(), nullptr) << "no title before it is shown";
  ShowTitle();
  ASSERT_EQ(Menus().TitleScreenNode(), Title());
  Title()->m_ChildrenMouseEventsDisabled = true;
  CurrentCutsceneName = "DATA\\Cutscenes\\Credits.cutscene";
  CutsceneFrames = {{100, 0}};
  CutsceneIsMovie = false;
  CutsceneRunning = true;
  CutsceneFrameIndex = 0;
  CutsceneFrameTime = 0.0f;
  FrameDuration = 10;
  FrameKeyReleased[27] = true;
  UpdateCutsceneFrame();
  FrameKeyReleased[27] = false;
  EXPECT_FALSE(CutsceneRunning);
  EXPECT_FALSE(Title()->m_ChildrenMouseEventsDisabled);
  CurrentCutsceneName.clear();
  CutsceneFrames.clear();
}

TEST_F(MenuEngineTest, TheSoundTrackAndOtherGamesScreensAreBuiltOnTheirFirstShowAndFreedByTheirUnload) {
  ShowTitle();
  struct Row {
    const char* field;
    std::function<void()> show, unload;
    std::function<TBaseSceneNode*()> screen;
  };
  const std::vector<Row> rows = {
      {"m_SoundMenu", [this] { Menus().ShowSoundMenu(); }, [this] { Menus().UnloadSoundMenu(); },
       [this]() -> TBaseSceneNode* { return Menus().SoundMenu(); }},
      {"m_UpsellMenu", [this] { Menus().ShowUpsellMenu(); }, [this] { Menus().UnloadUpsellMenu(); },
       [this]() -> TBaseSceneNode* { return Menus().UpsellMenu(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    row.show();
    TBaseSceneNode* built = row.screen();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetParent(), Menus().Root());
    EXPECT_TRUE(built->Transform()->Visible());
    row.show();  // a second Show keeps the same screen
    EXPECT_EQ(row.screen(), built);
    row.unload();
    EXPECT_EQ(row.screen(), nullptr);
    MenuClock::Frame();  // the clean-up manager frees it
  }
}

TEST_F(MenuEngineTest, OnlyAPauseOptionsOrHelpScreenAtAlphaExactlyOneHidesTheGame) {
  EXPECT_FALSE(Menus().IsPauseOptionsOrHelpActiveVisible());
  // The three screens as their Show operations build them, one at a time.
  const std::vector<std::function<TBaseSceneNode*()>> screens = {
      [this]() -> TBaseSceneNode* { Menus().ShowPauseMenu(); return Menus().PauseMenu(); },
      [this]() -> TBaseSceneNode* { Menus().ShowOptionsMenu(); return Menus().OptionsMenu(); },
      [this]() -> TBaseSceneNode* { Menus().ShowHelpMenu(); return Menus().HelpMenu(); },
  };
  for (const auto& show : screens) {
    TBaseSceneNode* screen = show();
    ASSERT_NE(screen, nullptr);
    MenuClock::Step(600);
    for (const auto& [alpha, visible, expected] : std::vector<std::tuple<float, bool, bool>>{
             {1.0f, true, true}, {0.999f, true, false}, {1.0f, false, false}, {0.0f, true, false}}) {
      screen->Transform()->SetVisible(visible);
      screen->Transform()->m_Alpha = alpha;
      EXPECT_EQ(Menus().IsPauseOptionsOrHelpActiveVisible(), expected) << alpha << " " << visible;
    }
    // Closed again (a fade-out from alpha 1 frees it).
    screen->Transform()->SetVisible(true);
    screen->Transform()->m_Alpha = 1.0f;
    if (screen == Menus().PauseMenu()) {
      Menus().PauseMenu()->Close();
    } else if (screen == Menus().OptionsMenu()) {
      Menus().ShowOptionsMenu();
    } else {
      Menus().ShowHelpMenu();
    }
    MenuClock::Step(600);
    EXPECT_FALSE(Menus().IsPauseOptionsOrHelpActiveVisible());
  }
  EXPECT_EQ(NumMenusOpen, 0);
}

// Two counted screens that count in when shown and out when closed.
struct CountedScreen {
  bool counted = false;
};

TEST_F(MenuEngineTest, CountedScreensOpenedAndClosedInAnyOrderEndAtZeroWithNoMenuUp) {
  // Steps: +A, +B, -A, -B as letters; every order in which each screen opens before it
  // closes, plus repeated closes that must change nothing.
  const std::vector<std::string> orders = {"ABab", "ABba", "AaBb", "BAab", "BAba", "BbAa", "AabBb", "AaaBbb", "AABBab"};
  for (const std::string& order : orders) {
    SCOPED_TRACE(order);
    ASSERT_EQ(NumMenusOpen, 0);
    CountedScreen a, b;
    int expected = 0;
    for (char step : order) {
      CountedScreen& screen = (step == 'A' || step == 'a') ? a : b;
      const bool open = step == 'A' || step == 'B';
      const bool was = screen.counted;
      if (open) {
        CountIn(screen.counted);
        if (!was) ++expected;
      } else {
        CountOut(screen.counted);
        if (was) --expected;
      }
      EXPECT_EQ(NumMenusOpen, expected);
      MenuClock::Frame();  // the engine keeps the flag up while the count is above 0
      EXPECT_EQ(MenuOpen, expected > 0);
    }
    EXPECT_EQ(NumMenusOpen, 0);
    EXPECT_FALSE(MenuOpen);
  }
}

TEST_F(MenuEngineTest, TheCountNeverGoesBelowZero) {
  bool counted = true;  // a screen that believes it counted while the count says 0
  NumMenusOpen = 0;
  MenuOpen = true;
  CountOut(counted);
  EXPECT_EQ(NumMenusOpen, 0);
  EXPECT_FALSE(MenuOpen);
  EXPECT_FALSE(counted);
  EXPECT_TRUE(log_.Has("Menu System: open menu count below 0"));
}

TEST_F(MenuEngineTest, StarsDescendToTwoHundredEightyAndPlayTheirSoundOncePerShow) {
  TMenuStars& stars = *Menus().MenuStars();
  const int before = SoundsPlayed();
  Menus().ShowStars();
  EXPECT_EQ(SoundsPlayed(), before + 1);
  EXPECT_TRUE(LastSoundWas("SFX_MenuStars"));
  EXPECT_TRUE(stars.Transform()->Visible());
  EXPECT_TRUE(stars.m_PathDown->IsRunning());
  MenuClock::Step(300);
  const float midway = stars.Transform()->m_Position.Y();
  EXPECT_GT(midway, 100.0f);
  EXPECT_LT(midway, 299.0f);
  MenuClock::Step(1000);
  EXPECT_FALSE(stars.m_PathDown->IsRunning());
  EXPECT_FLOAT_EQ(stars.Transform()->m_Position.Y(), 280.0f);

  Menus().HideStars();
  MenuClock::Step(200);
  EXPECT_TRUE(stars.Transform()->Visible());
  Menus().ShowStars();  // during the ascent: turns back from where the stars are
  EXPECT_EQ(SoundsPlayed(), before + 2);
  EXPECT_TRUE(stars.Transform()->Visible());
  EXPECT_LT(stars.Transform()->m_Position.Y(), 280.0f);
  MenuClock::Step(1000);
  EXPECT_FLOAT_EQ(stars.Transform()->m_Position.Y(), 280.0f);

  // A hide during the descent ends the descent too: the stars take the stop and rise
  // from there.
  stars.Transform()->m_Position.SetY(-38.0f);
  Menus().ShowStars();
  MenuClock::Step(160);
  EXPECT_LT(stars.Transform()->m_Position.Y(), 100.0f);
  Menus().HideStars();
  EXPECT_FLOAT_EQ(stars.Transform()->m_Position.Y(), 280.0f);
  MenuClock::Step(100);
  EXPECT_LT(stars.Transform()->m_Position.Y(), 280.0f);
  EXPECT_GT(stars.Transform()->m_Position.Y(), 200.0f);
  MenuClock::Step(2000);
  EXPECT_FALSE(stars.Transform()->Visible());
  EXPECT_FLOAT_EQ(stars.Transform()->m_Position.Y(), -38.0f);
}

TEST_F(MenuEngineTest, StarsHangTheirWiresUnderTheOrnamentsWithTheirFrameTimes) {
  TMenuStars& stars = *Menus().MenuStars();
  const std::vector<TBaseSceneNode*> order = {stars.m_LeftStarString, stars.m_LeftStar, stars.m_MoonString, stars.m_Moon,
                                              stars.m_MidStarString, stars.m_MidStar, stars.m_RightStarString,
                                              stars.m_RightStar};
  EXPECT_EQ(stars.Children(), order);
  struct Row {
    TSceneNode* node;
    int frames, ms;
    float x, y;
  };
  for (const Row& row : {Row{stars.m_LeftStar, 16, 33, 328, -38}, Row{stars.m_Moon, 12, 75, 378, -248},
                         Row{stars.m_MidStar, 16, 53, 609, -274}, Row{stars.m_RightStar, 16, 45, 662, -200}}) {
    SCOPED_TRACE(row.node->Name());
    TVisual* visual = row.node->GetCurrentVisual();
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(visual->NumFrames(), row.frames);
    EXPECT_EQ(visual->FrameDuration(), row.ms);
    EXPECT_TRUE(visual->m_Bounce);
    EXPECT_TRUE(row.node->m_Smoothed);
    EXPECT_FLOAT_EQ(row.node->Transform()->m_Position.X(), row.x);
    EXPECT_FLOAT_EQ(row.node->Transform()->m_Position.Y(), row.y);
  }
  EXPECT_EQ(stars.m_LeftStarString->GetCurrentVisualHeight(), 260);
}

}  // namespace
