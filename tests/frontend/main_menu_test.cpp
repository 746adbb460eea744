// The title screen in stepped frames: its fades, its controls that answer only while it
// waits, the quit fade, the cut-scene, the language controls and the Play stars.
#include "frontend/main_menu.h"

#include "core/profile.h"
#include "frontend/menu_widgets.h"
#include "services/music_manager.h"
#include "menu_world.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/particles/particle_emitter_group.h"

namespace {

using menu_test::MenuClock;
using menu_test::MenuMouse;
using menu_test::MenuWorld;

// Helpers on top of the menu world for a test that acts on the title: where a text control lies, a
// click on it, and the root's alpha, which follows the fades.
class TitleTest : public MenuWorld {
 protected:
  // The middle of a text control in design units.
  static std::pair<int, int> Centre(const TTextControl* control) {
    // The text box is relative to the control, so its middle is scaled and then added to the
    // position: at X 100 with scale 0.5 and a box from 0 to 80, the result is 120. The control
    // needs a text box, as the pointer is dereferenced unchecked.
    const TVec3& at = control->Transform()->m_Position;
    const TBoundingBox& box = *control->m_TextBoundingBox;
    const float scale = control->Transform()->m_Scale.X();
    return {static_cast<int>(at.X() + scale * (box.m_Min.X() + box.m_Max.X()) / 2),
            static_cast<int>(at.Y() + scale * (box.m_Min.Y() + box.m_Max.Y()) / 2)};
  }
  // The click goes to the place on the screen whether or not the control listens, so the same
  // helper serves for deaf controls.
  void ClickOn(const TTextControl* control) {
    const auto [x, y] = Centre(control);
    MenuMouse::Click(x, y);
  }
  // Looks the title up again at each call, so it may only be used while a title exists, not after
  // its fade-out has freed it.
  float Alpha() { return Title()->m_Root->Transform()->m_Alpha; }
};

// ShowTitle(false) hands the title over at the very start of its fade-in, which the first checks
// rely on.
TEST_F(TitleTest, FadesInOverHalfASecondDeafUntilItWaits) {
  TMainMenu& title = ShowTitle(false);
  EXPECT_EQ(title.stage, TFadeIn);
  EXPECT_TRUE(title.m_Root->Transform()->Visible());
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
  MenuClock::Frame();
  EXPECT_FALSE(title.m_PlayButton->m_IsExecutingMouseEvents);
  // Controls pressed in the fade do nothing, the Extras button and its like included.
  ClickOn(title.m_ExtrasButton);
  ClickOn(title.m_PlayButton);
  EXPECT_FALSE(log_.Has("Play Button Pressed"));
  EXPECT_EQ(Menus().ExtrasMenu(), nullptr);
  // The frame and the two clicks above are counted as 7 frames of 16 ms, 112 in all, so 138 more
  // reach 250 ms, the middle of the half-second fade. The tolerance of 0.05 stands for 25 ms, a
  // little more than one frame.
  MenuClock::Step(250 - 7 * 16);
  EXPECT_NEAR(Alpha(), 0.5f, 0.05f);
  EXPECT_EQ(title.stage, TFadeIn);
  MenuClock::Step(300);
  EXPECT_EQ(title.stage, TWait);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
  // The controls have different types, and a braced list in a range-for needs a single one, hence
  // the casts to the common base.
  for (TBaseSceneNode* control : {static_cast<TBaseSceneNode*>(title.m_PlayButton), static_cast<TBaseSceneNode*>(title.m_OptionsButton),
                                  static_cast<TBaseSceneNode*>(title.m_QuitButton), static_cast<TBaseSceneNode*>(title.m_ExtrasButton),
                                  static_cast<TBaseSceneNode*>(title.m_ChangePlayerButton)})
    EXPECT_TRUE(control->GetIsExecutingMouseEvents());
  EXPECT_EQ(NumMenusOpen, 0) << "the title is not a counted screen";
  ClickOn(title.m_ExtrasButton);
  ASSERT_NE(Menus().ExtrasMenu(), nullptr);
  // The board gives the title its mouse back when it closes.
  EXPECT_TRUE(title.m_ChildrenMouseEventsDisabled);
  EXPECT_EQ(NumMenusOpen, 1);
}

// The quit comes 200 ms into the fade-in, while the title is still partly transparent and has not
// reached its waiting stage.
TEST_F(TitleTest, QuitInTheFadeInEndsTheMainLoopHalfASecondLaterAndFreesTheTitle) {
  TMainMenu& title = ShowTitle(false);
  MenuClock::Step(200);
  title.QuitGame();
  EXPECT_EQ(title.stage, TFadeOut);
  MenuClock::Frame();
  EXPECT_GT(Alpha(), 0.9f) << "a new timer: the fade-out starts from the top";
  EXPECT_FALSE(title.m_PlayButton->m_IsExecutingMouseEvents);
  // With the frame before it this makes about 416 ms of fade-out, short of the half second, so the
  // loop must still run. The next 200 ms go past the end.
  MenuClock::Step(400);
  EXPECT_TRUE(GameRunning);
  ASSERT_NE(Title(), nullptr);
  MenuClock::Step(200);
  EXPECT_FALSE(GameRunning);
  // The title is gone by now and the local reference dangles, so only Title() and the root are
  // asked from here on.
  EXPECT_EQ(Title(), nullptr);
  EXPECT_TRUE(Menus().Root()->Children().empty());
}

TEST_F(TitleTest, ShowDuringTheFadeOutRestartsTheFadeInAndKeepsTheScreen) {
  TMainMenu& title = ShowTitle();
  title.QuitGame();
  MenuClock::Step(200);
  Menus().ShowMainMenu();
  EXPECT_EQ(Title(), &title);
  EXPECT_EQ(title.stage, TFadeIn);
  // The restarted fade-in has to withdraw the pending quit as well. The 600 ms below outlast a
  // whole fade, and GameRunning still being true shows that no quit was left behind.
  EXPECT_FALSE(title.mustQuit);
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
  MenuClock::Step(600);
  EXPECT_EQ(title.stage, TWait);
  EXPECT_TRUE(GameRunning);
  // A Show while it waits changes nothing.
  Menus().ShowMainMenu();
  EXPECT_EQ(title.stage, TWait);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
}

// The title takes up the flag in its frame update, so each change of CutsceneRunning needs one
// frame before the visibility follows.
TEST_F(TitleTest, HiddenWhileACutscenePlaysAndBackWhileItWaits) {
  TMainMenu& title = ShowTitle();
  CutsceneRunning = true;
  MenuClock::Frame();
  EXPECT_FALSE(title.m_Root->Transform()->Visible());
  CutsceneRunning = false;
  MenuClock::Frame();
  EXPECT_TRUE(title.m_Root->Transform()->Visible());
}

TEST_F(TitleTest, LayoutPartsSitWhereTheyBelong) {
  TMainMenu& title = ShowTitle();
  EXPECT_EQ(title.m_Background->Name(), "Background");
  EXPECT_EQ(title.m_Root->Children().front(), title.m_Background);
  TVisual* flag = title.m_FlagAnim->GetCurrentVisual();
  ASSERT_NE(flag, nullptr);
  // Ten frames of 60 ms make one pass of the flag last 600 ms.
  EXPECT_EQ(flag->NumFrames(), 10);
  EXPECT_EQ(flag->FrameDuration(), 60);
  EXPECT_EQ(title.m_PlayButton->m_Text, u"UI_MAIN_MENU_PLAY");
  EXPECT_EQ(title.m_CopyRight->m_Text, u"TWK_CPRGHT");
  EXPECT_EQ(title.m_Version->m_Text, u"1.1");
  // The collector's edition title is centred at (512, 37) with its stars 20 beside it.
  ASSERT_NE(title.m_CollectorsEditionTitle, nullptr);
  // Half the title picture's width is 150 here, which puts the stars at 342 and 682.
  EXPECT_FLOAT_EQ(title.m_CollLeftStar->Transform()->m_Position.X(), 512 - 150 - 20);
  EXPECT_FLOAT_EQ(title.m_CollRightStar->Transform()->m_Position.X(), 512 + 150 + 20);
  // Each carrier holds its emitter, started; a missing particle file only logs.
  for (TBaseSceneNode* carrier : {title.m_Fog, title.m_Motes, title.m_Birds}) EXPECT_NE(carrier, nullptr);
  EXPECT_TRUE(log_.Has("Main Menu Create5"));
}

TEST_F(TitleTest, PlayStarsFollowThePlayTextSymmetrically) {
  TMainMenu& title = ShowTitle();
  const auto expectBeside = [&title] {
    // The width is measured anew at each call, so the same check holds for the short and the long
    // label. A width of 100 would put the stars at 442 and 582.
    const float p = title.m_PlayButton->GetTextWidth();
    // Without this an unmeasured text of width 0 would pass, with the stars at 492 and 532.
    EXPECT_GT(p, 0.0f);
    EXPECT_FLOAT_EQ(title.m_LeftPlayStar->Transform()->m_Position.X(), 512 - p / 2 - 20);
    EXPECT_FLOAT_EQ(title.m_RightPlayStar->Transform()->m_Position.X(), 512 + p / 2 + 20);
    EXPECT_FLOAT_EQ(title.m_LeftPlayStar->Transform()->m_Position.Y(), 625);
  };
  expectBeside();
  // With the main quest finished the longer label moves the stars apart.
  const float plain = title.m_RightPlayStar->Transform()->m_Position.X();
  SaveProfile("Anna");
  profiles->LoadProfile("Anna", true);
  ASSERT_NE(profiles->currProfile, nullptr);
  // The flag belongs to the current profile, which is why one is saved and loaded first. Setting
  // it does not touch the label; the check called next does.
  profiles->currProfile->m_MainQuestFinished = true;
  title.CheckPlayCollectorsEdition();
  EXPECT_EQ(title.m_PlayButton->m_Text, u"UI_MAIN_MENU_PLAY_COLLECTORS_EDITION");
  EXPECT_GT(title.m_RightPlayStar->Transform()->m_Position.X(), plain);
  // Equal distances on both sides of 512 add up to twice 512, whatever the label's width.
  EXPECT_FLOAT_EQ(title.m_LeftPlayStar->Transform()->m_Position.X() + title.m_RightPlayStar->Transform()->m_Position.X(),
                  1024.0f);
  expectBeside();
  // A language switch shows the plain label until the next check.
  title.OnLanguageChanged();
  EXPECT_EQ(title.m_PlayButton->m_Text, u"UI_MAIN_MENU_PLAY");
}

TEST_F(TitleTest, ThePlayerNameShowsTheStartProfileOnlyWhenTheListHoldsIt) {
  SaveProfile("Anna");
  StartProfileName = "Bert";
  TMainMenu& title = ShowTitle();
  EXPECT_EQ(title.m_PlayerName->m_Text, u"");
  // A Show changes nothing while the title waits, so the test first sends it into the fade-out.
  // The Show below then starts the title again and the new start profile is looked up.
  title.QuitGame();
  MenuClock::Step(100);
  StartProfileName = "Anna";
  Menus().ShowMainMenu();
  EXPECT_EQ(title.m_PlayerName->m_Text, u"Anna");
  EXPECT_FLOAT_EQ(title.m_PlayerName->Transform()->Red(), 213 / 255.0f);
}

// Adds nothing: it runs on the menu world's default language count, which its test asserts to be
// one.
class OneLanguageTitleTest : public TitleTest {};
class TwoLanguageTitleTest : public TitleTest {
 protected:
  // googletest runs the constructor before SetUp, so the count is in place before any set-up code
  // runs.
  TwoLanguageTitleTest() { languages = 2; }
};

TEST_F(OneLanguageTitleTest, HasNoFlagAndTheVersionSitsLow) {
  ASSERT_EQ(GetNumLanguages(), 1);
  TMainMenu& title = ShowTitle();
  EXPECT_EQ(title.m_LanguageButton, nullptr);
  EXPECT_EQ(title.m_ChangeLanguage, nullptr);
  EXPECT_FLOAT_EQ(title.m_Version->Transform()->m_Position.Y(), 726);
  EXPECT_FLOAT_EQ(title.m_Version->Transform()->m_Alpha, 0.5f);
  // Called directly, as there is no button to click. With one language it must not even get as far
  // as reporting a menu that is not built.
  title.OnLanguageButtonPressed();
  EXPECT_FALSE(log_.Has("m_LanguageMenu not built"));
}

TEST_F(TwoLanguageTitleTest, HasAFlagPerLanguageThatLightsUpAndTheVersionSitsHigher) {
  ASSERT_EQ(GetNumLanguages(), 2);
  TMainMenu& title = ShowTitle();
  ASSERT_NE(title.m_LanguageButton, nullptr);
  ASSERT_NE(title.m_ChangeLanguage, nullptr);
  EXPECT_FLOAT_EQ(title.m_Version->Transform()->m_Position.Y(), 700);
  EXPECT_EQ(title.m_LanguageButton->CurrentVisualName(), "EN");
  EXPECT_NE(title.m_LanguageButton->GetVisual("SE"), nullptr);
  EXPECT_EQ(title.m_ChangeLanguage->m_Text, u"UI_MAIN_MENU_SET_LANGUAGE");
  // The flag is dim at 0.3 when idle and 0.8 under the pointer; the label beside it takes its
  // highlight colour from the same hover.
  EXPECT_FLOAT_EQ(title.m_LanguageButton->Transform()->m_Alpha, 0.3f);
  MenuMouse::MoveTo(30, 720);
  EXPECT_FLOAT_EQ(title.m_LanguageButton->Transform()->m_Alpha, 0.8f);
  EXPECT_FLOAT_EQ(title.m_ChangeLanguage->Transform()->Red(), 213 / 255.0f);
  MenuMouse::MoveTo(600, 300);
  EXPECT_FLOAT_EQ(title.m_LanguageButton->Transform()->m_Alpha, 0.3f);
  MenuMouse::Click(30, 720);
  EXPECT_NE(Menus().LanguageMenu(), nullptr) << "the language screen opens";
  // The pointer still rests on the flag after the click, yet the flag is dim again once the
  // language screen has opened.
  EXPECT_FLOAT_EQ(title.m_LanguageButton->Transform()->m_Alpha, 0.3f);
  // A switch to the other language turns the flag to it.
  CurrentLanguageCode = "SE";
  // The language code has to be set before this call, which makes the title pick the flag and the
  // title picture for it.
  Menus().OnLanguageChanged();
  EXPECT_EQ(title.m_LanguageButton->CurrentVisualName(), "SE");
  // The other language's title picture is wider, with a half width of 180 instead of 150, so the
  // right star moves from 682 to 712.
  EXPECT_FLOAT_EQ(title.m_CollRightStar->Transform()->m_Position.X(), 512 + 180 + 20);
}

}  // namespace

namespace {

// The title starts its own music: the "MAIN_MENU" sequence of the world's music list.
TEST_F(TitleTest, StartsTheMainMenuMusic) {
  std::filesystem::create_directories(ContentRoot() + "/data/music");
  // The list must be on disk before LoadSequences below reads it, and the sequence must be known
  // before its assets are loaded.
  WriteWholeFile(ContentRoot() + "/data/music/MusicSequences.xml",
                 "<MusicSequences><Sequence name=\"MAIN_MENU\"><Track name=\"Title\" isLooping=\"true\">"
                 "<Layer fileName=\"data\\sfx\\silent.ogg\"/></Track></Sequence></MusicSequences>");
  TMusicManager* music = GameEngine->MusicManager();
  ASSERT_NE(music, nullptr);
  // What the manager does when it is built, on a world whose music list exists.
  music->LoadSequences();
  music->LoadSequenceAssets("MAIN_MENU");
  ASSERT_NE(music->GetSequence("MAIN_MENU"), nullptr);
  // Checked after the loading and before the title is shown, so that the change below can only
  // come from ShowTitle.
  EXPECT_EQ(music->CurrSequenceID(), "");
  // The title is left in its fade-in: the music starts with the Show and does not wait for the
  // fade to end.
  ShowTitle(false);
  EXPECT_EQ(music->CurrSequenceID(), "MAIN_MENU") << "the title's sequence started and is current";
  EXPECT_EQ(music->GetCurrentTrackID(), 0);
}

}  // namespace
