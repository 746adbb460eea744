// The item state and script variable functions on a small world built here: real
// item scripts compiled with the game's unit "SYSTEM", run by the script host, and
// the game code's direct calls of the same functions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host_test_support.h"
#include "platform/utilities.h"
#include "script/api/host_functions.h"
#include "script/api/item_state_api.h"
#include "script/api/script_variables_api.h"
#include "script/compiler/compiler.h"
#include "script/host/script_events.h"

namespace {

// Drives the item and variable functions from compiled scripts and from direct calls, then
// compares the item records, the log and the texts that scripts hand to Seen1. MakeItem builds a
// record, with a step path only for a positive count, and SetUp lays out Lamp, Door and Chest with
// two, no and one step. Run makes an item current, compiles a source into its container and
// executes it. The functions work on globals such as CurrentScreenSet and CurrentItem, so SetUp
// fills these and TearDown empties the screen set again.
TItemCoreStuff MakeItem(const std::string& key, int32_t steps) {
  TItemCoreStuff it;
  it.key.key = key;
  // Reference values: absolute setters subtract them before storing and absolute getters add them,
  // so an absolute angle of 30 is stored as 20 here.
  it.XStart = 0.5f;
  it.YStart = 0.25f;
  it.ANStart = 10.0f;
  it.ZoomStartX = 100.0f;
  it.ZoomStartY = 50.0f;
  if (steps > 0) {
    TItemMove path;
    path.key.key = "idle";
    path.nbSteps = steps;
    // New steps start at zero in position, alpha and darkness, which later checks take as the sign
    // that a setter left a step alone.
    path.step.resize(static_cast<size_t>(steps));
    it.move.push_back(std::move(path));
    it.nbMoves = 1;
  }
  return it;
}

// FaultCases calls SetUp and TearDown itself, several times in one test, so both must work when
// repeated, including two SetUps in a row.
class ApiItemsTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    ScriptHostFixture::SetUp();
    UseGameHostFunctions();
    // Records left from an earlier SetUp go first; appended copies would share the keys, and calls
    // by key would reach the later copy while Item(0) shows the earlier one.
    CurrentScreenSet.item.clear();
    CurrentScreenSet.item.push_back(MakeItem("Lamp", 2));
    CurrentScreenSet.item.push_back(MakeItem("Door", 0));
    CurrentScreenSet.item.push_back(MakeItem("Chest", 1));
    // The count is kept apart from the vector, so a test that adds a record has to raise nbItems
    // too.
    CurrentScreenSet.nbItems = 3;
    SetItems({{"Lamp", ""}, {"Door", ""}, {"Chest", ""}});
    CurrentItem = 0;
  }
  void TearDown() override {
    CurrentScreenSet.item.clear();
    CurrentScreenSet.nbItems = 0;
    // FaultCases points this at a profile on its own stack, so the pointer must be cleared before
    // that test returns.
    CurrentProfileVariables = nullptr;
    ScriptHostFixture::TearDown();
  }

  TItemCoreStuff& Item(size_t i) { return CurrentScreenSet.item[i]; }
  // Compiles Source as the script of item Index and runs its main block with Index
  // as the current item; the texts handed to Seen1.
  std::vector<std::string> Run(int32_t Index, const std::string& Source) {
    // Calls seen in an earlier run are dropped, so the result holds this run's texts only.
    seen.clear();
    // Functions without an item name act on CurrentItem, so it has to be set before the script
    // executes.
    CurrentItem = Index;
    std::string& container = Script(static_cast<size_t>(Index));
    CompileScript(Source, container);
    EXPECT_EQ(CompileErrorText, "");
    ExecuteScript(container);
    // A script that cannot be run leaves a log line with this mark, so such a failure does not
    // pass for a short result.
    EXPECT_TRUE(LogLines("[item=").empty()) << Log();
    std::vector<std::string> out;
    // A call without parameters still takes its place in the list, as an empty text, so the order
    // and number of calls stay visible.
    for (const TSeenCall& s : seen) out.push_back(s.Params.empty() ? "" : s.Params[0]);
    return out;
  }
};

// Forty characters: longer than the 32 a hint keeps and, when doubled to 80, longer than the 64 a
// string variable keeps.
const std::string k40 = "0123456789012345678901234567890123456789";

TEST_F(ApiItemsTest, ScriptsReadAndChangeTheItemRecords) {
  const std::vector<std::string> got = Run(0,
      "begin\r\n"
      "  SetItemRole('door', 300);\r\n"
      "  Seen1(IntToStr(GetItemRole('DOOR')));\r\n"
      "  Seen1(IntToStr(GetItemRole('nobody')));\r\n"
      "  SetItemHintString('Door', '" + k40 + "');\r\n"
      "  Seen1(GetItemHintString('door'));\r\n"
      "  if IsItemVisible('Door') then Seen1('visible') else Seen1('hidden');\r\n"
      "  SetItemActiveVisible('Door', true);\r\n"
      "  if IsItemVisible('Door') then Seen1('visible') else Seen1('hidden');\r\n"
      "  if not IsItemActive('Door') then Seen1('not active') else Seen1('active');\r\n"
      "  if not IsItemActive('nobody') then Seen1('nobody inactive');\r\n"
      "  SetLayer(513);\r\n"
      "  SetZOrder(-7);\r\n"
      "  Seen1(IntToStr(GetItemZOrder('lamp')));\r\n"
      "  SetItemXY('Lamp', 0.5, 0.25, false);\r\n"
      "  SetItemDisplayMask('Chest', 6);\r\n"
      "  Seen1(IntToStr(GetItemDisplayMask('chest')) + ' ' + IntToStr(GetItemDisplayMask('x')));\r\n"
      "  SetItemCursor('Chest', 3);\r\n"
      "  Seen1(IntToStr(GetItemCursor('chest')) + ' ' + IntToStr(GetCursor()));\r\n"
      "end.\r\n");
  const std::vector<std::string> expected = {
      "44", "-1", k40.substr(0, 32), "hidden", "visible", "active", "nobody inactive", "-7", "6 -1", "3 0"};
  // The last text pairs Chest's new cursor 3 with the 0 from GetCursor, which belongs to Lamp, the
  // current item.
  EXPECT_EQ(got, expected);
  // The role is kept modulo 256: 300 - 256 = 44, and the script reads back the same reduced
  // number.
  EXPECT_EQ(Item(1).specificRole, 44);
  EXPECT_EQ(Item(1).hintName, k40.substr(0, 32));
  EXPECT_TRUE(Item(1).visible && Item(1).active);
  // The layer wraps in the same way: 513 - 2 * 256 = 1.
  EXPECT_EQ(Item(0).layer, 1);
  EXPECT_EQ(Item(0).zOrder, -7);
  // Absolute coordinates equal to the item's start leave no offset: 0.5 - 0.5 and 0.25 - 0.25 are
  // both 0.
  EXPECT_EQ(Item(0).move[0].step[0].x, 0.0f);
  EXPECT_EQ(Item(0).move[0].step[0].y, 0.0f);
}

// Setters and getters use different fields: SetXY writes 0.5 into the step, yet GetX(true) still
// answers 0.25 from lamp.X, because nothing in this test copies the step into the pose.
TEST_F(ApiItemsTest, PoseSettersWriteTheCurrentStepAndGettersReadThePose) {
  TItemCoreStuff& lamp = Item(0);
  // Step 1 rather than 0, so a setter that ignored currentStep would write to the wrong one and be
  // noticed.
  lamp.currentStep = 1;
  lamp.X = 0.25f;
  lamp.Y = 0.5f;
  lamp.Angle = 1.5f;
  lamp.SizeX = 2.0f;
  lamp.Alpha = 0.5f;
  lamp.Darkness = 200;
  const std::vector<std::string> got = Run(0,
      "begin\r\n"
      "  SetXY(0.5, 0.25, true);\r\n"
      "  SetSize(150, 80, false);\r\n"
      "  SetAngle(30, false);\r\n"
      "  SetAlpha(0.5);\r\n"
      "  SetDarkness(300 - 100);\r\n"
      "  Seen1(FloatToStr(GetX(true)) + ' ' + FloatToStr(GetX(false)) + ' ' + FloatToStr(GetY(false)));\r\n"
      "  Seen1(FloatToStr(GetAngle(true)) + ' ' + FloatToStr(GetAngle(false)));\r\n"
      "  Seen1(FloatToStr(GetSizeX(false)) + ' ' + FloatToStr(GetAlpha()) + ' ' + IntToStr(GetDarkness()));\r\n"
      "  Seen1(FloatToStr(GetItemX('nobody', false)));\r\n"
      "end.\r\n");
  // The getters add the reference values as stored: 0.25 + 0.5, 1.5 + 10, 2 + 100.
  // (FloatToStr writes twelve decimals.)
  EXPECT_EQ(got, (std::vector<std::string>{"0.250000000000 0.750000000000 0.750000000000",
                                           "1.500000000000 11.500000000000", "102.000000000000 0.500000000000 200",
                                           "0.000000000000"}));
  const TMoveStep& step = lamp.move[0].step[1];
  EXPECT_EQ(step.x, 0.5f);
  EXPECT_EQ(step.y, 0.25f);
  // Absolute sizes lose the start zoom: 150 - 100 = 50 and 80 - 50 = 30. The position above was
  // given as relative and is stored unchanged.
  EXPECT_EQ(step.zoomx, 50.0f);
  EXPECT_EQ(step.zoomy, 30.0f);
  EXPECT_EQ(step.angle, 20.0f);
  // The step holds alpha in percent, 0.5 * 100 = 50, while lamp.Alpha and GetAlpha use the
  // fraction.
  EXPECT_EQ(step.alpha, 50.0f);
  EXPECT_EQ(step.darkness, 200);
  EXPECT_EQ(lamp.move[0].step[0].x, 0.0f);  // only the current step
}

// Named variables are stored under an upper-case key that a value and a string share, while
// numbered ones have the slots 0 to 63. Writes outside these limits are ignored, and reads there
// give 0 or an empty text.
TEST_F(ApiItemsTest, ScriptVariablesOfItems) {
  const std::vector<std::string> got = Run(0,
      "var i: integer;\r\n"
      "begin\r\n"
      "  SetFriendlyValue('Mixed_Case', 2.5);\r\n"
      "  Seen1(FloatToStr(GetFriendlyValue('MIXED_CASE')));\r\n"
      "  SetFriendlyString('mixed_case', 'txt');\r\n"
      "  Seen1(FloatToStr(GetFriendlyValue('Mixed_case')) + ' ' + GetItemFriendlyString('LAMP', 'MIXED_CASE'));\r\n"
      "  for i := 0 to 64 do SetItemFriendlyValue('Door', 'V' + IntToStr(i), i);\r\n"
      "  SetItemFriendlyValue('Door', 'V1', 100);\r\n"
      "  Seen1(FloatToStr(GetItemFriendlyValue('Door', 'V64')) + ' ' + FloatToStr(GetItemFriendlyValue('door', 'v1')));\r\n"
      "  SetItemValue('Chest', 63, 1.5);\r\n"
      "  SetItemValue('Chest', 64, 9);\r\n"
      "  SetItemString('Chest', 63, '" + k40 + k40 + "');\r\n"
      "  Seen1(FloatToStr(GetItemValue('Chest', 63)) + ' ' + FloatToStr(GetItemValue('Chest', -1)));\r\n"
      "  SetString(0, 'mine');\r\n"
      "  Seen1(GetString(0) + GetString(64) + GetItemString('nobody', 0));\r\n"
      "end.\r\n");
  // V64 reads as 0 because it never got an entry, while V1 becomes 100 since a full list still
  // takes new values for the names it has. The last text is only what slot 0 holds: slot 64 and
  // the unknown item add nothing.
  EXPECT_EQ(got, (std::vector<std::string>{"2.500000000000", "2.500000000000 txt", "0.000000000000 100.000000000000",
                                           "1.500000000000 0.000000000000", "mine"}));
  // SetFriendlyString found the entry made by SetFriendlyValue despite the other spelling, and
  // left its 2.5 in place.
  EXPECT_EQ(Item(0).nbFriendlyVariables, 1);
  EXPECT_EQ(Item(0).friendlyVariable[0].key, "MIXED_CASE");
  // V0..V63 filled Door's 64 named variables; the 65th name, V64, was dropped.
  EXPECT_EQ(Item(1).nbFriendlyVariables, 64);
  EXPECT_EQ(Item(1).friendlyVariable[63].key, "V63");
  EXPECT_EQ(Item(2).variable[63].stringValue, (k40 + k40).substr(0, 64));
}


// Lookups by key ignore case and settle on the last match, so item 0 cannot be reached by name
// while a later item is called LAMP. Even functions for the current item are affected when they go
// through its key.
TEST_F(ApiItemsTest, ItemsSharingAKeyAreReachedAsTheLastOfThem) {
  CurrentScreenSet.item.push_back(MakeItem("LAMP", 1));
  CurrentScreenSet.nbItems = 4;
  CurrentItem = 0;
  SetAlpha(0.5f);             // through the key: the later "LAMP"
  SetItemRole("lamp", 9);
  SetZOrder(4);               // by index: the current item itself
  EXPECT_EQ(Item(0).move[0].step[0].alpha, 0.0f);
  EXPECT_EQ(Item(3).move[0].step[0].alpha, 50.0f);
  EXPECT_EQ(Item(0).specificRole, 0);
  EXPECT_EQ(Item(3).specificRole, 9);
  EXPECT_EQ(Item(0).zOrder, 4);
  // The name leads to item 3, whose order was never set, so the 4 stored in item 0 does not show.
  EXPECT_EQ(GetItemZOrder("Lamp"), 0);
}

// The faults the functions guard against, one row each: what the game code does and
// what must hold afterwards.
TEST_F(ApiItemsTest, FaultCases) {
  const std::string name70(70, 'n');
  // Declared outside the rows, because the lambdas hold it by reference and Check still reads it
  // after Act has returned.
  TProfileVariables profile;
  struct Row {
    const char* Case;
    std::function<void()> Act;
    std::function<void()> Check;
  };
  const std::vector<Row> rows = {
      {"a current item index beyond the screen set is a missing item",
       [&] {
         CurrentItem = 7;  // left from a bigger screen set
         SetZOrder(5);
         SetAlpha(0.5f);
         SetXY(1.0f, 1.0f, true);
         SetValue(0, 3.0f);
         SetFriendlyValue("X", 1.0f);
         SetHintString("hint");
         TogglePhotoEvent();
       },
       [&] {
         // A missing item is answered with fixed values: -1 for the order and the mask, and 0,
         // false or an empty text for the others asked here.
         EXPECT_EQ(GetZOrder(), -1);
         EXPECT_EQ(GetAlpha(), 0.0f);
         EXPECT_EQ(GetValue(0), 0.0f);
         EXPECT_EQ(GetHintString(), "");
         EXPECT_FALSE(IsVisible());
         // No record may have taken the order or the variable X, which rules out a fall-back to
         // another item.
         for (const TItemCoreStuff& it : CurrentScreenSet.item) {
           EXPECT_EQ(it.zOrder, 0);
           EXPECT_EQ(it.nbFriendlyVariables, 0);
         }
         CurrentItem = -1;
         EXPECT_EQ(GetDisplayMask(), -1);
       }},
      {"a pose setter on a step beyond the path's steps changes nothing",
       [&] {
         Item(0).currentStep = 2;  // the path has 2 steps
         SetItemXY("Lamp", 1.0f, 1.0f, true);
         SetItemAlpha("Lamp", 1.0f);
         Item(2).currentMove = 1;  // Chest has one path
         SetItemDarkness("Chest", 9);
         SetItemSize("Door", 1.0f, 1.0f, true);  // no path at all
       },
       [&] {
         // Both steps must be untouched: index 2 was neither accepted nor clamped to the last
         // step.
         for (const TMoveStep& step : Item(0).move[0].step) {
           EXPECT_EQ(step.x, 0.0f);
           EXPECT_EQ(step.alpha, 0.0f);
         }
         EXPECT_EQ(Item(2).move[0].step[0].darkness, 0);
       }},
      {"a name longer than 64 characters is found again and takes one entry",
       [&] {
         SetItemFriendlyValue("Door", name70, 1.0f);
         SetItemFriendlyValue("Door", name70, 2.0f);
         SetItemFriendlyString("Door", name70, "s");
       },
       [&] {
         // The name is cut to 64 characters and put in upper case both for storing and for
         // searching. If only storing cut it, the second and third call would miss the entry and
         // add new ones.
         EXPECT_EQ(Item(1).nbFriendlyVariables, 1);
         EXPECT_EQ(Item(1).friendlyVariable[0].key, std::string(64, 'N'));
         EXPECT_EQ(GetItemFriendlyValue("Door", name70), 2.0f);
         EXPECT_EQ(GetItemFriendlyString("door", std::string(64, 'N')), "s");
       }},
      {"without a current profile the profile-wide functions are neutral",
       [&] {
         SetGlobalFriendlyValue("Done", 1.0f);
         SetGlobalFriendlyString("Done", "yes");
         SetGlobalVariableValue(3, 1.0f);
         SetGlobalVariableString(3, "x");
       },
       [&] {
         // With no profile to hold them the writes above are dropped, so the getters have only
         // their defaults to return.
         EXPECT_EQ(GetGlobalFriendlyValue("Done"), 0.0f);
         EXPECT_EQ(GetGlobalFriendlyString("Done"), "");
         EXPECT_EQ(GetGlobalVariableValue(3), 0.0f);
         EXPECT_EQ(GetGlobalVariableString(3), "");
       }},
      {"with a profile: names ignore case, strings keep 64 or 255 characters, indexes stay inside",
       [&] {
         CurrentProfileVariables = &profile;
         SetGlobalFriendlyValue("Level_Done", 1.0f);
         SetGlobalFriendlyString("level_done", std::string(300, 'a'));
         // 255 is the last index; 256 and -1 are the nearest ones outside the range on either
         // side.
         SetGlobalVariableString(255, std::string(300, 'b'));
         SetGlobalVariableValue(256, 5.0f);
         SetGlobalVariableValue(-1, 5.0f);
       },
       [&] {
         EXPECT_EQ(GetGlobalFriendlyValue("LEVEL_DONE"), 1.0f);
         EXPECT_EQ(GetGlobalFriendlyString("Level_Done"), std::string(64, 'a'));
         EXPECT_EQ(profile.nbFriendlyVariables, 1);
         EXPECT_EQ(GetGlobalVariableString(255), std::string(255, 'b'));
         EXPECT_EQ(GetGlobalVariableValue(256), 0.0f);
         // Slot 0 is still empty, so index 256 did not wrap round to it.
         EXPECT_EQ(GetGlobalVariableValue(0), 0.0f);
       }},
      {"the photo toggles log their notice and flip the click flag",
       [&] {
         CurrentItem = 0;
         Item(0).handleEvent[EVT_ONPHOTO] = true;
         TogglePhotoEvent();
         ToggleItemPhotoEvent("door");
         ToggleItemPhotoEvent("door");
         ToggleItemPhotoEvent("nobody");
       },
       [&] {
         // Lamp started true and was flipped once; Door started false and was flipped twice, so
         // both end false.
         EXPECT_FALSE(Item(0).handleEvent[EVT_ONPHOTO]);
         EXPECT_FALSE(Item(1).handleEvent[EVT_ONPHOTO]);
         EXPECT_EQ(LogLines("Using TogglePhotoEvent with item Lamp").size(), 1u) << Log();
         EXPECT_EQ(LogLines("Using ToggleItemPhotoEvent with item Door").size(), 2u) << Log();
         // Two lines in all, both from Door, so the unknown name is not logged.
         EXPECT_EQ(LogLines("Using ToggleItemPhotoEvent").size(), 2u) << Log();
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Case);
    // The test framework has already called SetUp, so the first pass builds the world a second
    // time. Each row thus starts from new records, whatever the row before changed.
    SetUp();
    r.Act();
    r.Check();
    TearDown();
  }
  SetUp();  // the fixture's own TearDown follows
}

// The compiler accepts the call; the failure comes only when the script is to be run. No part of
// it is executed then, so even the SetVisible before the call has no effect.
TEST_F(ApiItemsTest, AScriptCallingAPhotoInventoryFunctionLoadsNeverAndSaysSo) {
  std::string& chest = Script(2);
  CurrentItem = 2;
  CompileScript("procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n"
                "  SetVisible(true);\r\n"
                "  AddItemToPlayerInventoryWithPhoto('coin');\r\nend;\r\nbegin\r\nend.\r\n",
                chest);
  ASSERT_EQ(CompileErrorText, "");
  ExecuteOnPhoto(chest, "", "lens");
  ExecuteOnPhoto(chest, "", "lens");
  EXPECT_FALSE(Item(2).visible);
  std::vector<std::string> lines = LogLines("ExecuteOnPhoto[item=Chest]:Cannot Import ADDITEMTOPLAYERINVENTORYWITHPHOTO");
  // Two events but one message: the failure is not reported again for the same script.
  EXPECT_EQ(lines.size(), 1u) << Log();

  // Another item of the screen set runs normally.
  std::string& door = Script(1);
  CurrentItem = 1;
  CompileScript("procedure OnPhoto(Held, Lens: string);\r\nbegin\r\n  SetVisible(true);\r\nend;\r\nbegin\r\nend.\r\n",
                door);
  ExecuteOnPhoto(door, "", "lens");
  EXPECT_TRUE(Item(1).visible);
}

}  // namespace

namespace {

// ExitGame works through the global GameRunning, so the test raises the flag first; otherwise a
// false afterwards would prove nothing.
TEST_F(ApiItemsTest, ExitGameEndsTheMainLoopAfterTheFrame) {
  GameRunning = true;
  // The script itself goes on to its end.
  EXPECT_EQ(Run(0, "begin\r\n  ExitGame();\r\n  Seen1('after');\r\nend.\r\n"), std::vector<std::string>{"after"});
  EXPECT_FALSE(GameRunning);
  // EXPECT goes on after a failure, so this line leaves the flag down in either case.
  GameRunning = false;
}

}  // namespace
