// The world's hand-offs, the cut-scene clock and the screen-set reset, with real item
// scripts that record what they receive into their string variable 0.
#include <gtest/gtest.h>

#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/loaded_screen_set.h"
#include "core/profile_engine.h"
#include "core/screen_state.h"
#include "core/world_events.h"
#include "core/engine_interfaces.h"
#include "host_test_support.h"
#include "platform/utilities.h"
#include "scene/nodes/base_scene_node.h"
#include "services/cutscene_player.h"

namespace world_events_test {
namespace {

const char* const kRecorder =
    "procedure Rec(S: string);\r\nbegin\r\n  SetString(0, GetString(0) + S + ';');\r\nend;\r\n"
    "procedure OnVideoCompleted;\r\nbegin\r\n  Rec('V');\r\nend;\r\n"
    "procedure OnCutsceneCompleted;\r\nbegin\r\n  Rec('C');\r\nend;\r\n"
    "procedure OnVignetteClosed(Name: string);\r\nbegin\r\n  Rec('G' + Name);\r\nend;\r\n"
    "procedure OnPathStart(Move: string);\r\nbegin\r\n  Rec('S' + Move);\r\nend;\r\n"
    "begin\r\n  Rec('Main');\r\nend.\r\n";

class WorldEventsTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    ScriptHostFixture::SetUp();
    // The game's own dispatch, so that the scripts' host calls take effect.
    ScHostCallHook = PROCESS_FUNCTION;
    engine.m_ProfileEngine = std::make_unique<TProfileEngine>();
    engine.m_ProfileEngine->currProfile = std::make_unique<TProfile>("");
    GameEngine = &engine;
    GameEnginePublished = true;
    VideoTriggerItem = CutsceneTriggerItem = -1;
    CutsceneFrames.clear();
    CutsceneIsMovie = CutsceneMoviePlaying = false;
    CutsceneRunning = false;
    CutsceneFrameIndex = 0;
    CutsceneFrameTime = CutsceneFadeIn = 0.0f;
    FrameKeyReleased[27] = false;
  }
  void TearDown() override {
    FrameKeyReleased[27] = false;
    CutsceneRunning = false;
    CutsceneFrames.clear();
    GameEnginePublished = false;
    GameEngine = nullptr;
    ScriptHostFixture::TearDown();
  }
  // Two recording items; the first handles the given flags, the second none.
  void MakeItems(const std::vector<int>& events) {
    CurrentScreenSet.item.clear();
    LoadLevelScripts("Test", {{"First", kRecorder}, {"Second", kRecorder}});
    for (int e : events) CurrentScreenSet.item[0].handleEvent[static_cast<size_t>(e)] = true;
  }
  std::string Seen(size_t index) { return CurrentScreenSet.item[index].variable[0].stringValue; }
  TProfile& Profile() { return *engine.m_ProfileEngine->currProfile; }

  TGameEngine engine;
};

TEST_F(WorldEventsTest, TriggersFireOnceAndOnlyWithTheirFlag) {
  MakeItems({EVT_ONVIDEOCOMPLETED, EVT_ONCUTSCENECOMPLETED, EVT_ONVIGNETTECLOSED});
  VideoTriggerItem = 0;
  ProcessVideoCompletedEvent();
  ProcessVideoCompletedEvent();
  CutsceneTriggerItem = 0;
  ProcessCutsceneCompletedEvent();
  ProcessCutsceneCompletedEvent();
  ProcessVignetteClosedEvent(0, "Map");
  EXPECT_EQ(Seen(0), "V;C;GMap;");
  EXPECT_EQ(VideoTriggerItem, -1);
  EXPECT_EQ(CutsceneTriggerItem, -1);
  // Without the flag: nothing, and the trigger is forgotten all the same.
  VideoTriggerItem = 1;
  CutsceneTriggerItem = 1;
  ProcessVideoCompletedEvent();
  ProcessCutsceneCompletedEvent();
  ProcessVignetteClosedEvent(1, "Map");
  EXPECT_EQ(Seen(1), "");
  EXPECT_EQ(VideoTriggerItem, -1);
  EXPECT_EQ(CutsceneTriggerItem, -1);
  // An index outside the items raises nothing and is kept.
  VideoTriggerItem = 5;
  CutsceneTriggerItem = -3;
  ProcessVideoCompletedEvent();
  ProcessCutsceneCompletedEvent();
  ProcessVignetteClosedEvent(7, "Map");
  EXPECT_EQ(VideoTriggerItem, 5);
  EXPECT_EQ(CutsceneTriggerItem, -3);
  EXPECT_EQ(Seen(0), "V;C;GMap;");
}

// Ending the program during a cut-scene ends it as if it had run out, so the profile is
// saved on the screen the cut-scene leads to; with none playing nothing changes.
TEST_F(WorldEventsTest, AtShutDownAPlayingCutsceneEndsOnTheScreenItLeadsTo) {
  const int32_t screen = CurrentScreen;
  MakeItems({EVT_ONCUTSCENECOMPLETED});
  CurrentScreen = 3;
  CutsceneNextScreen = 2;
  CutsceneTriggerItem = 0;
  EndCutsceneForShutDown();
  EXPECT_EQ(Seen(0), "") << "none plays";
  EXPECT_EQ(CurrentScreen, 3);
  EXPECT_EQ(CutsceneTriggerItem, 0);

  CutsceneFrames = {{1000, 200}, {1000, 200}};
  CutsceneRunning = true;
  EndCutsceneForShutDown();
  EXPECT_FALSE(CutsceneRunning);
  EXPECT_TRUE(CutsceneFrames.empty()) << "cleared";
  EXPECT_EQ(Seen(0), "C;") << "the trigger item hears the end";
  EXPECT_EQ(CutsceneTriggerItem, -1);
  EXPECT_EQ(CurrentScreen, 2);
  CurrentScreen = screen;
}

TEST_F(WorldEventsTest, SlideShowClock) {
  MakeItems({EVT_ONCUTSCENECOMPLETED});
  CutsceneFrames = {{1000, 200}, {1000, 200}, {1000, 200}};
  CutsceneRunning = true;
  CutsceneTriggerItem = 0;
  FrameDuration = 500;
  struct Step {
    int32_t index;
    float time;
    float progress;
    bool running;
  } steps[] = {
      {0, 500, 0.5f, true},  {1, 200, 0.2f, true},  {1, 700, 0.7f, true},
      {2, 200, 0.2f, true},  {2, 700, 0.7f, true},  {2, 200, 1.0f, false},
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(n++);
    // Starting a frame's sounds resets the frame timing; each step is 500 ms again.
    FrameDuration = 500;
    UpdateCutsceneFrame();
    EXPECT_EQ(CutsceneFrameIndex, s.index);
    EXPECT_FLOAT_EQ(CutsceneFrameTime, s.time);
    EXPECT_FLOAT_EQ(CutsceneFrameProgress, s.progress);
    EXPECT_EQ(CutsceneRunning, s.running);
  }
  EXPECT_EQ(Seen(0), "C;");
  // Once ended the clock stands still.
  UpdateCutsceneFrame();
  EXPECT_EQ(CutsceneFrameIndex, 2);
  EXPECT_EQ(Seen(0), "C;");
  EXPECT_EQ(Profile().m_NumCutscenesSkipped, 0);
}

TEST_F(WorldEventsTest, FrameWithoutDurationEndsAtOnce) {
  CutsceneFrames = {{0, 300}, {1000, 0}};
  CutsceneRunning = true;
  FrameDuration = 10;
  UpdateCutsceneFrame();
  EXPECT_EQ(CutsceneFrameIndex, 1);
  EXPECT_FLOAT_EQ(CutsceneFrameTime, 300.0f);
  EXPECT_FLOAT_EQ(CutsceneFrameProgress, 0.3f);
  EXPECT_TRUE(CutsceneRunning);
  // A cut-scene without frames ends in its first step.
  CutsceneFrames.clear();
  CutsceneFrameIndex = 0;
  UpdateCutsceneFrame();
  EXPECT_FALSE(CutsceneRunning);
}

TEST_F(WorldEventsTest, EscapeSkipsAndCountsAllButTheCredits) {
  struct Case {
    const char* name;
    bool movie;
    int32_t counted;
  } cases[] = {{"DATA\\Cutscenes\\Intro.cutscene", false, 1},
               {"data\\cutscenes\\credits.CUTSCENE", false, 0},
               {"DATA\\Cutscenes\\Credits.cutscene", true, 0},
               {"DATA\\Cutscenes\\Movie.cutscene", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeItems({EVT_ONCUTSCENECOMPLETED});
    Profile().m_NumCutscenesSkipped = 0;
    CurrentCutsceneName = c.name;
    CutsceneFrames = {{1000, 0}};
    CutsceneIsMovie = c.movie;
    CutsceneMoviePlaying = true;
    CutsceneRunning = true;
    CutsceneTriggerItem = 0;
    FrameKeyReleased[27] = true;
    UpdateCutsceneFrame();
    EXPECT_FALSE(CutsceneRunning);
    EXPECT_EQ(Profile().m_NumCutscenesSkipped, c.counted);
    EXPECT_EQ(Seen(0), "C;");  // one completion, not a second one from the movie step
  }
  // Without a profile nothing is counted.
  engine.m_ProfileEngine->currProfile.reset();
  CutsceneRunning = true;
  UpdateCutsceneFrame();
  EXPECT_FALSE(CutsceneRunning);
}

// A menu engine with a title screen whose buttons are deaf, as the extras leave them when
// their credits start.
class TitleMenus : public IMenuEngine {
 public:
  void Update(float) override {}
  void OnLanguageChanged() override {}
  void ShowPauseMenu() override {}
  void ShowMainMenu() override {}
  void OnTitleScreenShow() override {}
  void OnTitleScreenExit() override {}
  bool IsPauseOptionsOrHelpActiveVisible() const override { return false; }
  TBaseSceneNode* TitleScreenNode() const override { return title; }
  TBaseSceneNode* title = nullptr;
};

// Only a skip gives the title back the mouse; a cut-scene that runs out leaves that to
// the title's own screens, and without a title the skip touches nothing.
TEST_F(WorldEventsTest, ASkipMakesTheTitlesButtonsTakeTheMouseAgain) {
  TBaseSceneNode title;
  auto menus = std::make_unique<TitleMenus>();
  TitleMenus& menu = *menus;
  engine.m_MenuSystem = std::move(menus);
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "ran out");
    menu.title = &title;
    title.m_ChildrenMouseEventsDisabled = true;
    CurrentCutsceneName = "DATA\\Cutscenes\\Credits.cutscene";
    CutsceneFrames = {{100, 0}};
    CutsceneIsMovie = false;
    CutsceneRunning = true;
    CutsceneFrameIndex = 0;
    CutsceneFrameTime = 0.0f;
    FrameDuration = 500;
    FrameKeyReleased[27] = skip;
    UpdateCutsceneFrame();
    EXPECT_FALSE(CutsceneRunning);
    EXPECT_EQ(title.m_ChildrenMouseEventsDisabled, !skip);
  }
  menu.title = nullptr;
  CutsceneRunning = true;
  UpdateCutsceneFrame();
  EXPECT_FALSE(CutsceneRunning);
  engine.m_MenuSystem.reset();
}

TEST_F(WorldEventsTest, MovieEndsInTheFirstStepAfterItsVideoStops) {
  MakeItems({EVT_ONCUTSCENECOMPLETED});
  CutsceneIsMovie = true;
  CutsceneMoviePlaying = true;
  CutsceneRunning = true;
  CutsceneTriggerItem = 0;
  FrameDuration = 40;
  UpdateCutsceneFrame();
  UpdateCutsceneFrame();
  EXPECT_TRUE(CutsceneRunning);
  EXPECT_FLOAT_EQ(CutsceneFrameTime, 80.0f);
  EXPECT_GT(CutsceneFadeIn, 0.0f);
  CutsceneMoviePlaying = false;
  UpdateCutsceneFrame();
  UpdateCutsceneFrame();
  EXPECT_FALSE(CutsceneRunning);
  EXPECT_EQ(Seen(0), "C;");
}

TEST_F(WorldEventsTest, ResetCompilesEveryScriptAndRunsMainBlocksOnlyWhenAsked) {
  MakeItems({EVT_ONPATHSTART});
  for (TItemCoreStuff& item : CurrentScreenSet.item) {
    item.nbMoves = 2;
    item.move.resize(2);
    item.move[0].key.key = "first";
    item.move[1].key.key = "second";
    for (TItemMove& move : item.move) {
      move.nbSteps = 1;
      move.step.resize(1);
      move.step[0].dt = 100;
    }
    item.move[1].step[0].x = 50;
    item.currentMove = 1;
    item.DisableCoef = 4;
    item.nbFriendlyVariables = 2;
    item.friendlyVariable[0].key = "X";
  }
  CurrentScreenSet.item[0].defaultMove.key = "nothing";  // unknown: -1, starts on move 0
  CurrentScreenSet.item[1].defaultMove.key = "second";
  Script(0).clear();
  Script(1).clear();
  ResetWorld(false);
  EXPECT_FALSE(Script(0).empty());
  EXPECT_FALSE(Script(1).empty());
  EXPECT_EQ(Seen(0), "");
  EXPECT_EQ(Seen(1), "");
  const TItemCoreStuff& first = CurrentScreenSet.item[0];
  const TItemCoreStuff& second = CurrentScreenSet.item[1];
  EXPECT_EQ(first.currentMove, 0);
  EXPECT_EQ(second.currentMove, 1);
  EXPECT_GT(second.X, first.X);  // placed at the start of its default move
  EXPECT_TRUE(first.MustPlayStartPathEvent);
  EXPECT_EQ(first.DisableCoef, 0);
  EXPECT_EQ(first.nbFriendlyVariables, 0);
  EXPECT_EQ(first.friendlyVariable[0].key, "");
  EXPECT_EQ(second.key.id, 1);
  EXPECT_TRUE(ShowScreenPending);
  ResetWorld(true);
  EXPECT_EQ(Seen(0), "Main;");
  EXPECT_EQ(Seen(1), "Main;");
}

TEST_F(WorldEventsTest, ResetLogsAScriptThatDoesNotCompile) {
  const std::string name(70, 'K');
  LoadLevelScripts("Test", {{name, "begin\r\n  Nonsense(;\r\nend.\r\n"}});
  CurrentScreenSetFileName = "Broken.level";
  ResetWorld(false);
  ASSERT_FALSE(LogLines("Error compiling script for item").empty());
  const std::string head = " Error compiling script for item " + name;
  // The item part is cut to 64 characters, the whole head to 74 (the space after
  // "level" falls off), then the file name and the compiler's text follow.
  EXPECT_NE(Log().find(head.substr(0, 64) + "\n in levelBroken.level:"), std::string::npos);
}

}  // namespace
}  // namespace world_events_test
