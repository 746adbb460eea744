// The hint selection over a location's hint steps, without scripts: which step's item is
// pointed at, and which steps can never be chosen.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/game_engine.h"
#include "core/hint_item.h"
#include "core/profile_engine.h"
#include "core/screen_set.h"
#include "core/world.h"
#include "hint_steps.h"
#include "services/inventory_manager.h"
#include "services/inventory_test_support.h"

namespace {

// Sets up what the hint selection reads: an engine with a profile and a fresh inventory, five
// items and two locations, the second one current. Tests append steps with Step, change a
// condition on the step, the item or the inventory, and compare the item index that
// ComputeHintItem returns, where -1 means no hint. CurrentScreenSet, ChosenHintStep and the engine
// pointer are globals shared by all tests, so SetUp and TearDown put them back. The table tests
// call both by hand around each row, so no row sees the steps of the one before.
class HintItemTest : public ::testing::Test {
 public:
  void SetUp() override {
    engine.m_ProfileEngine = std::make_unique<TProfileEngine>();
    engine.m_ProfileEngine->currProfile = std::make_unique<TProfile>("");
    engine.m_ProfileEngine->currProfile->m_InventoryManager = std::make_unique<TInventoryManager>();
    // Published only once the profile and its inventory hang on the engine, since the inventory is
    // reached through them.
    GameEngine = &engine;
    GameEnginePublished = true;
    // Items "I0" .. "I4", visible, active, on their first path; location 1 is current.
    CurrentScreenSet = TLevelCoreStuff();
    CurrentScreenSet.item.resize(5);
    CurrentScreenSet.nbItems = 5;
    for (int i = 0; i < 5; ++i) {
      TItemCoreStuff& item = CurrentScreenSet.item[static_cast<size_t>(i)];
      item.key.key = "I" + std::to_string(i);
      item.visible = item.active = true;
    }
    CurrentScreenSet.nbLocations = 2;
    CurrentScreenSet.currentLocation = 1;
    ChosenHintStep = -1;
  }
  void TearDown() override {
    GameEnginePublished = false;
    GameEngine = nullptr;
    CurrentScreenSet = TLevelCoreStuff();
    ChosenHintStep = -1;
  }
  // A step of the current location (see AddHintStep).
  TLocationHint& Step(int32_t order, int32_t highlight) {
    return AddHintStep(CurrentScreenSet.location[1], order, highlight);
  }
  TItemCoreStuff& Item(int i) { return CurrentScreenSet.item[static_cast<size_t>(i)]; }
  TInventoryManager& Inventory() { return *engine.m_ProfileEngine->currProfile->m_InventoryManager; }

  TGameEngine engine;
};

// The result is the item a step points at, while ChosenHintStep is the step's index: steps 1 and 2
// share order 3 and beat order 5, the earlier one wins, and it points at item 2.
TEST_F(HintItemTest, LowestOrderWinsAndTheFirstOfEqualOrders) {
  Step(5, 1);
  Step(3, 2);
  Step(3, 3);
  EXPECT_EQ(ComputeHintItem(true), 2);
  EXPECT_EQ(ChosenHintStep, 1);
}

// Each row builds the current location's steps; the result is the item pointed at.
TEST_F(HintItemTest, WhichStepsCanBeChosen) {
  struct Row {
    const char* what;
    std::function<void(HintItemTest&)> build;
    int32_t expected;
  };
  // Where 2 is expected and two steps are built, the step of order 1 would win if it were
  // eligible, so 2 shows that it was passed over and the search went on. Rows that expect -1 have
  // no eligible step at all.
  const Row rows[] = {
      {"no steps", [](HintItemTest&) {}, -1},
      {"a lens step is never chosen",
       [](HintItemTest& t) {
         t.Step(1, 1).required_lens = "LENS_XRAY";
         t.Step(2, 2);
       },
       2},
      {"a matched step is done",
       [](HintItemTest& t) {
         t.Step(1, 1).matched = true;
         t.Step(2, 2);
       },
       2},
      {"tested item out of the items",
       [](HintItemTest& t) {
         // The items run from 0 to 4, so 5 is the first index past them.
         t.Step(1, 1).item_id = 5;
         t.Step(2, 2);
       },
       2},
      {"tested item negative",
       [](HintItemTest& t) {
         t.Step(1, 1).item_id = -1;
         t.Step(2, 2);
       },
       2},
      {"pointed-at item out of the items",
       [](HintItemTest& t) {
         t.Step(1, 99);
         t.Step(2, 2);
       },
       2},
      {"pointed-at item negative",
       [](HintItemTest& t) {
         t.Step(1, -1);
         t.Step(2, 2);
       },
       2},
      {"float test reading variable 64",
       [](HintItemTest& t) {
         TLocationHint& s = t.Step(1, 1);
         s.valueUseFloat = true;
         s.valueID = 64;
         t.Step(2, 2);
       },
       2},
      {"string test reading variable -1",
       [](HintItemTest& t) {
         TLocationHint& s = t.Step(1, 1);
         s.valueUseString = true;
         // The test expects a difference. If an unreadable variable simply counted as not equal,
         // this step would pass and give 1; the expected 2 shows that the step is ruled out
         // instead.
         s.value = false;
         s.valueID = -1;
         t.Step(2, 2);
       },
       2},
      {"a variable index that no test reads does not matter",
       [](HintItemTest& t) { t.Step(1, 1).valueID = 1000; },
       1},
      {"hidden tested item",
       [](HintItemTest& t) {
         // AddHintStep makes the step test item 0 and point at item 1, so it is the tested item's
         // state that blocks the hint here, with item 1 still visible and active.
         t.Item(0).visible = false;
         t.Step(1, 1);
       },
       -1},
      {"inactive tested item",
       [](HintItemTest& t) {
         t.Item(0).active = false;
         t.Step(1, 1);
       },
       -1},
      {"any path expected false is never eligible",
       [](HintItemTest& t) { t.Step(1, 1).path = false; },
       -1},
      {"on the named path",
       [](HintItemTest& t) {
         // With an item_path_id set, path says whether the tested item must be on that path (true)
         // or off it (false). The -1 that AddHintStep stores stands for any path.
         t.Item(0).currentMove = 2;
         t.Step(1, 1).item_path_id = 2;
       },
       1},
      {"off the named path, expected on it",
       [](HintItemTest& t) {
         t.Item(0).currentMove = 1;
         t.Step(1, 1).item_path_id = 2;
       },
       -1},
      {"off the named path, expected off it",
       [](HintItemTest& t) {
         t.Item(0).currentMove = 1;
         TLocationHint& s = t.Step(1, 1);
         s.item_path_id = 2;
         s.path = false;
       },
       1},
      {"tool not held",
       [](HintItemTest& t) { t.Step(1, 1).required_tool = "TOOL_Key"; },
       -1},
      {"tool held (names compare exactly)",
       [](HintItemTest& t) {
         GiveItem(t.Inventory(), "TOOL_Key");
         t.Step(1, 1).required_tool = "TOOL_Key";
         t.Step(2, 2).required_tool = "tool_key";
       },
       1},
      {"the pointed-at item is already in the inventory",
       [](HintItemTest& t) {
         // SetUp gives item 1 the key "I1", and the inventory is searched for that same name, so a
         // hint at something already taken gives way to the next step.
         GiveItem(t.Inventory(), "I1");
         t.Step(1, 1);
         t.Step(2, 2);
       },
       2},
  };
  for (const Row& row : rows) {
    // The framework has already run SetUp once and runs TearDown once more after the loop. Both
    // may be repeated because they assign the state afresh.
    SetUp();
    row.build(*this);
    EXPECT_EQ(ComputeHintItem(false), row.expected) << row.what;
    TearDown();
  }
}

// With both flags set the string decides: in that row the texts match while 1 and 9 do not, and
// the step is still eligible. Floats are compared after rounding, so 2.4 and 1.6 both count as 2.
// A value of false turns the outcome round, and with neither flag the variable is not looked at.
TEST_F(HintItemTest, ValueTests) {
  struct Row {
    const char* what;
    bool useString, useFloat, value;
    const char* actualText;
    float actual;
    const char* expectedText;
    float expected;
    bool eligible;
  };
  const Row rows[] = {
      {"string equal, expected equal", true, false, true, "open", 0, "open", 0, true},
      {"string equal, expected different", true, false, false, "open", 0, "open", 0, false},
      {"string different, expected different", true, false, false, "shut", 0, "open", 0, true},
      {"strings compare byte for byte", true, false, true, "Open", 0, "open", 0, false},
      {"string wins over float", true, true, true, "a", 1, "a", 9, true},
      {"floats round to the same whole number", false, true, true, "", 2.4f, "", 1.6f, true},
      {"halves go to the even number", false, true, true, "", 2.5f, "", 2.0f, true},
      {"3.5 rounds to 4", false, true, true, "", 3.5f, "", 3.0f, false},
      {"floats differ, expected different", false, true, false, "", 1, "", 2, true},
      {"no value test", false, false, false, "x", 1, "y", 2, true},
  };
  for (const Row& row : rows) {
    SetUp();
    // The step tests item 0, so the actual value goes into that item's variable 3, the one valueID
    // names below; the expected value travels in the step's valueQuant.
    Item(0).variable[3] = itemVar{row.actual, row.actualText};
    TLocationHint& s = Step(1, 1);
    s.valueID = 3;
    s.valueUseString = row.useString;
    s.valueUseFloat = row.useFloat;
    s.value = row.value;
    s.valueQuant = itemVar{row.expected, row.expectedText};
    EXPECT_EQ(ComputeHintItem(false), row.eligible ? 1 : -1) << row.what;
    TearDown();
  }
}

TEST_F(HintItemTest, ClickOnTheHintItemClearsItAndTheChosenStep) {
  Step(4, 3);
  CurrentScreenSet.HintItem = 3;
  // Any value but -1 would do to show the clearing; the location's only step has index 0.
  ChosenHintStep = 7;
  ProcessHintedItem();
  EXPECT_EQ(CurrentScreenSet.HintItem, -1);
  EXPECT_EQ(ChosenHintStep, -1);
  EXPECT_EQ(CurrentScreenSet.location[1].hints[0].count, 0) << "no ONHINT handler, no count";
}

TEST_F(HintItemTest, NoStepsOfALocationOutOfRange) {
  Step(1, 1);
  CurrentScreenSet.currentLocation = kMaxLocations;
  EXPECT_EQ(ComputeHintItem(false), -1);
  CurrentScreenSet.currentLocation = 1;
  // Only the first entry was filled in by Step; the inflated count takes in the default entries
  // after it, and the first is still the one chosen.
  CurrentScreenSet.location[1].nbHints = kMaxLocationHints + 5;
  EXPECT_EQ(ComputeHintItem(false), 1) << "a count above the table stops at its end";
}

}  // namespace
