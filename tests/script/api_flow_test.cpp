// The screen, flow, cut-scene and debug functions of the script API, called from item
// scripts on a small world: what each call records in the screen machine, the
// transitions and the world, the faults that are built soundly, and the files a script
// may not name.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/level_file.h"
#include "core/scene_frame.h"
#include "core/scene_render.h"
#include "core/screen_state.h"
#include "core/transitions.h"
#include "core/world.h"
#include "core/world_events.h"
#include "game_api_fixture.h"
#include "platform/debug_text.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/utilities.h"
#include "scene/transform.h"
#include "script/api/debug_api.h"

namespace {

// Fixture for calls that mostly store a request in globals, for the frame code to act on later.
// The tests run a statement as an item's script and then read those globals. The items used are
// Lamp (0), Door (1) and Chest (2); of the two locations, Cellar (1) is the current one. The
// globals outlive a test, so Reset runs both before and after each.
class ApiFlowTest : public GameApiTest {
 protected:
  void SetUp() override {
    GameApiTest::SetUp();
    Reset();
    UIBarLayer = &uiLayer;
    CurrentScreenSet.nbLocations = 2;
    CurrentScreenSet.location[0].key.key = "Hall";
    CurrentScreenSet.location[1].key.key = "Cellar";
    CurrentScreenSet.currentLocation = 1;
  }
  void TearDown() override {
    // The global points at a member of this fixture, so it must not outlive the test.
    UIBarLayer = nullptr;
    Reset();
    CurrentScreenSet = TLevelCoreStuff();
    GameApiTest::TearDown();
  }
  // Puts the request globals back to a known idle state. It leaves the items, the locations, the
  // user interface layer, the clock and the mouse alone, so a test that changes the clock or the
  // mouse restores it itself.
  static void Reset() {
    NextScreenSetFile.clear();
    PendingFadeTarget.clear();
    nextLocationName.clear();
    ScreenSetChangePending = false;
    // Differs from the 250 and 500 that the fading calls store, so those values can only come from
    // the call.
    TransitionFadeTime = 2000.0f;
    ClosingAlpha = OpeningAlpha = 0.0f;
    // Stands for no transition asked for; many checks below rely on it.
    TransitionNextScreen = -1;
    MovingLocation = false;
    MoveProgress = 0.0f;
    MoveDuration = 0.0f;
    MoveEase = 0;
    MoveDirection = 0;
    MoveZoomCentreX = MoveZoomCentreY = MoveZoomFactor = 0.0f;
    MoveTargetLocation = 0;
    MoveMiddleLocation = -1;
    LocationMoveStarted = WorldLive = false;
    ShakeActive = ShakeEndless = false;
    ShakeAmplitude = 0;
    ShakeTimeLeft = 0.0f;
    NonInteractive = false;
    CutsceneFile.clear();
    CutsceneNextScreen = 0;
    CutsceneStartX = CutsceneStartY = 0.0f;
    CutsceneTargetScreenSet.clear();
    CutsceneTargetLocation.clear();
    CutsceneTriggerItem = -1;
    DebugText.clear();
    UserDebugValue.clear();
  }

  TBaseSceneNode uiLayer;
};

// One script statement and what it leaves behind.
struct CallRow {
  // Unlike a chain of steps, each row starts from Reset, so rows can be added or moved freely.
  const char* statement;
  std::function<void()> check;
};

TEST_F(ApiFlowTest, EachCallRecordsItsRequestForALaterFrame) {
  const std::vector<CallRow> rows = {
      {"GotoScreenSet('data\\Garden.level', 'Pond');",
       [] {
         EXPECT_EQ(NextScreenSetFile, "data\\Garden.level");
         EXPECT_EQ(PendingFadeTarget, "data\\Garden.level");
         EXPECT_EQ(nextLocationName, "Pond");
         EXPECT_TRUE(ScreenSetChangePending);
         // In milliseconds, as are the other fade times.
         EXPECT_FLOAT_EQ(TransitionFadeTime, 250.0f);
         EXPECT_FALSE(MovingLocation) << "no zoom";
         EXPECT_EQ(TransitionNextScreen, -1) << "the scene frame starts the fade";
       }},
      {"GotoScreenSetWithZoom('data\\Garden.level', 'Pond', 300, 200, 2.5, 2, 'TRANSITION_TYPE_CONST');",
       [] {
         EXPECT_EQ(NextScreenSetFile, "data\\Garden.level");
         EXPECT_EQ(PendingFadeTarget, "data\\Garden.level");
         EXPECT_EQ(nextLocationName, "Pond");
         EXPECT_TRUE(ScreenSetChangePending);
         // The script gives the duration in seconds: 2 becomes a fade of 2000 ms here, while
         // MoveDuration below keeps the 2 seconds.
         EXPECT_FLOAT_EQ(TransitionFadeTime, 2000.0f);
         EXPECT_TRUE(MovingLocation);
         EXPECT_TRUE(LocationMoveStarted);
         EXPECT_FLOAT_EQ(MoveProgress, 0.0f);
         EXPECT_FLOAT_EQ(MoveDuration, 2.0f);
         // The number that TRANSITION_TYPE_CONST selects; Reset had left 0.
         EXPECT_EQ(MoveEase, 3);
         EXPECT_EQ(MoveDirection, 5);
         // The fixture made location 1 current. Target and middle location are both that one, so
         // the view zooms without leaving it.
         EXPECT_EQ(MoveTargetLocation, 1) << "the current location zooms onto itself";
         EXPECT_EQ(MoveMiddleLocation, 1);
         EXPECT_FLOAT_EQ(MoveZoomCentreX, 300.0f);
         EXPECT_FLOAT_EQ(MoveZoomCentreY, 200.0f);
         EXPECT_FLOAT_EQ(MoveZoomFactor, 2.5f);
       }},
      {"ShakeScreen(20, 500);",
       [] {
         EXPECT_TRUE(ShakeActive);
         EXPECT_EQ(ShakeAmplitude, 20);
         EXPECT_FLOAT_EQ(ShakeTimeLeft, 500.0f);
         EXPECT_FALSE(ShakeEndless);
       }},
      {"ShakeScreen(8, -1);", [] { EXPECT_TRUE(ShakeActive && ShakeEndless); }},
      {"ShakeScreen(8, -1); StopScreenShake;",
       [] {
         EXPECT_FALSE(ShakeActive);
         EXPECT_FLOAT_EQ(ShakeTimeLeft, 0.0f);
       }},
      {"ShakeScreen(8, -1); ShakeScreen(0, 500);", [] { EXPECT_FALSE(ShakeActive) << "radius 0 does not shake"; }},
      {"ShakeScreen(-6, 500);", [] { EXPECT_FALSE(ShakeActive) << "a negative radius does not shake"; }},
      {"SetNonInteractiveMode(true); if GetNonInteractiveMode() then Seen1('on');",
       [this] {
         EXPECT_TRUE(NonInteractive);
         EXPECT_EQ(Seen(), std::vector<std::string>{"on"});
       }},
      {"SetNonInteractiveMode(true); SetNonInteractiveMode(false); if not GetNonInteractiveMode() then Seen1('off');",
       [this] {
         EXPECT_FALSE(NonInteractive);
         EXPECT_EQ(Seen(), std::vector<std::string>{"off"});
       }},
      {"PlayCutscene('data\\Cutscenes\\Dream.cutscene');",
       [] {
         EXPECT_EQ(CutsceneFile, "data\\Cutscenes\\Dream.cutscene");
         EXPECT_EQ(CutsceneNextScreen, 2);
         EXPECT_FLOAT_EQ(CutsceneStartX, 0.0f);
         EXPECT_FLOAT_EQ(CutsceneStartY, 0.0f);
         // A cut-scene asks for its transition within the call itself, whereas GotoScreenSet
         // leaves this at -1 until a frame runs.
         EXPECT_EQ(TransitionNextScreen, 3);
         EXPECT_FLOAT_EQ(TransitionFadeTime, 500.0f);
         EXPECT_FLOAT_EQ(ClosingAlpha, 1.0f);
         EXPECT_EQ(CutsceneTriggerItem, -1);
       }},
      {"PlayCutsceneWithPos('data\\Cutscenes\\Dream.mp4', 10, 128);",
       [] {
         EXPECT_EQ(CutsceneFile, "data\\Cutscenes\\Dream.mp4");
         EXPECT_FLOAT_EQ(CutsceneStartX, 10.0f);
         EXPECT_FLOAT_EQ(CutsceneStartY, 128.0f);
         EXPECT_EQ(TransitionNextScreen, 3);
         // Only PlayCutsceneGotoScreenSet names a screen set to go to afterwards.
         EXPECT_TRUE(CutsceneTargetScreenSet.empty());
       }},
      {"PlayCutsceneTriggerItem('data\\Cutscenes\\Dream.mp4', 'CHEST');",
       [] {
         // CHEST finds the item called Chest: item names match whatever the letter case. A name
         // that matches no item leaves -1, as the next row shows.
         EXPECT_EQ(CutsceneTriggerItem, 2);
         EXPECT_EQ(CutsceneFile, "data\\Cutscenes\\Dream.mp4");
         EXPECT_EQ(TransitionNextScreen, 3);
       }},
      {"PlayCutsceneTriggerItem('data\\Cutscenes\\Dream.mp4', 'nobody');", [] { EXPECT_EQ(CutsceneTriggerItem, -1); }},
      {"PlayCutsceneGotoScreenSet('data\\Cutscenes\\Dream.mp4', 4, 5, 'data\\Attic.level', 'Loft');",
       [] {
         EXPECT_EQ(CutsceneFile, "data\\Cutscenes\\Dream.mp4");
         EXPECT_FLOAT_EQ(CutsceneStartX, 4.0f);
         EXPECT_FLOAT_EQ(CutsceneStartY, 5.0f);
         // The same follow-up screen as for a plain cut-scene; the target screen set and location
         // are stored beside it.
         EXPECT_EQ(CutsceneNextScreen, 2);
         EXPECT_EQ(CutsceneTargetScreenSet, "data\\Attic.level");
         EXPECT_EQ(CutsceneTargetLocation, "Loft");
         EXPECT_EQ(TransitionNextScreen, 3);
         EXPECT_FLOAT_EQ(TransitionFadeTime, 500.0f);
       }},
      {"DebugLog('a'); DebugLog('b');", [] { EXPECT_EQ(DebugText, "a\xA7" "b\xA7"); }},
      {"DebugLog('a'); DebugLog(''); ClearLog(); DebugLog('c');", [] { EXPECT_EQ(DebugText, "c\xA7"); }},
      {"SetUserDebugValue('x=1');", [] { EXPECT_EQ(UserDebugValue, "x=1"); }},
  };
  for (const CallRow& row : rows) {
    SCOPED_TRACE(row.statement);
    // Without this, a shake or a cut-scene left over from one row could satisfy the next.
    Reset();
    RunBlock(0, row.statement);
    row.check();
  }
}

TEST_F(ApiFlowTest, TheUserInterfaceLayerHidesAndShowsAndTheTitleClosesEverything) {
  RunBlock(0, "HideUI;");
  // The call acts on the layer's own transform, so this holds only while UIBarLayer points at
  // uiLayer.
  EXPECT_FALSE(uiLayer.Transform()->Visible());
  RunBlock(0, "ShowUI; ShowCardButton(); EnableHints();");
  EXPECT_TRUE(uiLayer.Transform()->Visible());

  RunBlock(0, "launchTitleScreen();");
  // The title screen's transition is also asked for at once, without waiting for a frame.
  EXPECT_EQ(TransitionNextScreen, 4);
  EXPECT_FLOAT_EQ(TransitionFadeTime, 500.0f);
  EXPECT_EQ(vignettes->unloads, 1) << "every loaded vignette is freed";
}

TEST_F(ApiFlowTest, EnableHintsAndShowCardButtonChangeNothing) {
  // Both values differ from the idle ones, so a call that cleared the text or the mode would be
  // noticed.
  DebugText = "kept\xA7";
  NonInteractive = true;
  RunBlock(0, "EnableHints(); ShowCardButton();");
  EXPECT_EQ(DebugText, "kept\xA7");
  EXPECT_TRUE(NonInteractive);
  EXPECT_TRUE(uiLayer.Transform()->Visible());
  EXPECT_TRUE(Dialogs().DialogQueue().empty());
}

TEST_F(ApiFlowTest, LookupsReadTheItemTheClockTheProfileAndTheLabels) {
  Profile().levelID = 3;
  // Exactly halfway between two whole numbers, and it goes down to the even 1234. With 1235.5
  // going up to 1236 below, this rules out both cutting off the fraction, which gives 1235 for the
  // second, and rounding halves up, which gives 1235 for the first.
  Chrono = 1234.5f;
  // A label that is not found comes back as its own ID. The last label has a byte above 127 in
  // both ID and text, which must pass through the script unchanged.
  EXPECT_EQ(RunBlock(2, "Seen1(GetName()); Seen1(IntToStr(GetChrono())); Seen1(IntToStr(getCurrentLevel()));"
                        "Seen1(GetLabelFromID('Bye')); Seen1(GetLabelFromID('NoSuchLabel'));"
                        "Seen1(GetLabelFromID('Caf\xE9'));"),
            (std::vector<std::string>{"Chest", "1234", "3", "See you", "NoSuchLabel", "Un caf\xE9"}));
  Chrono = 1235.5f;  // halves go to the even neighbour
  EXPECT_EQ(RunBlock(0, "Seen1(IntToStr(GetChrono()));"), std::vector<std::string>{"1236"});
  // Reset does not cover the clock.
  Chrono = 0.0f;

  // Without a profile the level reads as 0.
  engine.m_ProfileEngine->currProfile.reset();
  EXPECT_EQ(RunBlock(0, "Seen1(IntToStr(getCurrentLevel()));"), std::vector<std::string>{"0"});
  // Game code outside any event: no current item, no name.
  CurrentItem = -1;
  // Called directly from C++, since running a script would set a current item.
  EXPECT_EQ(GetName(), "");
}

TEST_F(ApiFlowTest, RandomNumbersComeFromTheSeededGeneratorAndFaultyBoundsGiveTheLowerOne) {
  // Each call draws exactly what the generator gives for its count.
  RandSeed(41);
  const std::vector<std::string> got =
      RunBlock(0, "Seen1(IntToStr(RandomNumber(6))); Seen1(IntToStr(Rand(10, 20))); Seen1(IntToStr(Rand(-3, -3)));");
  // The same seed replays the same sequence, so the expected values can be drawn straight from the
  // generator.
  RandSeed(41);
  // The order matters: the draws must follow the script's, and the initializers of one declaration
  // are evaluated left to right. Rand(10, 20) covers 20 - 10 + 1 = 11 values, hence 10 +
  // Random(11).
  const int32_t first = Random(6), second = 10 + Random(11), third = -3 + Random(1);
  EXPECT_EQ(got, (std::vector<std::string>{std::to_string(first), std::to_string(second), std::to_string(third)}));

  // Bounds that give no usable count. RandomNumber of zero or less gives 0, and Rand with the
  // upper bound below the lower gives the lower. The full int32 range has 2^32 values, a count
  // that int32 cannot hold, and also ends at the lower bound.
  struct Row {
    const char* expression;
    int32_t expected;
  } const rows[] = {
      {"RandomNumber(0)", 0},        {"RandomNumber(-5)", 0},          {"Rand(9, 3)", 9},
      {"Rand(-1, -7)", -1},          {"Rand(-2147483647 - 1, 2147483647)", INT_MIN},
      {"Rand(7, 7)", 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expression);
    EXPECT_EQ(RunBlock(0, std::string("Seen1(IntToStr(") + row.expression + "));"),
              std::vector<std::string>{std::to_string(row.expected)});
  }

  // Rand(0, 10): every one of the 11 values, each about as often as the others.
  RandSeed(7);
  int counts[11] = {};
  for (int i = 0; i < 11000; ++i) {
    const int32_t v = Rand(0, 10);
    // Fatal checks, because v indexes counts next and a value outside 0 to 10 would write past the
    // array.
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 10);
    ++counts[v];
  }
  // 11000 draws over 11 values make 1000 each. The spread of one count is about 30, so 150 is some
  // five times that, and the fixed seed makes the outcome repeatable.
  for (int v = 0; v <= 10; ++v) EXPECT_NEAR(counts[v], 1000, 150) << v;
}

TEST_F(ApiFlowTest, ADebugTextPastItsCapDropsTheOldestWholeMessages) {
  const std::string block(1000, 'm');
  // Each message takes 1002 bytes in the log: one digit, 1000 letters and the closing mark. The
  // digit tells the messages apart: if 65 of the 70 were kept, the text would begin with message
  // 5.
  for (int i = 0; i < 70; ++i) DebugLog(std::to_string(i % 10) + block);
  EXPECT_LE(DebugText.size(), kDebugTextCap);
  // Dropping must stop as soon as the text fits, so less than one whole message of room may be
  // left.
  EXPECT_GT(DebugText.size(), kDebugTextCap - 1002);
  // Whole messages only, the newest last.
  EXPECT_EQ(DebugText.substr(0, 1), std::to_string((70 - DebugText.size() / 1002) % 10));
  EXPECT_EQ(DebugText.size() % 1002, 0u);
  // The last message is number 69, hence the digit 9.
  EXPECT_EQ(DebugText.substr(DebugText.size() - 1002), "9" + block + "\xA7");

  // A single message longer than the cap keeps its end.
  DebugText.clear();
  DebugLog("head" + std::string(kDebugTextCap, 'x') + "tail");
  // The closing mark counts towards the cap, so the end that is kept is the tail plus its mark,
  // and the head is lost.
  EXPECT_EQ(DebugText.size(), kDebugTextCap);
  EXPECT_EQ(DebugText.substr(DebugText.size() - 5), "tail\xA7");
}

TEST_F(ApiFlowTest, TheScriptGoesOnInTheOldScreenSetAndTheChangeWaitsForTheFade) {
  // The rest of the click procedure still runs in the old screen set.
  EXPECT_EQ(RunBlock(0, "GotoScreenSet('data\\Garden.level', 'Pond'); Seen1(GetName());"
                        "SetItemVisible('Door', false);"),
            std::vector<std::string>{"Lamp"});
  // Item 1 is still the old screen set's Door, so the statement after the request acted on the old
  // world.
  EXPECT_FALSE(CurrentScreenSet.item[1].visible);
  // The script only recorded the request; a transition appears once a frame has run.
  EXPECT_EQ(TransitionNextScreen, -1);
  // The scene frame's next update starts the 250 ms closing fade, and no second one.
  ManageGameFrame();
  EXPECT_EQ(TransitionNextScreen, 102);
  EXPECT_FLOAT_EQ(TransitionFadeTime, 250.0f);
  EXPECT_FLOAT_EQ(ClosingAlpha, 1.0f);
  // The end of the fade empties the pending fade, so the change then comes instead of
  // another fade.
  launchScreen(102);
  // The fade and the change are tracked apart: the fade's target is used up here while the file to
  // load stays set. Clearing both would lose the change, and keeping both would start the fade
  // again.
  EXPECT_TRUE(PendingFadeTarget.empty());
  EXPECT_EQ(NextScreenSetFile, "data\\Garden.level");
}

TEST_F(ApiFlowTest, AScreenSetOfNoNameLeavesTheSceneTakingClicks) {
  RunBlock(0, "GotoScreenSet('', 'Pond');");
  // Stands in for a player's click. Reset does not cover it, so it is released by hand after the
  // frame.
  MouseLeftPressed = true;
  ManageGameFrame();
  MouseLeftPressed = false;
  // The frame handled the press, which shows that the request did not leave the scene waiting for
  // a change.
  EXPECT_TRUE(WorldClick);
  EXPECT_FALSE(ScreenSetChangePending);
  EXPECT_EQ(TransitionNextScreen, -1) << "no fade to nowhere";
  EXPECT_TRUE(NextScreenSetFile.empty());
}

TEST_F(ApiFlowTest, AZoomOfNoDurationChangesAtOnceAndARunningMoveIsNotRestarted) {
  for (const char* duration : {"0", "-1"}) {
    SCOPED_TRACE(duration);
    Reset();
    RunBlock(0, std::string("GotoScreenSetWithZoom('data\\Garden.level', 'Pond', 1, 2, 3, ") + duration +
                    ", 'TRANSITION_TYPE_ACC');");
    EXPECT_EQ(NextScreenSetFile, "data\\Garden.level");
    // Zero and negative durations both end at 0, and neither keeps the idle 2000.
    EXPECT_FLOAT_EQ(TransitionFadeTime, 0.0f);
    EXPECT_FALSE(MovingLocation);
    EXPECT_EQ(MoveEase, 0) << "no move started";
  }

  // A move already runs: it goes on as it was, the request and the zoom's centre change.
  Reset();
  MovingLocation = true;
  // In seconds, and different from the 3 the script asks for, so a restarted move would show.
  MoveDuration = 0.75f;
  MoveEase = 2;
  RunBlock(0, "GotoScreenSetWithZoom('data\\Attic.level', 'Loft', 10, 20, 1.5, 3, 'TRANSITION_TYPE_CONST');");
  EXPECT_FLOAT_EQ(MoveDuration, 0.75f);
  EXPECT_EQ(MoveEase, 2);
  EXPECT_EQ(NextScreenSetFile, "data\\Attic.level");
  // The fade follows the new call, 3 seconds as 3000 ms, even though the running move keeps its
  // 0.75 seconds.
  EXPECT_FLOAT_EQ(TransitionFadeTime, 3000.0f);
  EXPECT_FLOAT_EQ(MoveZoomCentreX, 10.0f);
  EXPECT_FLOAT_EQ(MoveZoomFactor, 1.5f);

  // An ease name in other letter case keeps the ease of the last move.
  Reset();
  // Neither the 3 that the exact name selects nor the idle 0, so the check can tell a kept ease
  // from both.
  MoveEase = 4;
  RunBlock(0, "GotoScreenSetWithZoom('data\\Attic.level', 'Loft', 10, 20, 1.5, 3, 'transition_type_const');");
  EXPECT_TRUE(MovingLocation);
  EXPECT_EQ(MoveEase, 4);
}

TEST_F(ApiFlowTest, AShakeOfNoTimeEndsAfterTheFirstUpdateAndANegativeOneOnlyWhenStopped) {
  RunBlock(0, "ShakeScreen(10, 0);");
  EXPECT_TRUE(ShakeActive);
  // A shake of no time is still switched on by the call; an update is what ends it.
  UpdateWorldFor(16.0f);
  EXPECT_FALSE(ShakeActive);

  RunBlock(0, "ShakeScreen(10, -1);");
  // Five seconds in all, with no timed end for the shake.
  for (int i = 0; i < 50; ++i) UpdateWorldFor(100.0f);
  EXPECT_TRUE(ShakeActive);
  RunBlock(0, "StopScreenShake;");
  // The offset is read only after one more update, which must find the shake over and leave the
  // picture unshifted.
  UpdateWorldFor(16.0f);
  EXPECT_FALSE(ShakeActive);
  EXPECT_FLOAT_EQ(ShakeOffsetX, 0.0f);
}

// The end of the cut-scene tells the trigger item once, and forgets the trigger even when
// the item does not handle the event.
TEST_F(ApiFlowTest, TheCutsceneTriggerHearsTheEndOnceAndIsForgottenAnyway) {
  // The flag lets the item hear the event. The door's flag is left unset for the second half of
  // the test.
  CurrentScreenSet.item[2].handleEvent[EVT_ONCUTSCENECOMPLETED] = true;
  // A whole script this time, because the handler must be a procedure in the script of the item
  // that is called later.
  Run(2,
      "procedure OnCutsceneCompleted;\r\nbegin\r\n  Seen1('over for ' + GetName());\r\nend;\r\n\r\n"
      "begin\r\n  PlayCutsceneTriggerItem('data\\Cutscenes\\Dream.mp4', 'chest');\r\nend.\r\n");
  EXPECT_EQ(CutsceneTriggerItem, 2);
  seen.clear();
  // Called directly, in place of playing a cut-scene to its end.
  ProcessCutsceneCompletedEvent();
  EXPECT_EQ(Seen(), std::vector<std::string>{"over for Chest"});
  EXPECT_EQ(CutsceneTriggerItem, -1);
  ProcessCutsceneCompletedEvent();
  EXPECT_EQ(Seen().size(), 1u) << "once";

  RunBlock(0, "PlayCutsceneTriggerItem('data\\Cutscenes\\Dream.mp4', 'Door');");
  EXPECT_EQ(CutsceneTriggerItem, 1);
  seen.clear();
  ProcessCutsceneCompletedEvent();
  EXPECT_TRUE(Seen().empty()) << "the door does not handle the event";
  EXPECT_EQ(CutsceneTriggerItem, -1);
}

// Files outside the game's content are refused with a logged error, and nothing is
// recorded; the content root's own forms pass.
TEST_F(ApiFlowTest, ScriptNamedFilesStayInsideTheGameData) {
  // A rooted path, a drive letter, a climb out of the root, a network share and a parent step with
  // forward slashes. The last would resolve to x inside the root and is refused all the same.
  const char* const refused[] = {"/etc/passwd", "C:\\Games\\x.level", "data\\..\\..\\x.level", "\\\\server\\share\\x",
                                 "data/../x"};
  // PlayCutsceneGotoScreenSet is listed twice because it takes two files; each entry makes one of
  // them bad and keeps the other good.
  struct Call {
    const char* format;  // %s: the file
    const char* function;
  } const calls[] = {
      {"GotoScreenSet('%s', 'Pond');", "GotoScreenSet:"},
      {"GotoScreenSetWithZoom('%s', 'Pond', 1, 2, 3, 2, '');", "GotoScreenSetWithZoom:"},
      {"PlayCutscene('%s');", "PlayCutscene:"},
      {"PlayCutsceneWithPos('%s', 1, 2);", "PlayCutsceneWithPos:"},
      {"PlayCutsceneTriggerItem('%s', 'Door');", "PlayCutsceneTriggerItem:"},
      {"PlayCutsceneGotoScreenSet('%s', 1, 2, 'data\\Attic.level', 'Loft');", "PlayCutsceneGotoScreenSet:"},
      {"PlayCutsceneGotoScreenSet('data\\Cutscenes\\Dream.mp4', 1, 2, '%s', 'Loft');", "PlayCutsceneGotoScreenSet:"},
  };
  for (const Call& call : calls) {
    for (const char* file : refused) {
      const std::string statement = [&] {
        std::string s = call.format;
        // Every format must contain the %s: without it find returns npos and replace throws.
        s.replace(s.find("%s"), 2, file);
        return s;
      }();
      SCOPED_TRACE(statement);
      Reset();
      // The log keeps growing through the loops, so each call is checked for exactly one new line.
      const size_t before = LogLines(call.function).size();
      RunBlock(0, statement);
      EXPECT_TRUE(NextScreenSetFile.empty());
      EXPECT_FALSE(ScreenSetChangePending);
      EXPECT_FALSE(MovingLocation);
      // In the last entry the cut-scene file is acceptable, and the bad screen set alone must keep
      // it from being recorded.
      EXPECT_TRUE(CutsceneFile.empty());
      EXPECT_TRUE(CutsceneTargetScreenSet.empty());
      // The Door exists, so -1 means the file was refused before the trigger was stored.
      EXPECT_EQ(CutsceneTriggerItem, -1);
      EXPECT_EQ(TransitionNextScreen, -1);
      const std::vector<std::string> lines = LogLines(call.function);
      ASSERT_EQ(lines.size(), before + 1) << Log();
      EXPECT_NE(lines.back().find("** ERROR **"), std::string::npos);
      EXPECT_NE(lines.back().find(file), std::string::npos);
    }
  }
  Reset();
  RunBlock(0, "GotoScreenSet('\\data\\Garden.level', 'Pond'); PlayCutscene('Cutscenes/Dream.mp4');");
  // One leading backslash is accepted, unlike the two of a network share, and both names are
  // stored exactly as the script wrote them.
  EXPECT_EQ(NextScreenSetFile, "\\data\\Garden.level");
  EXPECT_EQ(CutsceneFile, "Cutscenes/Dream.mp4");
}

}  // namespace
