// The hint selection with real item scripts: an item that handles "ONHINT" receives its
// step's order and how often the step was given before, and a click on the screen set's
// hint item walks the steps again and clears the hint.
#include <gtest/gtest.h>

#include "core/frame_input.h"
#include "core/game_engine.h"
#include "core/hint_item.h"
#include "core/loaded_screen_set.h"
#include "core/profile_engine.h"
#include "core/transitions.h"
#include "host_test_support.h"
#include "../core/hint_steps.h"
#include "platform/hash_map.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/collision/bounding_volume.h"
#include "services/inventory_manager.h"

namespace {

// "ONHINT" and "ONPHOTO" append what they receive to string variable 0 of their item.
const char* const kHintRecorder =
    "procedure Rec(S: string);\r\nbegin\r\n  SetString(0, GetString(0) + S + ';');\r\nend;\r\n"
    "procedure OnHint(Name: string; Order, Calls: Integer);\r\nbegin\r\n"
    "  Rec(Name + ':' + IntToStr(Order) + ':' + IntToStr(Calls));\r\nend;\r\n"
    "procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  Rec('P');\r\nend;\r\n"
    "begin\r\nend.\r\n";

class HintEventsTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    ScriptHostFixture::SetUp();
    ScHostCallHook = PROCESS_FUNCTION;
    engine.m_ProfileEngine = std::make_unique<TProfileEngine>();
    engine.m_ProfileEngine->currProfile = std::make_unique<TProfile>("");
    engine.m_ProfileEngine->currProfile->m_InventoryManager = std::make_unique<TInventoryManager>();
    GameEngine = &engine;
    GameEnginePublished = true;
    // Items I0 .. I3, visible and active in location 0; I1 and I2 handle "ONHINT".
    LoadLevelScripts("Test", {{"I0", kHintRecorder}, {"I1", kHintRecorder}, {"I2", kHintRecorder}, {"I3", kHintRecorder}});
    for (TItemCoreStuff& item : CurrentScreenSet.item) item.visible = item.active = true;
    CurrentScreenSet.item[1].handleEvent[EVT_ONHINT] = true;
    CurrentScreenSet.item[2].handleEvent[EVT_ONHINT] = true;
    CurrentScreenSet.nbLocations = 1;
    CurrentScreenSet.currentLocation = 0;
    CurrentScreenSet.HintItem = -1;
    ChosenHintStep = -1;
  }
  void TearDown() override {
    GameEnginePublished = false;
    GameEngine = nullptr;
    WorldClick = ClickConsumed = false;
    ChosenHintStep = -1;
    CurrentScreenSet = TLevelCoreStuff();
    ScriptHostFixture::TearDown();
  }
  TLocationHint& Step(int32_t order, int32_t highlight) {
    return AddHintStep(CurrentScreenSet.location[0], order, highlight);
  }
  std::string Seen(size_t index) { return CurrentScreenSet.item[index].variable[0].stringValue; }

  TGameEngine engine;
};

TEST_F(HintEventsTest, RepeatedRequestsCountTheCallsOfTheStep) {
  Step(3, 1);
  CurrentScreenSet.HintItem = 2;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ComputeHintItem(false), 2) << "the hint item as the script left it";
  EXPECT_EQ(Seen(1), "I1:3:0;I1:3:1;I1:3:2;");
  EXPECT_EQ(CurrentScreenSet.location[0].hints[0].count, 3);
  EXPECT_EQ(ChosenHintStep, -1) << "a step given through ONHINT is not the chosen step";
  EXPECT_EQ(CurrentItem, 1);
}

TEST_F(HintEventsTest, EveryStepThatImprovesTheOrderRaisesItsHandler) {
  Step(5, 1);
  Step(5, 2);  // not better than 5: no call
  Step(3, 2);
  Step(4, 3);  // worse than 3
  Step(1, 3);  // the best, without a handler
  EXPECT_EQ(ComputeHintItem(false), 3);
  EXPECT_EQ(Seen(1), "I1:5:0;");
  EXPECT_EQ(Seen(2), "I2:3:0;");
  EXPECT_EQ(ChosenHintStep, 4);
  EXPECT_EQ(CurrentScreenSet.location[0].hints[1].count, 0);
}

TEST_F(HintEventsTest, AClickOnTheHintItemWalksTheStepsAndClearsTheHint) {
  // I0 lies under the mouse with a 40-pixel hit circle and handles the click.
  TItemCoreStuff& clicked = CurrentScreenSet.item[0];
  clicked.handleEvent[EVT_ONPHOTO] = true;
  clicked.displayMask = 2;
  clicked.X = clicked.Y = 0.5f;
  clicked.SizeX = clicked.SizeY = 1.0f;
  clicked.nbAnimations = 1;
  clicked.animation[0].m_BoundingHierarchyName = "hit";
  clicked.m_BoundingHierarchy = THierarchyMap(new tStringHash(true, 10));
  clicked.m_BoundingHierarchy->setValue("hit", new TBoundingHierarchy(new TBoundingCircle(TVec3(), 40, ""), "hit"));
  FrameMouseX = FrameMouseY = 0.5f;
  ClosingAlpha = OpeningAlpha = 0.0f;
  Step(2, 1);

  // The hint points elsewhere: the click only reaches the item.
  CurrentScreenSet.HintItem = 3;
  WorldClick = true;
  ClickConsumed = false;
  UpdateWorldFor(16.0f);
  EXPECT_EQ(Seen(0), "P;");
  EXPECT_EQ(Seen(1), "");
  EXPECT_EQ(CurrentScreenSet.HintItem, 3);

  CurrentScreenSet.HintItem = 0;
  ChosenHintStep = 5;
  ClickConsumed = false;
  UpdateWorldFor(16.0f);
  EXPECT_EQ(Seen(1), "I1:2:0;");
  EXPECT_EQ(Seen(0), "P;P;") << "the click goes on to the item";
  EXPECT_EQ(CurrentScreenSet.HintItem, -1);
  EXPECT_EQ(ChosenHintStep, -1);
  EXPECT_EQ(ItemClicked, 0);
}

}  // namespace
