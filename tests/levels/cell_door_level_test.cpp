// The cell door in the content harness: the scripts switch the skip gauge on and off
// through the level's functions; a full gauge, pressed, opens the door as the puzzle would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/skip_level_records.h"
#include "levels/cell_door_level.h"
#include "scene/transform.h"
#include "vignettes/skip_timer.h"

namespace content_test {
namespace {

// Drives the cell door level in a one-screen world that the fixture's constructor describes. The
// tests act on it with script function calls, mouse clicks and clock steps, then read back the
// profile's record, the gauge's node and the item states. Level and test share that one record, so
// a test can seed it before entering the screen and read the level's writes afterwards. The names
// below serve twice: they create the glow items, and they are the list that must be dark once the
// door is open.
const char* const kBarGlows[] = {"AMB_BarOneGlow", "AMB_BarTwoGlow", "AMB_BarThreeGlow", "AMB_BarFourGlow",
                                 "AMB_BarFiveGlow"};

class CellDoorWorld : public ContentWorld {
 protected:
  CellDoorWorld() {
    art.Manifest("vignettes");
    art.Manifest("skip_levels");
    sounds = {"SFX_SkipPuzzle"};
    // The one task with its one step is what the full-gauge test looks up once the door has
    // opened.
    files["data/Tasks.xml"] = "<Tasks><Task label=\"TASK_OPEN_CELL_DOOR\"><Step label=\"OPEN_DOOR\"/></Task></Tasks>";
    // An empty script body: the items do nothing by themselves, so a change in their state comes
    // from the level.
    const std::string idle = "begin\r\nend.\r\n";
    TContentScreenSet set{"CELLDOOR", "data\\CellDoor.level", "data\\Art\\levels\\celldoor.jpg", {}, "CELL_DOOR", {}};
    // The door's last field is false and the glows' is true, the reverse of what the skip must
    // leave behind, so both have to change.
    TContentItem door{"VID_OpenDoor", "data\\Art\\levels\\skip_switch.png", 72, 72, 300, 300, idle, false};
    set.items.push_back(door);
    float x = 100;
    for (const char* glow : kBarGlows) {
      // x runs 100, 220, 340, 460, 580.
      set.items.push_back({glow, "data\\Art\\levels\\hex_pile.png", 72, 72, x, 500, idle, true});
      x += 120;
    }
    screenSets = {set};
  }

  // Asks the engine for its current level on each call, so it needs Enter first.
  TCellDoorLevel& Door() {
    auto* level = dynamic_cast<TCellDoorLevel*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
    EXPECT_NE(level, nullptr) << "the factory builds the cell door for its screen set";
    return *level;
  }
  TCellDoorSaveState& Record() {
    return LevelRecord<TCellDoorSaveState>(ECellDoor);
  }
  void Call(const std::string& name) {
    // Starts non-empty, so the check below proves that the call emptied it.
    std::string result = "untouched";
    Door().CallFunction(name, "", result);
    EXPECT_EQ(result, "");
  }
  // Reads the node's visibility and not the record's flag; the tests check both, so the two cannot
  // drift apart unnoticed.
  bool GaugeShows() { return Door().m_SkipTimer->m_skipFillerRoot->Transform()->Visible(); }
  void Hold(const std::string& name) {
    auto item = std::make_unique<TInventoryItem>(name);
    Profile().m_InventoryManager->AddItem(item);
  }
};

TEST_F(CellDoorWorld, TheScriptsSwitchTheGaugeInAnyLetterCase) {
  // Read before Enter, while no level has touched the record.
  EXPECT_EQ(RecordBytes(Record()), HexBytes("00 00 00 00 00 60 6A 47 00")) << "a new profile's 9 bytes";
  Enter("CELLDOOR");
  TCellDoorLevel& door = Door();
  // The same object, not a copy: this is why later checks on Record() see what the level writes.
  EXPECT_EQ(door.SaveState(), &Record());
  EXPECT_EQ(door.m_SkipTimer->SaveState(), Record().SkipTimerSaveState());
  EXPECT_FALSE(GaugeShows()) << "hidden until a script asks";
  for (const char* enable : {"enableskip", "ENABLESKIP", "EnableSkip"}) {
    SCOPED_TRACE(enable);
    Call(enable);
    EXPECT_TRUE(Record().m_SkipTimerSaveState->m_skipActive);
    EXPECT_TRUE(GaugeShows());
    ContentClock::Step(1000, 100);
    Call("disableskip");
    EXPECT_FALSE(Record().m_SkipTimerSaveState->m_skipActive);
    EXPECT_FALSE(GaugeShows());
  }
  // Three passes of 1000 ms with the gauge on add up to about 3000. Had switching off reset the
  // charge, nothing would be left here.
  const float charged = Record().m_SkipTimerSaveState->m_currSkipTime;
  EXPECT_NEAR(charged, 3000.0f, 200.0f) << "charged only while on";
  ContentClock::Step(1000, 100);
  EXPECT_EQ(Record().m_SkipTimerSaveState->m_currSkipTime, charged) << "no charge while off";
}

TEST_F(CellDoorWorld, AFullGaugePressedOpensTheDoorAndAfterwardsShowsFullAtOnce) {
  Hold("TOOL_CDMetalHook");
  Enter("CELLDOOR");
  Call("EnableSkip");
  // 30000 of the 60000 ms needed, so the press below may only show a tip.
  ContentClock::Step(30000, 100);
  ContentMouse::Click(512, 20);
  ContentClock::Step(32);
  EXPECT_EQ(TipShown(), "SKIP_BAR_NOT_CHARGED") << "half charged";
  EXPECT_FALSE(Item("VID_OpenDoor").visible);
  // 30000 + 32 + 30100 = 60132 ms, just past the 60000 of a full gauge.
  ContentClock::Step(30100, 100);
  EXPECT_GE(Record().m_SkipTimerSaveState->m_currSkipTime, 60000.0f);
  // Plain division would give 60132 / 60000 = 1.0022, which this comparison refuses: the gauge has
  // to stop at full.
  EXPECT_FLOAT_EQ(Door().m_SkipTimer->FillerFraction(), 1.0f);

  ContentMouse::Click(512, 20);
  ContentClock::Step(32);
  EXPECT_GE(SoundPlayNumber("SFX_SkipPuzzle"), 0);
  EXPECT_EQ(SkipsUsed(), 1);
  EXPECT_TRUE(Item("VID_OpenDoor").active);
  EXPECT_TRUE(Item("VID_OpenDoor").visible);
  EXPECT_TRUE(Inventory().empty()) << "the hook is used up";
  EXPECT_TRUE(TaskStepDone("TASK_OPEN_CELL_DOOR", "OPEN_DOOR"));
  for (const char* glow : kBarGlows) {
    SCOPED_TRACE(glow);
    EXPECT_FALSE(Item(glow).active);
    EXPECT_FALSE(Item(glow).visible);
  }
  // No script switches the gauge off here; the skip itself has to do it.
  EXPECT_FALSE(Record().m_SkipTimerSaveState->m_skipActive);
  EXPECT_FALSE(GaugeShows());

  // The charge stays in the record: switched on again, the gauge is full at once.
  const float charge = Record().m_SkipTimerSaveState->m_currSkipTime;
  Call("ENABLESKIP");
  ContentClock::Step(16);
  EXPECT_TRUE(GaugeShows());
  EXPECT_FLOAT_EQ(Door().m_SkipTimer->FillerFraction(), 1.0f);
  // Exactly equal even though the gauge was on for another 16 ms: a full charge is not raised
  // further.
  EXPECT_EQ(Record().m_SkipTimerSaveState->m_currSkipTime, charge);
}

TEST_F(CellDoorWorld, AGaugeSavedWhileChargingShowsWhenTheLevelIsBuilt) {
  // Seeded before Enter and with no script call, so the gauge can show only because the level
  // reads the record while it is built.
  Record().m_SkipTimerSaveState->m_skipActive = true;
  Record().m_SkipTimerSaveState->m_currSkipTime = 1234;
  Enter("CELLDOOR");
  EXPECT_TRUE(GaugeShows());
  ContentClock::Step(16);
  const float charged = Record().m_SkipTimerSaveState->m_currSkipTime;
  EXPECT_GT(charged, 1234.0f) << "charging goes on from the saved charge";
  EXPECT_NEAR(Door().m_SkipTimer->FillerFraction(), charged / 60000.0f, 0.0001f);
  // Called directly, with the level still standing: the button must stop taking the mouse on exit
  // and take it again on entry.
  Door().OnScreenExit();
  EXPECT_FALSE(Door().m_SkipTimer->m_skipButton->m_IsExecutingMouseEvents);
  Door().OnScreenEnter();
  EXPECT_TRUE(Door().m_SkipTimer->m_skipButton->m_IsExecutingMouseEvents);
}

}  // namespace
}  // namespace content_test
