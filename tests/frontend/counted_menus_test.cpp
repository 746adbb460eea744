// The counted menu screens (pause, quit, help, options with its sliders and boxes, the
// language screen and the smart guide) in stepped frames, with clicks through the real
// mouse handler: the open-menu count, the fades, what each control applies and what is
// saved.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_main.h"
#include "core/game_settings.h"
#include "core/profile.h"
#include "core/profile_engine.h"
#include "core/save_state_registries.h"
#include "core/world.h"
#include "frontend/help_menu.h"
#include "frontend/language_menu.h"
#include "frontend/menu_stars.h"
#include "frontend/menu_widgets.h"
#include "frontend/option_controls.h"
#include "frontend/options_menu.h"
#include "frontend/pause_menu.h"
#include "frontend/quit_menu.h"
#include "frontend/smart_guide.h"
#include "menu_world.h"
#include "scene/animation/mouse_anims.h"
#include "platform/d3d9/d3d9.h"
#include "platform/render/cursor_gamma.h"
#include "platform/render/d3d9_setup.h"
#include "platform/render/renderer.h"
#include "platform/render/renderer_restore.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "services/sound_manager.h"
#include "services/sound_wrp.h"
#include "services/video.h"
#include "vignettes/vignette_manager.h"

namespace counted_menus_test {
namespace {

using menu_test::MenuClock;
using menu_test::MenuMouse;
using menu_test::MenuWorld;

// Design-screen points of the controls; the boards' pages lie at (409, 185).
constexpr int kResumeX = 494, kResumeY = 308;
constexpr int kOptionsX = 494, kOptionsY = 349;
constexpr int kHelpX = 494, kHelpY = 388;
constexpr int kTitleX = 494, kTitleY = 428;
constexpr int kQuitX = 494, kQuitY = 469;
constexpr int kBackX = 640, kBackY = 532;  // the boards' Back (and the quit question's Cancel), right of Reset
constexpr int kOkX = 645, kOkY = 418;  // the quit question's OK hangs from the top
constexpr int kFullScreenX = 435, kFullScreenY = 449;
constexpr int kStretchX = 435, kStretchY = 473;
constexpr int kCursorBoxX = 435, kCursorBoxY = 497;
constexpr int kResetX = 420, kResetY = 515;
// A drag moves the knob by its left edge and keeps this offset under the pointer, so a target x is
// written as page x + knob x + 15: 409 + 175 + 15 = 599 puts the knob's edge at 175.
constexpr int kKnobGrip = 15;  // from the knob's left edge to the pointer
// Clicks are given in design-screen coordinates, so the page's top is added to the slider's place
// on the page: 185 + 82 + 20 = 287.
constexpr int kMusicKnobY = 185 + 82 + 20;
constexpr int kBrightnessKnobY = 185 + 209 + 20;

// Narrows the node's UTF-16 text one unit at a time, so the result is right for plain ASCII
// labels; a unit above 255 would lose its high byte.
std::string Text(const TTextSceneNode* node) {
  const std::u16string& wide = node->m_Text;
  return std::string(wide.begin(), wide.end());
}

// Adds to the menu world the globals that the options screen reads and changes. They are
// process-wide, so they are noted in SetUp and put back in TearDown; otherwise one test's
// brightness or window mode would decide how the next test's boxes start.
class CountedMenus : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    savedDesktopHeight_ = DesktopHeight;
    savedFullScreen_ = IsFullScreen;
    savedGamma_ = GameGamma;
    savedCursor_ = HardwareCursorOption;
    savedConfiguredFullScreen_ = ConfiguredFullScreen;
    // Tall enough for the full-screen box to be enabled, while windowed mode keeps the aspect box
    // disabled. Tests that need another start set these globals before they open the options.
    DesktopHeight = 1024;
    IsFullScreen = false;
    ConfiguredFullScreen = false;
  }
  void TearDown() override {
    // The world comes down first, so the globals go back to their old values when the menus of the
    // test can no longer act on them.
    MenuWorld::TearDown();
    DesktopHeight = savedDesktopHeight_;
    IsFullScreen = savedFullScreen_;
    GameGamma = savedGamma_;
    HardwareCursorOption = savedCursor_;
    ConfiguredFullScreen = savedConfiguredFullScreen_;
    // Stretch mode has no saved copy: it is set to true after each test, whatever it was before.
    SetStretchMode(true);
  }

  // The pause board as the tool bar opens it over play, faded in.
  TPauseMenu& OpenPause() {
    CurrentScreen = 2;
    Menus().ShowPauseMenu();
    // Long enough to finish the fade-in; at 200 the board is still between 0.2 and 0.7 alpha. The
    // returned reference is good until the board is closed and has faded out.
    MenuClock::Step(600);
    return *Menus().PauseMenu();
  }
  TOptionsMenu& OpenOptions() {
    Menus().ShowOptionsMenu();
    MenuClock::Step(600);
    return *Menus().OptionsMenu();
  }
  // Holds the left button on the point, moves to x on the same row frame by frame while
  // holding, and leaves the button held.
  static void PressAndDrag(int fromX, int y, int toX) {
    // The order matters: the button goes down on the knob and one frame runs there, so the knob is
    // gripped before the pointer jumps to its target. The frames after that carry the drag. The
    // caller ends it with Release.
    MenuMouse::MoveTo(fromX, y);
    MouseState.Left = true;
    MenuClock::Frame();
    MouseState.X = toX;
    MenuClock::Step(48);
  }
  static void Release() {
    // The button state is just a global, so a frame has to run before the controls notice that it
    // was let go.
    MouseState.Left = false;
    MenuClock::Frame();
  }
  static int KnobX(const TSliderControl& slider) {
    // Turns the knob's place on the page into the screen x at which to grip it. With the knob at
    // 10 + 165 * value, a value of 0.2 gives 43, and 409 + 43 + 15 = 467.
    return 409 + static_cast<int>(slider.Cursor()->Transform()->m_Position.X()) + kKnobGrip;
  }
  // Reads the file afresh on each call, so it shows what has been saved up to that moment and not
  // what the globals hold.
  std::string Settings() const { return ReadWholeFile(StorageFolder + "GameSettings.ini"); }

  int32_t savedDesktopHeight_ = 0;
  bool savedFullScreen_ = false;
  float savedGamma_ = 1.0f;
  bool savedCursor_ = false;
  bool savedConfiguredFullScreen_ = false;
};

// --- the count ---------------------------------------------------------------------------

TEST_F(CountedMenus, PauseThenQuitThenCancelThenResumeCountsUpAndBackToNothing) {
  OpenPause();
  EXPECT_EQ(NumMenusOpen, 1);
  EXPECT_TRUE(MenuOpen);
  EXPECT_TRUE(Menus().PauseMenu()->IsActiveVisible());

  MenuMouse::Click(kQuitX, kQuitY);
  ASSERT_NE(Menus().QuitMenu(), nullptr);
  EXPECT_EQ(NumMenusOpen, 2);
  EXPECT_EQ(profiles->Count("SaveCurrentProfile"), 1) << "Quit game saves before it asks";
  // The question is appended after the board, so it is drawn over it.
  const auto& children = Menus().Root()->Children();
  // Position among the root's children, where a later place means drawn on top. A node that is not
  // in the list would give the list's size, so the quit menu is asserted to exist before this is
  // used.
  const auto at = [&](TBaseSceneNode* node) { return std::find(children.begin(), children.end(), node) - children.begin(); };
  EXPECT_GT(at(Menus().QuitMenu()), at(Menus().PauseMenu()));

  // The question takes no answer until it has faded in, so the wait has to come before the click
  // on Cancel.
  MenuClock::Step(600);
  MenuMouse::Click(kBackX, kBackY);  // Cancel
  MenuClock::Step(200);
  EXPECT_TRUE(MenuOpen) << "the board is still counted while the question fades";
  MenuClock::Step(500);
  EXPECT_EQ(Menus().QuitMenu(), nullptr);
  EXPECT_EQ(NumMenusOpen, 1);
  EXPECT_TRUE(MenuOpen);
  EXPECT_TRUE(GameRunning);

  MenuMouse::Click(kResumeX, kResumeY);
  MenuClock::Step(700);
  EXPECT_EQ(NumMenusOpen, 0);
  EXPECT_FALSE(MenuOpen);
  EXPECT_EQ(Menus().PauseMenu(), nullptr);
  EXPECT_EQ(Menus().QuitMenu(), nullptr);
}

TEST_F(CountedMenus, ResumeDuringTheFadeInFadesOutFromWhereTheBoardIs) {
  CurrentScreen = 2;
  Menus().ShowPauseMenu();
  MenuClock::Step(200);
  TPauseMenu* pause = Menus().PauseMenu();
  const float reached = pause->Transform()->Alpha();
  // The two bounds prove that the board was caught in mid-fade; without them the checks below
  // could pass on a board that was already fully shown.
  ASSERT_GT(reached, 0.2f);
  ASSERT_LT(reached, 0.7f);
  Menus().ShowPauseMenu();  // while visible: nothing
  EXPECT_EQ(NumMenusOpen, 1);
  // Unlike the quit question, the pause board takes clicks while it is still fading in.
  MenuMouse::Click(kResumeX, kResumeY);
  const float closing = pause->Transform()->Alpha();
  // The limit lies 0.1 above the highest alpha accepted at the start (0.7), yet well below the 1.0
  // that a fade-out starting from the full board would show.
  EXPECT_LT(closing, 0.8f) << "no jump to 1 before the fade-out";
  MenuClock::Step(100);
  EXPECT_LT(pause->Transform()->Alpha(), closing);
  MenuClock::Step(400);
  EXPECT_EQ(Menus().PauseMenu(), nullptr);
  EXPECT_EQ(NumMenusOpen, 0);
  EXPECT_FALSE(MenuOpen);
}

// A looping sound that notes what the world looks like when it is told to fade out.
class ObservedLoop : public TSoundWrp {
 public:
  // Made as a looping sound at full volume. The callback may be empty; the fade checks for that
  // before it calls.
  explicit ObservedLoop(std::function<void()> onFadeOut)
      : TSoundWrp("data\\sfx\\silent.ogg", 1.0f, true), onFadeOut_(std::move(onFadeOut)) {}
  // Notes the duration and runs the callback before handing on to the real fade, so the callback
  // sees the world as it is when the order to fade arrives.
  void FadeOutSound(float durationMs, float targetVolume) override {
    fadeMs = durationMs;
    if (onFadeOut_) onFadeOut_();
    TSoundWrp::FadeOutSound(durationMs, targetVolume);
  }
  // Stays at -1 until a fade is asked for, which keeps "never told" apart from a fade of length 0.
  float fadeMs = -1.0f;

 private:
  std::function<void()> onFadeOut_;
};

// Back to the title over play: the script video stops, the close-ups go, the profile is
// saved, the title screen is launched, and then every sound fades out. The order is read
// at the save and at the playing sound's fade, from what has happened by then.
TEST_F(CountedMenus, MainMenuStopsTheWorldAndLeavesForTheTitleInOrder) {
  std::filesystem::create_directories(content_ / "data/Videos");
  // 250 frames at 25 a second make a ten-second clip. The length matters because "video stopped"
  // is read from IsPlaying, and a clip that simply ran out would look the same as one that the
  // button stopped.
  const std::string command =
      "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'testsrc=size=32x32:rate=25' -frames:v 250 -c:v mpeg4 -bf 0 "
      "-pix_fmt yuv420p '" + content_ / "data/Videos/clip.mp4" + "' </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << "ffmpeg writes the clip";
  OpenPause();
  GlobalVideo = std::make_unique<TVideo>("data\\Videos\\clip.mp4", "", false);
  GlobalVideo->Play();
  ASSERT_TRUE(GlobalVideo->IsPlaying());
  // An open close-up (built while a profile is current, as the loading thread builds it).
  auto& vignettes = dynamic_cast<TVignetteManager&>(*GameEngine->VignetteManager());
  // The profile is there just while the close-up is built and is taken away again before the
  // button is pressed.
  GameEngine->ProfileEngine()->currProfile = std::make_unique<TProfile>("Ada");
  vignettes.AddVignette(ERailTest);
  GameEngine->ProfileEngine()->currProfile.reset();
  ASSERT_NE(vignettes.GetVignette(ERailTest), nullptr);
  vignettes.OpenVignette(ERailTest, -1);
  ASSERT_EQ(vignettes.GetNumOpenVignettes(), 1);
  TSoundManager& sounds = *GameEngine->SoundManager();
  std::vector<std::string> seenAtFade;
  // Remembers the log's length so that the later search for the launch starts here and cannot find
  // a launch logged while the test was being set up.
  const size_t before = log_.Text().size();
  // The steps of the button, in the order they are to happen, and which have happened.
  auto happened = [&] {
    // The list follows the order of these checks, not the order of events. The order of events is
    // proved by comparing two snapshots: a step missing at the save but present at the fade must
    // have happened between them.
    std::vector<std::string> steps;
    if (!GlobalVideo->IsPlaying()) steps.push_back("video stopped");
    if (vignettes.CurrentVignettes().empty() && vignettes.GetNumOpenVignettes() == 0)
      steps.push_back("close-ups unloaded");
    if (profiles->Count("SaveCurrentProfile") == 1) steps.push_back("profile saved");
    if (log_.Text().find("Next Screen:4", before) != std::string::npos) steps.push_back("title launched");
    // This looks at the name lookup, not at the sound itself: the manager is expected to have
    // dropped the name by the time it tells the sound to fade.
    if (sounds.GetLoopingSound("TEST_LOOP") == nullptr) steps.push_back("sounds stopped");
    return steps;
  };
  // The plain pointer is kept because the test reads fadeMs from it after the click, when the
  // sound can no longer be found by its name.
  auto* loop = new ObservedLoop([&] { seenAtFade = happened(); });
  ASSERT_TRUE(sounds.AddLoopingSound("TEST_LOOP", loop, true));
  loop->PlaySound();
  ASSERT_TRUE(loop->m_IsPlaying);
  std::vector<std::string> seenAtSave;
  profiles->onCall = [&](const std::string& call) {
    if (call == "SaveCurrentProfile") seenAtSave = happened();
  };
  // A step that already counted as done before the click would make both snapshots worthless.
  ASSERT_TRUE(happened().empty());

  MenuMouse::Click(kTitleX, kTitleY);
  // The hook refers to locals of this test, so it is removed as soon as the click is over and
  // cannot run on them later.
  profiles->onCall = nullptr;
  EXPECT_EQ(profiles->Count("SaveCurrentProfile"), 1);
  // "title launched" and "sounds stopped" are absent here, which shows that the save comes before
  // both.
  EXPECT_EQ(seenAtSave, (std::vector<std::string>{"video stopped", "close-ups unloaded", "profile saved"}));
  EXPECT_EQ(seenAtFade, (std::vector<std::string>{"video stopped", "close-ups unloaded", "profile saved",
                                                  "title launched", "sounds stopped"}));
  // Read before the clock runs on, while the fade has only just been ordered.
  EXPECT_EQ(loop->fadeMs, 500.0f);
  MenuClock::Step(600);
  EXPECT_EQ(Menus().PauseMenu(), nullptr);
  EXPECT_EQ(NumMenusOpen, 0);
  // The video is a global, so it is released here and does not live on into the next test.
  GlobalVideo.reset();
}

// --- quit --------------------------------------------------------------------------------

TEST_F(CountedMenus, TheQuitQuestionAnswersOnlyAfterItsFadeIn) {
  TMainMenu& title = ShowTitle();
  Menus().ShowQuitMenu();
  Menus().ShowQuitMenu();  // a second request changes nothing
  EXPECT_EQ(NumMenusOpen, 1);
  MenuClock::Step(200);
  MenuMouse::Click(kOkX, kOkY);
  EXPECT_NE(title.stage, TFadeOut) << "OK during the fade-in does nothing";
  MenuClock::Step(500);
  EXPECT_FALSE(title.Transform()->Visible()) << "the fully shown question hides the title";
  MenuMouse::Click(kOkX, kOkY);
  // Over the title, OK does not end the game itself: it starts the title's fade-out and leaves
  // mustQuit set for the title to act on.
  EXPECT_EQ(title.stage, TFadeOut);
  EXPECT_TRUE(title.mustQuit);
  EXPECT_TRUE(GameRunning) << "the title fades out first";
}

// The counterpart of the case over the title: here no screen fades out first, so GameRunning is
// already false after the click, with no further frames stepped.
TEST_F(CountedMenus, OkOverThePauseBoardEndsTheGameAtOnce) {
  OpenPause();
  MenuMouse::Click(kQuitX, kQuitY);
  MenuClock::Step(600);
  MenuMouse::Click(kOkX, kOkY);
  EXPECT_FALSE(GameRunning);
}

// --- help --------------------------------------------------------------------------------

TEST_F(CountedMenus, HelpOpenedClosedAndReopenedQuicklyEndsUncounted) {
  // The same call opens, closes and turns round the help, depending on its state. The count goes
  // 1, 0, 1, 0 over the four calls, and the fade that ends last must not take off another one.
  Menus().ShowHelpMenu();
  MenuClock::Step(200);
  EXPECT_EQ(NumMenusOpen, 1);
  Menus().ShowHelpMenu();  // closes: the count goes back as the fade-out starts
  EXPECT_EQ(NumMenusOpen, 0);
  MenuClock::Step(100);
  Menus().ShowHelpMenu();  // during the fade-out: turned round
  EXPECT_EQ(NumMenusOpen, 1);
  ASSERT_NE(Menus().HelpMenu(), nullptr);
  // Short on purpose: the next call reaches a help that has been turned round but has not had the
  // time of a full fade-in.
  MenuClock::Step(100);
  Menus().ShowHelpMenu();
  EXPECT_EQ(NumMenusOpen, 0);
  MenuClock::Step(700);
  EXPECT_EQ(Menus().HelpMenu(), nullptr);
  EXPECT_EQ(NumMenusOpen, 0);
  EXPECT_FALSE(MenuOpen);
}

TEST_F(CountedMenus, HelpPausesThePlayingScriptVideoAndResumesItAsItCloses) {
  std::filesystem::create_directories(content_ / "data/Videos");
  // Ten frames at 25 a second, 0.4 seconds of film. The single quotes keep the path whole for the
  // shell, and the closed input keeps ffmpeg from waiting on a terminal.
  const std::string command =
      "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'testsrc=size=32x32:rate=25' -frames:v 10 -c:v mpeg4 -bf 0 "
      "-pix_fmt yuv420p '" + content_ / "data/Videos/clip.mp4" + "' </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << "ffmpeg writes the clip";
  GlobalVideo = std::make_unique<TVideo>("data\\Videos\\clip.mp4", "", false);
  GlobalVideo->Play();
  ASSERT_TRUE(GlobalVideo->IsPlaying());
  Menus().ShowHelpMenu();
  EXPECT_TRUE(GlobalVideo->IsPaused());
  MenuClock::Step(600);
  Menus().ShowHelpMenu();  // closes
  EXPECT_FALSE(GlobalVideo->IsPaused()) << "resumed as the fade-out starts";
  // Checked besides IsPaused, since a clip that had been stopped would not count as paused either.
  EXPECT_TRUE(GlobalVideo->IsPlaying());
  MenuClock::Step(600);
  GlobalVideo->Stop();
  GlobalVideo.reset();
}

TEST_F(CountedMenus, HelpOverThePauseBoardKeepsTheWorldStillAndBringsTheStarsBack) {
  OpenPause();
  MenuMouse::Click(kHelpX, kHelpY);
  ASSERT_NE(Menus().HelpMenu(), nullptr);
  EXPECT_EQ(NumMenusOpen, 2);
  MenuClock::Step(600);
  EXPECT_TRUE(Menus().HelpMenu()->m_GlintPulse->IsRunning());
  MenuMouse::Click(886, 711);  // the help's back
  // The help leaves the count as it starts to close, and the one that remains is the pause
  // board's; that is what keeps the menu flag set and the world still.
  EXPECT_EQ(NumMenusOpen, 1);
  EXPECT_TRUE(Menus().MenuStars()->Transform()->Visible());
  // If this second press counted as another close, the count would fall to 0 and play would go on
  // under the open pause board.
  MenuMouse::Click(886, 711);  // during the fade-out: nothing
  MenuClock::Step(600);
  EXPECT_EQ(Menus().HelpMenu(), nullptr);
  EXPECT_EQ(NumMenusOpen, 1);
  EXPECT_TRUE(MenuOpen);
}

// --- options -----------------------------------------------------------------------------

TEST_F(CountedMenus, DraggingTheMusicKnobAppliesWhileDraggingAndBackSavesIt) {
  SetMusicVolume(0.2f);
  TOptionsMenu& options = OpenOptions();
  TVolumeSlider& music = *options.VolumeSlider();
  // The tolerance is there because the value is read back through the knob's position on its
  // track.
  EXPECT_NEAR(music.Value(), 0.2f, 0.01f);
  // The target is 599 on the screen, which puts the knob at 175, the right end of a track that
  // runs from 10 to 175.
  PressAndDrag(KnobX(music), kMusicKnobY, 175 + 409 + kKnobGrip);
  EXPECT_EQ(music.Cursor()->Transform()->m_Position.X(), 175.0f);
  EXPECT_FLOAT_EQ(GetSetMusicVolume(), 1.0f) << "applied during the drag";
  // Past the right end the knob stays at the end.
  MouseState.X = 900;
  MenuClock::Step(32);
  EXPECT_EQ(music.Cursor()->Transform()->m_Position.X(), 175.0f);
  Release();
  EXPECT_FLOAT_EQ(music.Value(), 1.0f);
  EXPECT_FALSE(music.DragAnim()->IsRunning());

  MenuMouse::Click(kBackX, kBackY);
  EXPECT_NE(Settings().find("MusicVolume=100"), std::string::npos) << "saved as the fade-out starts:\n" << Settings();
  MenuClock::Step(600);
  EXPECT_EQ(Menus().OptionsMenu(), nullptr);
  EXPECT_EQ(NumMenusOpen, 0);
}

TEST_F(CountedMenus, AMusicVolumeLoweredAfterTheFocusCameBackIsTheOneSaved) {
  // Three different volumes, so that a value saved under the wrong key would show.
  SetMusicVolume(0.8f);
  SetSampleVolume(0.6f);
  SetStreamVolume(0.4f);
  // The window loses the focus and gets it back, as the main loop handles it.
  PauseForFocus();
  EXPECT_FLOAT_EQ(GetSetMusicVolume(), 0.0f) << "muted while the window is inactive";
  ResumeAfterFocus();
  EXPECT_FLOAT_EQ(GetSetMusicVolume(), 0.8f);

  TOptionsMenu& options = OpenOptions();
  TVolumeSlider& music = *options.VolumeSlider();
  // The target asks for knob position 0, left of the track's start at 10, so the knob stops at the
  // left end and the volume is exactly 0.
  PressAndDrag(KnobX(music), kMusicKnobY, 409 + kKnobGrip);
  Release();
  EXPECT_FLOAT_EQ(GetSetMusicVolume(), 0.0f);
  MenuMouse::Click(kBackX, kBackY);
  const std::string saved = Settings();
  // Volumes are stored as whole percents, 0.6 as 60. The line end is part of the search, so the
  // whole value has to match and not just its first digits.
  EXPECT_NE(saved.find("MusicVolume=0\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("SampleVolume=60\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("StreamVolume=40\r\n"), std::string::npos) << saved;
  MenuClock::Step(600);

  // Saved while the window is inactive (a quit from the task bar): the volume from before.
  SetMusicVolume(0.3f);
  // From here the audible volume is muted, so a save that read it would write 0; the file must
  // show 30, the volume set before the focus went.
  PauseForFocus();
  SaveGameOptions();
  EXPECT_NE(Settings().find("MusicVolume=30\r\n"), std::string::npos) << Settings();
  // Gives the volume back, so that the muted state does not reach the next test.
  ResumeAfterFocus();
}

TEST_F(CountedMenus, BrightnessAtTheLeftEndStoresNothingButAppliesTheFloor) {
  GameGamma = 1.0f;
  TOptionsMenu& options = OpenOptions();
  TBrightnessSlider& brightness = *options.BrightnessSlider();
  // The slider covers gamma 0 to 2 with values 0 to 1, so gamma 1.0 sits in the middle at 0.5.
  EXPECT_FLOAT_EQ(brightness.Value(), 0.5f);
  PressAndDrag(KnobX(brightness), kBrightnessKnobY, 0);
  Release();
  EXPECT_FLOAT_EQ(brightness.Value(), 0.0f);
  // Two numbers are kept apart: the setting, which may be 0 and is saved as such, and the gamma in
  // use, which does not go below MinimumAppliedGamma.
  EXPECT_FLOAT_EQ(GameGamma, 0.0f);
  EXPECT_FLOAT_EQ(GetGamma(), MinimumAppliedGamma);
  MenuMouse::Click(kBackX, kBackY);
  EXPECT_NE(Settings().find("Gamma=0\r\n"), std::string::npos) << Settings();
  // Start-up applies the stored value with the same floor.
  ApplyGameGamma();
  EXPECT_FLOAT_EQ(GetGamma(), MinimumAppliedGamma);
  // The right end is gamma 2.
  GameGamma = 2.0f;
  ApplyGameGamma();
  EXPECT_FLOAT_EQ(GetGamma(), 2.0f);
}

TEST_F(CountedMenus, TheBoxesFollowTheDesktopAndTheWindowMode) {
  struct Row {
    int32_t desktopHeight;
    bool fullScreen;
    bool fullScreenBoxEnabled;
    bool stretchBoxEnabled;
  } rows[] = {
      {800, false, false, false},
      {801, false, true, false},
      {1024, true, true, true},
  };
  // Traced: a desktop of 800 is too low for full screen and 801 is enough, so the limit lies above
  // 800. The aspect box follows the window mode instead: at 801 in a window it is still disabled.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.desktopHeight);
    // Set before the menu opens, so that the boxes of this round are built from this row's values.
    DesktopHeight = row.desktopHeight;
    IsFullScreen = row.fullScreen;
    TOptionsMenu& options = OpenOptions();
    EXPECT_EQ(options.FullscreenCheckBox()->IsEnabled(), row.fullScreenBoxEnabled);
    EXPECT_EQ(options.FullscreenCheckBox()->Cell()->Transform()->Alpha(), row.fullScreenBoxEnabled ? 1.0f : 0.3f);
    EXPECT_EQ(options.StretchCheckBox()->IsEnabled(), row.stretchBoxEnabled);
    EXPECT_EQ(options.FullscreenCheckBox()->checked, row.fullScreen);
    // A disabled box ignores the click and never lights its label.
    const bool stretchBefore = options.StretchCheckBox()->checked;
    MenuMouse::Click(kStretchX, kStretchY);
    // The box must change exactly when it is enabled, so one check covers both the working click
    // and the ignored one.
    EXPECT_EQ(options.StretchCheckBox()->checked != stretchBefore, row.stretchBoxEnabled);
    if (!row.stretchBoxEnabled) {
      EXPECT_FALSE(options.StretchCheckBox()->LabelHighlight()->Transform()->Visible());
    }
    Menus().ShowOptionsMenu();  // a second request closes
    MenuClock::Step(600);
    // An assertion that stops the test, because a menu left over here would be closed by the next
    // round's request and not built anew.
    ASSERT_EQ(Menus().OptionsMenu(), nullptr);
  }
  EXPECT_EQ(NumMenusOpen, 0);
}

TEST_F(CountedMenus, TheCustomCursorBoxChecksForTheGamesOwnCursor) {
  // The box means the opposite of the option: the hardware cursor on shows as unchecked, and
  // checking the box turns the option off.
  HardwareCursorOption = true;
  TOptionsMenu& options = OpenOptions();
  EXPECT_FALSE(options.CustomCursorCheckBox()->checked);
  MenuMouse::Click(kCursorBoxX, kCursorBoxY);
  EXPECT_TRUE(options.CustomCursorCheckBox()->checked);
  EXPECT_TRUE(options.CustomCursorCheckBox()->CheckImage()->Transform()->Visible());
  EXPECT_FALSE(HardwareCursorOption);
  MenuMouse::Click(kCursorBoxX, kCursorBoxY);
  EXPECT_TRUE(HardwareCursorOption);
}

TEST_F(CountedMenus, ResetSetsTheFixedValuesAndPressesEveryEnabledBox) {
  // The desktop too low for full screen: that box stays as it was; in a window the aspect
  // box is disabled too, so only the cursor box is pressed.
  DesktopHeight = 800;
  // Each starting value differs from the one that Reset sets, so a control it passed over would be
  // noticed.
  SetMusicVolume(0.1f);
  SetSampleVolume(0.9f);
  GameGamma = 1.8f;
  HardwareCursorOption = true;
  TOptionsMenu& options = OpenOptions();
  MenuMouse::Click(kResetX, kResetY);
  EXPECT_FLOAT_EQ(GetSetMusicVolume(), 0.6f);
  EXPECT_FLOAT_EQ(GetSampleVolume(), 0.5f);
  EXPECT_FLOAT_EQ(GameGamma, 1.0f);
  EXPECT_FLOAT_EQ(GetGamma(), 1.0f);
  // The knobs have to move along with the values: 10 + 165 * 0.6 = 109 for the music, and 10 + 165
  // * 0.5 = 92.5 for the effects.
  EXPECT_EQ(options.VolumeSlider()->Cursor()->Transform()->m_Position.X(), 10.0f + 165.0f * 0.6f);
  EXPECT_EQ(options.SFXSlider()->Cursor()->Transform()->m_Position.X(), 10.0f + 165.0f * 0.5f);
  EXPECT_FALSE(options.FullscreenCheckBox()->checked);
  EXPECT_FALSE(ConfiguredFullScreen);
  // The log line is written by a press on the box, so its absence shows that Reset skipped the
  // disabled box, which an unchanged check mark alone would not prove.
  EXPECT_FALSE(log_.Has("FullScreen Check box pressed"));
  EXPECT_TRUE(options.CustomCursorCheckBox()->checked);
  EXPECT_FALSE(HardwareCursorOption);
  EXPECT_TRUE(GetStretchMode());
}

TEST_F(CountedMenus, TheSFXKnobPlaysItsSoundWhileHeld) {
  TOptionsMenu& options = OpenOptions();
  const int played = SoundsPlayed();
  // Drags to the left end: 409 + 10 + 15 puts the knob at 10, the place for volume 0.
  PressAndDrag(KnobX(*options.SFXSlider()), 185 + 145 + 20, 409 + 10 + kKnobGrip);
  // One sound for the whole drag, although the drag runs over several frames.
  EXPECT_EQ(SoundsPlayed(), played + 1);
  EXPECT_TRUE(LastSoundWas("SFX_MenuSlider"));
  Release();
  EXPECT_FLOAT_EQ(GetSampleVolume(), 0.0f);
}

TEST_F(CountedMenus, AFailedFullScreenSwitchGoesBackAndLeavesTheBoxAsItWas) {
  // The renderer cannot be made at all: the stand-in offers no device on SDL's dummy
  // screen.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const auto savedSleep = RendererSleep;
  // Any wait that the renderer makes through this hook returns at once, which keeps the failing
  // switch quick.
  RendererSleep = [](uint32_t) {};
  D3D9StandIn().Available = true;
  // Direct3D itself is there, but each attempt to create a device fails, so the switch gets past
  // the start and then finds no mode that works.
  for (HRESULT& result : D3D9StandIn().CreateDeviceResult) result = D3DERR_NOTAVAILABLE;
  RendererType = tDirect3D9;
  TOptionsMenu& options = OpenOptions();
  ASSERT_TRUE(options.FullscreenCheckBox()->IsEnabled());
  const bool stretchEnabled = options.StretchCheckBox()->IsEnabled();
  MenuMouse::Click(kFullScreenX, kFullScreenY);
  EXPECT_TRUE(log_.Has("FullScreen Check box pressed"));
  EXPECT_TRUE(log_.Has("Impossible to initialize video mode"));
  EXPECT_FALSE(options.FullscreenCheckBox()->checked);
  EXPECT_FALSE(options.FullscreenCheckBox()->CheckImage()->Transform()->Visible());
  EXPECT_FALSE(ConfiguredFullScreen);
  EXPECT_EQ(options.StretchCheckBox()->IsEnabled(), stretchEnabled);
  if (RendererType != tNone) UnInitializeRenderer();
  ReleaseDirect3D9Interfaces();
  ResetD3D9StandIn();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  RendererType = tNone;
  RendererSleep = savedSleep;
  unsetenv("SDL_VIDEODRIVER");
}

TEST_F(CountedMenus, TheFullScreenBoxMakesTheRendererAgainInsideItsClick) {
  // The software back end on SDL's dummy screen; the desktop there has no size, so the
  // renderer opens a window even when asked for full screen.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ConfiguredScreenWidth = 1024;
  ConfiguredScreenHeight = 768;
  RendererType = tSoftware;
  TOptionsMenu& options = OpenOptions();
  ASSERT_TRUE(options.FullscreenCheckBox()->IsEnabled());
  ASSERT_FALSE(options.StretchCheckBox()->IsEnabled());
  MenuMouse::Click(kFullScreenX, kFullScreenY);
  EXPECT_TRUE(log_.Has("FullScreen Check box pressed"));
  EXPECT_TRUE(log_.Has("Refreshing all the sprites : DONE")) << "the renderer was made again";
  EXPECT_FALSE(log_.Has("Impossible to initialize video mode"));
  EXPECT_TRUE(options.FullscreenCheckBox()->checked);
  EXPECT_TRUE(ConfiguredFullScreen);
  EXPECT_TRUE(options.StretchCheckBox()->IsEnabled()) << "the aspect box follows full screen";
  // Back to a window: the aspect is kept, its box checked and disabled.
  SetStretchMode(false);
  // Mode and box are both turned off by hand, so that finding them on after the next click proves
  // that leaving full screen set them.
  options.StretchCheckBox()->SetCheck(false);
  MenuMouse::Click(kFullScreenX, kFullScreenY);
  EXPECT_FALSE(options.FullscreenCheckBox()->checked);
  EXPECT_FALSE(ConfiguredFullScreen);
  EXPECT_TRUE(GetStretchMode());
  EXPECT_TRUE(options.StretchCheckBox()->checked);
  EXPECT_FALSE(options.StretchCheckBox()->IsEnabled());
  if (RendererType != tNone) UnInitializeRenderer();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  RendererType = tNone;
  unsetenv("SDL_VIDEODRIVER");
}

// --- language ----------------------------------------------------------------------------

// Label files are UTF-16 (little-endian, with the byte-order mark).
std::string Utf16(const std::string& ascii) {
  // Builds the byte-order mark and then puts a zero high byte after each character, so "P" becomes
  // 50 00. This holds for ASCII text and for nothing beyond it.
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) {
    bytes += c;
    // Added as a single character: a "\0" string literal would count as empty and add nothing.
    bytes += '\0';
  }
  return bytes;
}

// Sets up two languages whose label files give different texts for the same keys, so that a label
// read from the screen tells which language it came from.
class LanguageMenu : public CountedMenus {
 protected:
  void SetUp() override {
    // Set ahead of the base SetUp, so that the world made there already has both languages.
    languages = 2;  // EN and SE
    CountedMenus::SetUp();
    WriteWholeFile(content_ / "data_i18n/LabelFiles.ini", "[Label File 0]\r\nFilePath=labels.txt\r\n");
    WriteWholeFile(content_ / "data_i18n/EN/labels.txt", Utf16("UI_MAIN_MENU_PLAY=Play\r\nMenuUI_Back=Back\r\n"));
    WriteWholeFile(content_ / "data_i18n/SE/labels.txt",
                   Utf16("UI_MAIN_MENU_PLAY=SE:UI_MAIN_MENU_PLAY\r\nMenuUI_Back=SE:MenuUI_Back\r\n"));
    // The label files have to be on disk before the engine starts and loads them.
    InitializeLocalizationEngine();
    ReInitializeLocalizationEngine();
  }
  void TearDown() override {
    // The screens go before the localization engine that supplied their labels.
    CountedMenus::TearDown();
    UnInitializeLocalizationEngine();
  }
};

TEST_F(LanguageMenu, AFlagSwitchesTheLanguageAndRelabelsWhileTheMenuStaysOpen) {
  TMainMenu& title = ShowTitle();
  EXPECT_EQ(Text(title.m_PlayButton), "Play");
  Menus().ShowLanguageMenu();
  MenuClock::Step(600);
  TLanguageMenu* menu = Menus().LanguageMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(NumMenusOpen, 1);
  std::vector<float> ys;
  for (TBaseSceneNode* child : menu->m_Root->Children())
    if (auto* option = dynamic_cast<TLanguageMenuOption*>(child)) ys.push_back(option->Transform()->m_Position.Y());
  // The options stand 28 apart in list order; the second one's 138 is used again below to aim the
  // click.
  EXPECT_EQ(ys, (std::vector<float>{110.0f, 138.0f}));
  Menus().ShowLanguageMenu();  // while visible: nothing
  EXPECT_EQ(NumMenusOpen, 1);

  // The second option's y of 138 plus 158 makes the screen point (512, 296).
  MenuMouse::Click(329 + 183, 158 + 138);  // the second flag
  EXPECT_EQ(CurrentLanguageCode, "SE");
  EXPECT_EQ(Menus().LanguageMenu(), menu) << "the menu stays open";
  EXPECT_EQ(NumMenusOpen, 1);
  EXPECT_EQ(Text(title.m_PlayButton), "SE:UI_MAIN_MENU_PLAY");
  EXPECT_EQ(Text(menu->m_BackText), "SE:MenuUI_Back");
  EXPECT_EQ(menu->m_Languages->GetCurrentVisualWidth(), 240) << "the heading of the new language";

  MenuMouse::Click(kBackX, kBackY);
  // Checked before the clock is stepped: the title is back as soon as the menu starts to close,
  // but it gets its mouse back by the end of the fade.
  EXPECT_TRUE(title.Transform()->Visible());
  MenuClock::Step(600);
  EXPECT_EQ(Menus().LanguageMenu(), nullptr);
  EXPECT_EQ(NumMenusOpen, 0);
  EXPECT_FALSE(title.m_ChildrenMouseEventsDisabled);
}

TEST_F(LanguageMenu, CodesThatAreNoPlainLettersAreLeftOutOfTheList) {
  // Six entries, of which two are usable: "../x" and "F R" contain characters that are no letters,
  // "E" is too short and "ABCDEFGHI" with nine letters is too long.
  WriteWholeFile(content_ / "data_i18n/Languages.ini",
                 "[Language 0]\r\nLanguage=EN\r\n[Language 1]\r\nLanguage=../x\r\n[Language 2]\r\nLanguage=E\r\n"
                 "[Language 3]\r\nLanguage=ABCDEFGHI\r\n[Language 4]\r\nLanguage=SE\r\n[Language 5]\r\nLanguage=F R\r\n");
  // The list was already read in SetUp, so it is dropped and read again to take in the new file.
  UninitializeLanguages();
  InitializeLanguages();
  ASSERT_EQ(GetNumLanguages(), 2);
  EXPECT_EQ(GetLanguage(0), "EN");
  // The kept codes close up: SE is entry 4 in the file but index 1 in the list.
  EXPECT_EQ(GetLanguage(1), "SE");
  EXPECT_TRUE(log_.Has("skipping language \"../x\""));
  EXPECT_TRUE(log_.Has("skipping language \"ABCDEFGHI\""));
}

// --- smart guide -------------------------------------------------------------------------

TEST_F(CountedMenus, TheGuideLiesInItsTiltedFrameAndClosesOnAClickAfterItsFadeIn) {
  CurrentScreen = 2;
  Menus().ShowSmartGuide("TASK_A-STEP_B");
  TSmartGuide* guide = Menus().SmartGuide();
  ASSERT_NE(guide, nullptr);
  ASSERT_NE(guide->m_Guide, nullptr);
  EXPECT_EQ(guide->m_Guide->GetCurrentVisualWidth(), 400);
  // The picture's place is relative to the tilted frame: -240 + 40 = -200 across and -190 + 36 =
  // -154 down.
  EXPECT_EQ(guide->m_Guide->Transform()->m_Position.X(), -240.0f + 40.0f);
  EXPECT_EQ(guide->m_Guide->Transform()->m_Position.Y(), -190.0f + 36.0f);
  EXPECT_EQ(guide->m_Frame->Transform()->Rotation(), -10.0f);
  EXPECT_EQ(NumMenusOpen, 1);

  Menus().ShowSmartGuide("TASK_OTHER-STEP_C");  // changes nothing
  EXPECT_EQ(Menus().SmartGuide(), guide);
  EXPECT_EQ(NumMenusOpen, 1);

  MenuClock::Step(200);
  // The point lies on no particular control: once the guide has faded in, a click there is enough
  // to close it.
  MenuMouse::Click(50, 50);  // during the fade-in: ignored
  EXPECT_EQ(NumMenusOpen, 1);
  MenuClock::Step(400);
  MenuMouse::Click(50, 50);
  EXPECT_EQ(NumMenusOpen, 0) << "uncounted as closing starts";
  EXPECT_NE(Menus().SmartGuide(), nullptr);
  MenuClock::Step(600);
  EXPECT_EQ(Menus().SmartGuide(), nullptr);
  EXPECT_FALSE(MenuOpen);
}

TEST_F(CountedMenus, GuideNamesThatLeaveTheFolderOrAreMissingShowAnEmptyFrame) {
  struct Row {
    const char* name;
    const char* logged;
  } rows[] = {
      {"../secret", "refused the picture name"},
      {"a\\b", "refused the picture name"},
      {"TASK_NONE-STEP_NONE", "no picture"},
      {"", nullptr},
  };
  // Traced: "../secret" and "a\b" are refused by name and get no picture node, the unknown task
  // gets a node with nothing in it, and the empty name gets neither a node nor a log line.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Menus().ShowSmartGuide(row.name);
    TSmartGuide* guide = Menus().SmartGuide();
    ASSERT_NE(guide, nullptr);
    if (row.logged != nullptr) {
      EXPECT_TRUE(log_.Has(row.logged));
    }
    // A missing picture still has its (empty) node; a refused or empty name has none.
    const bool missing = row.logged != nullptr && std::string(row.logged) == "no picture";
    EXPECT_EQ(guide->m_Guide != nullptr, missing);
    MenuClock::Step(600);
    // Closed directly and not by a click, after the fade-in has finished; the guide must be gone
    // before the next name, since a request made while one is open changes nothing.
    guide->Hide();
    MenuClock::Step(600);
    ASSERT_EQ(Menus().SmartGuide(), nullptr);
  }
  // A missing picture is reported once.
  Menus().ShowSmartGuide("TASK_NONE-STEP_NONE");
  // The same missing name has now been asked for twice, once in the loop and once here, and the
  // log still holds one line about it.
  EXPECT_EQ(LogCount("no picture"), 1);
  // An empty frame counts as an open menu like any other guide; this one is left open for TearDown
  // to remove.
  EXPECT_EQ(NumMenusOpen, 1);
}

}  // namespace
}  // namespace counted_menus_test
