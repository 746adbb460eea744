// Play on the title screen and the snapshot shortcut, in stepped frames with the real
// profile engine (recorded) on a private storage folder.
#include "frontend/main_menu.h"

#include "core/loading_frames.h"
#include "frontend/menu_widgets.h"
#include "menu_world.h"
#include "platform/render/frame_draw.h"
#include "platform/render/renderer.h"
#include "services/check_list.h"
#include "services/ui_bar.h"

namespace {

using menu_test::MenuClock;
using menu_test::MenuKeys;
using menu_test::MenuMouse;
using menu_test::MenuWorld;

// The log line that marks the start of the transition to screen 1000. Tests count it rather than
// look for it, so a transition that starts twice is caught.
const char* const kToPlay = "Launch Closing Transition Current Screen: 4 Next Screen:1000";

class PlayTest : public MenuWorld {
 protected:
  void PressPlay() {
    MenuMouse::Click(512, 629);
  }
  // What one Play did, for the table.
  struct Outcome {
    bool selectionAsked = false;
    bool loadedStart = false;
    bool uiShown = false;
    bool loadingScreen = false;
    // A count and not a flag: two quick presses must still give 1.
    int transitions = 0;
    bool waitsForAnswer = false;
    // The defaulted comparison takes in all the members, so one EXPECT_EQ checks a whole table
    // row.
    bool operator==(const Outcome&) const = default;
  };
  // Gathers the outcome from the menus, the recorded profile calls, the globals and the log. It
  // changes nothing, so it can be called at any point after the press.
  Outcome Read(const std::string& start) {
    Outcome o;
    o.selectionAsked = Menus().ProfileSelectMenu() != nullptr;
    o.loadedStart = profiles->Count("LoadProfile " + start) > 0;
    o.uiShown = UIBarLayer->Transform()->Visible();
    o.loadingScreen = ShowLoadingScreen;
    o.transitions = LogCount(kToPlay);
    o.waitsForAnswer = PlayAfterSnapshot;
    return o;
  }
};

// Each row runs Play in a fresh world and compares everything it did. A transition is expected
// only where the start profile is listed and up to date; the other rows must leave the title
// waiting.
TEST_F(PlayTest, PlayTable) {
  struct Row {
    const char* name;
    std::vector<std::string> saved;  // profiles on disk
    std::string start;  // StartProfile of the settings
    bool outOfDate;
    int presses;
    Outcome expected;
  };
  const std::vector<Row> rows = {
      {"no profiles", {}, "", false, 1, {true, false, false, false, 0, false}},
      {"listed start profile", {"Anna"}, "Anna", false, 1, {false, true, true, true, 1, false}},
      {"out-of-date start profile", {"Anna"}, "Anna", true, 1, {false, true, false, false, 0, true}},
      {"start profile not listed", {"Anna"}, "Bert", false, 1, {true, false, false, false, 0, false}},
      {"two quick presses", {"Anna"}, "Anna", false, 2, {false, true, true, true, 1, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The framework has already set the fixture up before the body runs, so each row tears down
    // first. The last row's SetUp is paired with the framework's own TearDown.
    TearDown();
    SetUp();
    for (const std::string& name : row.saved) SaveProfile(name);
    for (const std::string& name : row.saved)
      if (row.outOfDate) MakeOutOfDate(name);
    StartProfileName = row.start;
    // These are put into the state opposite to what a successful Play leaves, so a true in the
    // outcome, or the 45000 checked below, can only come from the press.
    UIBarLayer->Transform()->SetVisible(false);
    ShowLoadingScreen = false;
    TutorialNudgeCountdown = 0;
    TMainMenu& title = ShowTitle();
    for (int i = 0; i < row.presses; ++i) PressPlay();
    // This holds for the row with two presses as well: the second click must not reach Play again.
    EXPECT_EQ(LogCount("Play Button Pressed"), 1);
    EXPECT_EQ(Read(row.start), row.expected);
    if (row.expected.transitions == 1) {
      EXPECT_EQ(title.stage, TFadeOut);
      EXPECT_EQ(TransitionNextScreen, 1000);
      EXPECT_EQ((std::vector<int>{TransitionRed, TransitionGreen, TransitionBlue}), (std::vector<int>{0, 0, 0}));
      EXPECT_FLOAT_EQ(TransitionFadeTime, 500.0f);
      EXPECT_FLOAT_EQ(TransitionHoldTime, 0.0f);
      EXPECT_FLOAT_EQ(TutorialNudgeCountdown, 45000.0f);
      EXPECT_LT(log_.Find("Profile Select: Reset Check list"), log_.Find("Profile Select: Update Check list"));
      EXPECT_LT(log_.Find("Profile Select: Update Check list"), log_.Find("Profile Select: Launch start game thread"));
      EXPECT_FALSE(GameEngine->UIBar()->IsShown()) << "an unlocked toolbar is hidden";
      // The title fades out beside the transition and frees itself; the game goes on.
      MenuClock::Step(400);
      // The title is still there after 400 ms and gone after 400 + 150 = 550 ms, so its fade has
      // to end between the two. Once it has freed itself, the reference "title" must not be used.
      EXPECT_NE(Title(), nullptr);
      MenuClock::Step(150);
      EXPECT_EQ(Title(), nullptr);
      EXPECT_TRUE(GameRunning);
    } else {
      EXPECT_EQ(title.stage, TWait);
      // Comparing the address shows that it is the same title object, not one made anew.
      EXPECT_EQ(Title(), &title);
    }
  }
}

TEST_F(PlayTest, ALockedToolbarIsShownWhenPlayStarts) {
  SaveProfile("Anna");
  // Loading a profile applies its saved lock: the lock is set on the loaded profile.
  ASSERT_TRUE(profiles->LoadProfile("Anna", true));
  GameEngine->UIBar()->SetLock(true);
  ShowTitle();
  PressPlay();
  EXPECT_EQ(LogCount(kToPlay), 1);
  EXPECT_TRUE(GameEngine->UIBar()->IsShown());
}

TEST_F(PlayTest, ClosingTheOutOfDateQuestionRunsPlayOnce) {
  SaveProfile("Anna");
  MakeOutOfDate("Anna");
  TMainMenu& title = ShowTitle();
  PressPlay();
  EXPECT_TRUE(PlayAfterSnapshot);
  EXPECT_TRUE(log_.Has("Bad version detected"));
  // The question may still be queued at this moment rather than on screen, so either state counts.
  EXPECT_TRUE(Dialogs().IsDialogUp() || !Dialogs().DialogQueue().empty());
  EXPECT_EQ(LogCount(kToPlay), 0);
  EXPECT_TRUE(title.m_ChildrenMouseEventsDisabled) << "the title waits for the answer";
  MenuClock::Step(2000);
  Dialogs().CloseDialog();
  // Runs frames only until the transition starts. The limit of 200 lets a Play that never comes
  // fail in the checks below instead of hanging.
  for (int i = 0; i < 200 && LogCount(kToPlay) == 0; ++i) MenuClock::Frame();
  EXPECT_FALSE(PlayAfterSnapshot);
  // One line comes from the click and the second from the answer, which runs Play again without a
  // click.
  EXPECT_EQ(LogCount("Play Button Pressed"), 2);
  EXPECT_EQ(LogCount(kToPlay), 1);
  ASSERT_NE(profiles->currProfile, nullptr);
  EXPECT_EQ(profiles->currProfile->name, "Anna");
  EXPECT_FALSE(profiles->currProfile->m_BadVersion);
}

// The answer that Play waits on covers the title with one black frame before the profile
// is repaired; an answer nobody waits on draws nothing.
TEST_F(PlayTest, TheAwaitedAnswerDrawsABlackFrameBeforeTheRepair) {
  // The dummy driver gives SDL a screen surface without a display. It has to be chosen before the
  // renderer starts video.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_TRUE(InitializeRenderer(1024, 768, 0, 0, -1, false, "play", tSoftware));
  SDL_Surface* screen = SDL_GetVideoSurface();
  ASSERT_NE(screen, nullptr);
  // The middle pixel's colour bytes as the screen holds them now.
  const auto middle = [screen] {
    SDL_LockSurface(screen);
    // Rows are pitch bytes apart, which can be more than width times pixel size. On a 1024 by 768
    // screen with 4-byte pixels this is 384 * pitch + 512 * 4.
    const uint8_t* p = static_cast<const uint8_t*>(screen->pixels) + (screen->h / 2) * screen->pitch +
                       (screen->w / 2) * screen->format->BytesPerPixel;
    const std::string bytes(reinterpret_cast<const char*>(p), screen->format->BytesPerPixel);
    SDL_UnlockSurface(screen);
    return bytes;
  };
  const auto paintRed = [] {
    BeginRendering();
    ClearScreen(1.0f, 0.0f, 0.0f, 1.0f);
    EndRendering();
  };
  std::vector<std::string> seenAtRepair;
  const std::string black(static_cast<size_t>(screen->format->BytesPerPixel), '\0');
  for (const bool awaited : {true, false}) {
    SCOPED_TRACE(awaited ? "awaited by Play" : "not awaited");
    TearDown();
    SetUp();
    SaveProfile("Anna");
    MakeOutOfDate("Anna");
    ShowTitle();
    if (awaited) {
      PressPlay();
      ASSERT_TRUE(PlayAfterSnapshot);
    } else {
      // Raises the same question by loading directly, with no Play waiting on it.
      ASSERT_FALSE(profiles->LoadProfile("Anna", true));
    }
    // Starting from red means that a black pixel at the repair must have been drawn after this
    // point.
    paintRed();
    ASSERT_NE(middle(), black);
    // The repair's own call; a new game that Play starts afterwards makes the profile
    // again on the loading thread.
    seenAtRepair.clear();
    // The hook reads the screen at the moment the call is recorded, which gives the order of
    // drawing and repair. Only the first match is kept.
    profiles->onCall = [&](const std::string& call) {
      if (call == "CreateProfile Anna" && seenAtRepair.empty()) seenAtRepair.push_back(middle());
    };
    profiles->ExecuteLoadSnapshot();
    ASSERT_EQ(seenAtRepair.size(), 1u) << "recreated: the saved progression was 0";
    if (awaited) {
      EXPECT_EQ(seenAtRepair[0], black) << "the black frame comes before the repair";
    } else {
      EXPECT_NE(seenAtRepair[0], black);
    }
  }
  // The hook refers to this test's local variables, so it is dropped before they go out of scope.
  profiles->onCall = nullptr;
  UnInitializeRenderer();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  RendererType = tNone;
  unsetenv("SDL_VIDEODRIVER");
}

TEST_F(PlayTest, AnAnswerNotAwaitedByPlayStartsNothing) {
  SaveProfile("Anna");
  MakeOutOfDate("Anna");
  ShowTitle();
  // The start profile loaded outside Play (as start-up does) raises the question too.
  EXPECT_FALSE(profiles->LoadProfile("Anna", true));
  profiles->ExecuteLoadSnapshot();
  EXPECT_EQ(LogCount("Play Button Pressed"), 0);
  EXPECT_EQ(LogCount(kToPlay), 0);
}

class SnapshotTest : public PlayTest {
 protected:
  // Snapshot n in the storage folder: a saved profile whose progress differs by its
  // progression number.
  std::string WriteSnapshot(int n) {
    // The snapshot is made from the saved file, so the profile must be saved before this is
    // called.
    const std::string bytes = ReadWholeFile(StorageFolder + "profile/Anna/progress.save");
    std::string snapshot = bytes;
    snapshot[4] = static_cast<char>(n);  // the progression number follows the version
    WriteWholeFile(StorageFolder + "snapshots/" + std::to_string(n) + "/progress.save", snapshot);
    return snapshot;
  }
  void HoldShortcut(std::initializer_list<int32_t> digits) {
    MenuKeys::Hold(SDLK_LCTRL);
    MenuKeys::Hold(SDLK_z);
    for (int32_t digit : digits) MenuKeys::Hold(digit);
  }
};

TEST_F(SnapshotTest, CtrlZWithTwoAndFiveHeldLoadsSnapshotFiveAndPlaysInDebugMode) {
  SaveProfile("Anna");
  WriteSnapshot(2);
  const std::string five = WriteSnapshot(5);
  DebugMode = true;
  ShowTitle();
  HoldShortcut({SDLK_2, SDLK_5});
  MenuClock::Frame();
  EXPECT_EQ(Title()->m_SnapShotToLoad, 5);
  // Matching snapshot 5 byte for byte shows that it replaced the saved progress, and that snapshot
  // 2 did not.
  EXPECT_EQ(ReadWholeFile(StorageFolder + "profile/Anna/progress.save"), five);
  EXPECT_FALSE(KeyTable['5'].Pressed) << "the digit's press is taken";
  EXPECT_GE(profiles->Count("LoadProfile Anna"), 1);
  ASSERT_NE(profiles->currProfile, nullptr);
  EXPECT_EQ(profiles->currProfile->progressionID, 5);
  EXPECT_EQ(LogCount("Play Button Pressed"), 1);
  EXPECT_EQ(LogCount(kToPlay), 1);
}

// Each row breaks one condition of the shortcut and keeps the others, so a failure points at the
// condition that is not being checked.
TEST_F(SnapshotTest, NothingWithoutDebugModeWithoutAllKeysOrWithTheQuitScreenUp) {
  struct Row {
    const char* name;
    bool debug;
    std::vector<int32_t> keys;
    bool quitScreen;
  };
  const std::vector<Row> rows = {
      {"no debug mode", false, {SDLK_LCTRL, SDLK_z, SDLK_3}, false},
      {"no z", true, {SDLK_LCTRL, SDLK_3}, false},
      {"no ctrl", true, {SDLK_z, SDLK_3}, false},
      {"digit 8", true, {SDLK_RCTRL, SDLK_z, SDLK_8}, false},
      {"quit screen up", true, {SDLK_RCTRL, SDLK_z, SDLK_3}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    SaveProfile("Anna");
    // Taken before the snapshot is written. Loading snapshot 3 would change the progression byte
    // to 3, so an unchanged file shows that nothing was loaded.
    const std::string before = ReadWholeFile(StorageFolder + "profile/Anna/progress.save");
    WriteSnapshot(3);
    DebugMode = row.debug;
    ShowTitle();
    if (row.quitScreen) Menus().ShowQuitMenu();
    for (int32_t key : row.keys) MenuKeys::Hold(key);
    MenuClock::Step(100);
    EXPECT_EQ(ReadWholeFile(StorageFolder + "profile/Anna/progress.save"), before);
    EXPECT_EQ(LogCount("Play Button Pressed"), 0);
    EXPECT_EQ(Title()->stage, TWait);
    // Keys stay held until released, and a leftover ctrl or z would complete the next row's
    // shortcut.
    MenuKeys::ReleaseAll();
  }
}

}  // namespace
