// The task, level-request and level-node functions of the script API on a small world:
// a profile with a task list of its own, and a level manager whose current level is a
// level that records the requests it gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api_call_support.h"
#include "core/game_engine.h"
#include "core/level_base.h"
#include "core/level_manager.h"
#include "core/profile_engine.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/transform.h"
#include "script/api/level_api.h"
#include "services/check_list.h"
#include "services/tasks.h"
#include "services/ui_bar.h"

namespace {

// Calls script functions by their upper-case host names through CallHost and checks what reaches
// the task list, the current level and its nodes. SetUp publishes an engine through the globals
// GameEngine and GameEnginePublished; the engine owns a stub manager and a profile with one task
// of two steps. Calls meant for a level go to whatever the stub's current pointer names, normally
// a level that records function names and parameters. Tests clear that pointer or the profile to
// see the neutral answers.
class RecordingLevel : public TBaseLevelSceneGraph {
 public:
  RecordingLevel() : TBaseLevelSceneGraph("Desk", EDozidaziRoom) {}
  // The base class runs first and the answer for OPENDRAWER is written after it, so that answer
  // stands whatever the base left in result. Other names keep the base's answer.
  void ExecuteFunction(const std::string& functionName, const std::vector<std::string>& params,
                       std::string& result) override {
    names.push_back(functionName);
    seen = params;
    TBaseLevelSceneGraph::ExecuteFunction(functionName, params, result);
    if (functionName == "OPENDRAWER") result = "opened " + std::to_string(params.size());
  }
  // Grows over the whole test, so its size tells whether a call arrived; seen holds the parameters
  // of the latest call only.
  std::vector<std::string> names;
  std::vector<std::string> seen;
};

// Hands out a level it does not own; null stands for a location without a level class.
class StubLevels : public TLevelSceneGraphManager {
 public:
  TBaseLevelSceneGraph* GetCurrentLevel() override { return current; }
  TBaseLevelSceneGraph* current = nullptr;
};

class ApiLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto levels = std::make_unique<StubLevels>();
    // The raw pointer is taken before the move gives the manager to the engine, so tests can still
    // switch the current level.
    levels_ = levels.get();
    levels_->current = &level_;
    engine_.m_LevelSceneGraphManager = std::move(levels);
    engine_.m_ProfileEngine = std::make_unique<TProfileEngine>();
    auto profile = std::make_unique<TProfile>("");
    profile->m_TaskList = std::make_unique<TTaskList>(false);
    auto task = std::make_unique<TTask>("FindKey");
    task->AddTaskStep(std::make_unique<TTaskStep>("Drawer"));
    task->AddTaskStep(std::make_unique<TTaskStep>("Box"));
    profile->m_TaskList->AddTask(std::move(task));
    engine_.m_ProfileEngine->currProfile = std::move(profile);
    GameEngine = &engine_;
    GameEnginePublished = true;
    auto* lamp = new TBaseSceneNode();
    lamp->SetName("Lamp");
    level_.AddNode(lamp, 1);
  }
  void TearDown() override {
    // The flag drops before the pointer, the reverse of SetUp, so the engine is not marked as
    // published while the pointer is null.
    GameEnginePublished = false;
    GameEngine = nullptr;
  }
  // Needs a current profile; it must not be called once a test has reset currProfile.
  TTaskList& Tasks() { return *engine_.m_ProfileEngine->currProfile->m_TaskList; }

  // Declared before engine_ and so destroyed after it: the engine's manager points at this level
  // until it goes.
  RecordingLevel level_;
  StubLevels* levels_ = nullptr;
  TGameEngine engine_;
};

TEST_F(ApiLevelTest, TaskCallsReachTheProfilesTaskListAndRestartTheNudge) {
  // An unknown task answers -1, which cannot be a number of steps.
  EXPECT_EQ(CallHost("GETNUMTASKSTEPSLEFT", {"Missing"}).ts32, -1);
  EXPECT_EQ(CallHost("ISTASKCOMPLETE", {"Missing"}).tu8, 0);
  EXPECT_EQ(CallHost("ISTASKSTEPCOMPLETE", {"FindKey", "Drawer"}).tu8, 0);

  // A task that does not exist still restarts the countdown.
  TutorialNudgeCountdown = 10.0f;
  CallHost("SETTASKSTEPCOMPLETE", {"Missing", "Drawer"});
  EXPECT_EQ(TutorialNudgeCountdown, 45000.0f);

  // Any value other than 45000 would do here; it makes the restart visible.
  TutorialNudgeCountdown = 10.0f;
  CallHost("SETTASKSTEPCOMPLETE", {"FindKey", "Drawer"});
  EXPECT_EQ(TutorialNudgeCountdown, 45000.0f);
  EXPECT_TRUE(Tasks().IsTaskStepComplete("FindKey", "Drawer"));
  EXPECT_NE(CallHost("ISTASKSTEPCOMPLETE", {"FindKey", "Drawer"}).tu8, 0);
  EXPECT_EQ(CallHost("ISTASKSTEPCOMPLETE", {"FindKey", "Box"}).tu8, 0);
  // One of the two steps is done, 2 - 1 = 1, and the task counts as complete only when Box is done
  // as well.
  EXPECT_EQ(CallHost("GETNUMTASKSTEPSLEFT", {"FindKey"}).ts32, 1);
  EXPECT_EQ(CallHost("ISTASKCOMPLETE", {"FindKey"}).tu8, 0);
  CallHost("SETTASKSTEPCOMPLETE", {"FindKey", "Box"});
  EXPECT_NE(CallHost("ISTASKCOMPLETE", {"FindKey"}).tu8, 0);

  // Without a profile: the countdown still restarts, the rest is neutral.
  engine_.m_ProfileEngine->currProfile.reset();
  TutorialNudgeCountdown = 10.0f;
  CallHost("SETTASKSTEPCOMPLETE", {"FindKey", "Box"});
  EXPECT_EQ(TutorialNudgeCountdown, 45000.0f);
  EXPECT_EQ(CallHost("GETNUMTASKSTEPSLEFT", {"FindKey"}).ts32, -1);
  EXPECT_EQ(CallHost("ISTASKCOMPLETE", {"FindKey"}).tu8, 0);
  EXPECT_EQ(CallHost("ISTASKSTEPCOMPLETE", {"FindKey", "Box"}).tu8, 0);
}

TEST_F(ApiLevelTest, ACompletedStepRefreshesTheToolbarsBoard) {
  Tasks().AddTask(std::make_unique<TTask>("Next"));
  // The bar lives on this test's stack and the hook captures the fixture, so both globals are
  // reset at the end of the test.
  TUIBar bar(nullptr);
  ActiveUIBar = &bar;
  UIBarHooks = TUIBarHooks();  // the normal difficulty: the task's own label
  UIBarHooks.TaskList = [this] { return &Tasks(); };
  CallHost("SETTASKSTEPCOMPLETE", {"FindKey", "Drawer"});
  // Box is still open, so the board stays with the first task. The test never refreshes the bar
  // itself; the script call has to do it.
  EXPECT_EQ(bar.Checklist()->m_CheckListItem->m_Text, u"FindKey");
  CallHost("SETTASKSTEPCOMPLETE", {"FindKey", "Box"});
  EXPECT_EQ(bar.Checklist()->m_CheckListItem->m_Text, u"Next") << "the task is done: the next one shows";
  ActiveUIBar = nullptr;
  UIBarHooks = TUIBarHooks();
}

TEST_F(ApiLevelTest, CallFunctionSplitsTheParameterTextAndUpperCasesTheName) {
  struct Row {
    const char* params;
    std::vector<std::string> expected;
  };
  // Commas and blanks both separate, but a blank after a comma adds no empty parameter. Quotes
  // keep a blank inside one parameter and are removed, and a trailing comma yields an empty last
  // one.
  const std::vector<Row> rows = {
      {"red,green,blue", {"red", "green", "blue"}},
      {"red, green, blue", {"red", "green", "blue"}},
      {"\"dark red\",blue", {"dark red", "blue"}},
      {"red,", {"red", ""}},
      {"red green", {"red", "green"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.params);
    const TScVariant res = CallHost("CALLFUNCTION", {"openDrawer", row.params});
    EXPECT_EQ(level_.names.back(), "OPENDRAWER");
    EXPECT_EQ(level_.seen, row.expected);
    EXPECT_EQ(level_.ParamList(), row.expected);
    // The level's answer comes back as the call's result: three colours give "opened 3", and the
    // text with the trailing comma gives "opened 2".
    EXPECT_EQ(res.tstring, "opened " + std::to_string(row.expected.size()));
  }
  // A name the level does not handle: the empty answer.
  EXPECT_EQ(CallHost("CALLFUNCTION", {"Unknown", "x"}).tstring, "");
  EXPECT_EQ(level_.names.back(), "UNKNOWN");
  // A location without a level class: the empty answer, nothing reaches any level.
  levels_->current = nullptr;
  const size_t calls = level_.names.size();
  EXPECT_EQ(CallHost("CALLFUNCTION", {"openDrawer", "a"}).tstring, "");
  EXPECT_EQ(level_.names.size(), calls);
}

TEST_F(ApiLevelTest, NodeCallsReachTheLevelsNamedNode) {
  TBaseSceneNode* lamp = level_.GetNode("Lamp");
  ASSERT_NE(lamp, nullptr);
  CallHost("SETNODEPOSITION", {"Lamp", 12.5f, -3.0f});
  EXPECT_FLOAT_EQ(CallHost("GETNODEXPOSITION", {"Lamp"}).tsingle, 12.5f);
  EXPECT_FLOAT_EQ(CallHost("GETNODEYPOSITION", {"Lamp"}).tsingle, -3.0f);
  EXPECT_FLOAT_EQ(lamp->Transform()->Position().Z(), 0.0f);

  // A depth of 5 is set beforehand because SETNODESCALE takes only two factors: it puts the third
  // back to 1 instead of keeping it.
  lamp->Transform()->Scale().SetVec(1.0f, 1.0f, 5.0f);
  CallHost("SETNODESCALE", {"Lamp", 2.0f, 0.5f});
  EXPECT_FLOAT_EQ(CallHost("GETNODEXSCALE", {"Lamp"}).tsingle, 2.0f);
  EXPECT_FLOAT_EQ(CallHost("GETNODEYSCALE", {"Lamp"}).tsingle, 0.5f);
  EXPECT_FLOAT_EQ(lamp->Transform()->Scale().Z(), 1.0f);

  CallHost("SETNODEROTATION", {"Lamp", 30.0f});
  EXPECT_FLOAT_EQ(CallHost("GETNODEROTATION", {"Lamp"}).tsingle, 30.0f);

  CallHost("SETNODEVISIBLE", {"Lamp", false});
  EXPECT_EQ(CallHost("GETNODEVISIBLE", {"Lamp"}).tu8, 0);
  CallHost("SETNODEVISIBLE", {"Lamp", true});
  EXPECT_NE(CallHost("GETNODEVISIBLE", {"Lamp"}).tu8, 0);
}

// Every getter for a name no layer holds, and for any name without a level.
TEST_F(ApiLevelTest, NodeGettersGiveNeutralValuesForMissingNodesAndLevels) {
  for (bool withLevel : {true, false}) {
    SCOPED_TRACE(withLevel ? "missing node" : "no level");
    levels_->current = withLevel ? &level_ : nullptr;
    // Without a level the name is Lamp, which does exist, so the neutral answers must come from
    // the missing level and not from an unknown name.
    const std::string name = withLevel ? "Nothing" : "Lamp";
    CallHost("SETNODEPOSITION", {name, 1.0f, 1.0f});
    CallHost("STARTANIMATION", {name});
    EXPECT_EQ(CallHost("GETNODEVISIBLE", {name}).tu8, 0);
    for (const char* getter : {"GETNODEXPOSITION", "GETNODEYPOSITION", "GETNODEROTATION", "GETNODEXSCALE", "GETNODEYSCALE"}) {
      EXPECT_FLOAT_EQ(CallHost(getter, {name}).tsingle, 0.0f) << getter;
    }
    EXPECT_EQ(CallHost("GETNODECURRENTVISUAL", {name}).tstring, "");
    EXPECT_EQ(CallHost("ISANIMATIONRUNNING", {name}).tu8, 0);
  }
  // The node that exists was never touched through the missing level.
  EXPECT_FLOAT_EQ(level_.GetNode("Lamp")->Transform()->Position().X(), 0.0f);
}

}  // namespace
