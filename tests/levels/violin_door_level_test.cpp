// The violin door in the content harness: the opening (recorded at once, the bow away, the
// notes fading, the wings swinging to their end poses with the bevels in), a second
// opening doing nothing, the end poses restored on entry, the door nodes taken away by
// "DOORSOFF" without being recorded.
#include <gtest/gtest.h>

#include <string>

#include "content/content_world.h"
#include "core/records/periphery_records.h"
#include "levels/violin_door_level.h"
#include "scene/animation/path_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"

namespace content_test {
namespace {

// Opens, re-enters and removes a double door whose one saved fact is whether it was opened. The
// fixture declares pictures of known size and a scene with these four notes, and the same list
// later checks that each note was sent fading. Tests call the level by function name, as scripts
// do, then step the clock and compare the wings with fixed closed and open poses. The opened flag
// is written when the opening starts, not when it ends, so leaving halfway still gives an open
// door. A record meant to shape the entry has to be set before Enter.
const char* const kNotes[] = {"Note_orange_add", "Note_red_add", "Note_blue_add", "Note_green_add"};

class ViolinDoorWorld : public ContentWorld {
 protected:
  ViolinDoorWorld() {
    art.Declare("data/ART/Chapter3/Violin_Door/Door_close_left.png", 200, 420, "alpha");
    art.Declare("data/ART/Chapter3/Violin_Door/Door_close_right.png", 180, 400, "alpha");
    art.Declare("data/ART/Chapter3/Violin_Door/Door_close_bevel_left.png", 40, 380, "alpha");
    art.Declare("data/ART/Chapter3/Violin_Door/Door_close_bevel_right.png", 30, 360, "alpha");
    art.Declare("data/ART/Chapter3/Violin_Door/Bow_down.png", 160, 24, "alpha");
    art.Declare("data/Art/levels/violin_door.jpg", 1024, 768);
    art.Declare("data/Art/levels/violin_item.png", 64, 64);
    const std::string idle = "begin\r\nend.\r\n";
    TContentScreenSet set{"VIOLINDOOR", "data\\ViolinDoor.level", "data\\Art\\levels\\violin_door.jpg", {},
                          "VIOLIN_DOOR", {}};
    for (const char* note : kNotes) {
      TContentItem item{note, "data\\Art\\levels\\violin_item.png", 64, 64, 400, 300, idle, true};
      item.paths = {"FadeOut"};
      set.items.push_back(item);
    }
    // These two items start in opposite states, this one hidden and the next shown, so the opening
    // has to flip both and each flip can be seen.
    set.items.push_back({"Door_final_add50", "data\\Art\\levels\\violin_item.png", 64, 64, 500, 300, idle, false});
    set.items.push_back({"Door_close_light", "data\\Art\\levels\\violin_item.png", 64, 64, 500, 300, idle, true});
    screenSets = {set};
  }
  TViolinDoorLevel* Door() {
    return dynamic_cast<TViolinDoorLevel*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
  }
  TViolinDoorSaveState& Record() {
    return LevelRecord<TViolinDoorSaveState>(EViolinDoor);
  }
  static void Call(TViolinDoorLevel* door, const std::string& name) {
    // The result starts as "x" so that finding it empty proves the call cleared it.
    std::string result = "x";
    door->CallFunction(name, "", result);
    EXPECT_EQ(result, "");
  }
  static void ExpectAt(TSceneNode* node, float x, float y, float shearX) {
    EXPECT_NEAR(node->Transform()->m_Position.m_X, x, 0.01f) << node->Name();
    EXPECT_NEAR(node->Transform()->m_Position.m_Y, y, 0.01f) << node->Name();
    EXPECT_NEAR(node->Transform()->m_Shear.m_X, shearX, 0.001f) << node->Name();
    EXPECT_NEAR(node->Transform()->m_Shear.m_Y, 0.0f, 0.001f) << node->Name();
  }
  static void ExpectOpen(TViolinDoorLevel* door) {
    // Opening carries the left wing from (319, 188) to (212, 163), 107 left and 25 up, with a
    // shear of -0.25. The right wing goes from (638, 200) to (752, 201) and leans the other way.
    ExpectAt(door->m_LeftDoorFlat, 212, 163, -0.25f);
    ExpectAt(door->m_RightDoorFlat, 752, 201, 0.3f);
    EXPECT_FLOAT_EQ(door->m_LeftDoorBevel->Transform()->m_Alpha, 1.0f);
    EXPECT_FLOAT_EQ(door->m_RightDoorBevel->Transform()->m_Alpha, 1.0f);
  }
  static void ExpectClosed(TViolinDoorLevel* door) {
    ExpectAt(door->m_LeftDoorFlat, 319, 188, 0.0f);
    ExpectAt(door->m_RightDoorFlat, 638, 200, 0.0f);
    EXPECT_FLOAT_EQ(door->m_LeftDoorBevel->Transform()->m_Alpha, 0.0f);
    EXPECT_FLOAT_EQ(door->m_RightDoorBevel->Transform()->m_Alpha, 0.0f);
  }
};

TEST_F(ViolinDoorWorld, TheDoorPicturesTurnAboutAPointAboveTheirCentre) {
  Enter("VIOLINDOOR", false);
  TViolinDoorLevel* door = Door();
  ASSERT_NE(door, nullptr);
  // The same address, not just equal values: the level works on the profile's own record, so the
  // tests can read and write it directly.
  EXPECT_EQ(door->SaveState(), &Record());
  struct Row {
    TSceneNode* node;
    float x, y;
  };
  // The anchor is half the width and half the height less 161. The left wing, 200 by 420, gives
  // (100, 49); the right bevel, 30 by 360, gives (15, 19). A change to a declared picture size
  // changes these rows.
  for (const Row& row : {Row{door->m_LeftDoorFlat, 100, 210 - 161}, Row{door->m_RightDoorFlat, 90, 200 - 161},
                         Row{door->m_LeftDoorBevel, 20, 190 - 161}, Row{door->m_RightDoorBevel, 15, 180 - 161}}) {
    EXPECT_FLOAT_EQ(row.node->Transform()->m_Anchor.m_X, row.x) << row.node->Name();
    EXPECT_FLOAT_EQ(row.node->Transform()->m_Anchor.m_Y, row.y) << row.node->Name();
  }
  ExpectClosed(door);
  EXPECT_FLOAT_EQ(door->m_Bow->Transform()->m_Alpha, 0.0f);
}

TEST_F(ViolinDoorWorld, OpeningIsRecordedAtOnceAndTheWingsEndOpenAfterSixSeconds) {
  Enter("VIOLINDOOR");
  TViolinDoorLevel* door = Door();
  ASSERT_NE(door, nullptr);
  // Mixed case here and capitals in the other tests both open the door, so function names are
  // matched without regard to case.
  Call(door, "openDoor");
  EXPECT_TRUE(Record().m_DoorOpened);
  EXPECT_FLOAT_EQ(door->m_Bow->Transform()->m_Alpha, 1.0f);
  EXPECT_TRUE(door->m_BowPath->IsRunning());
  ContentClock::Step(100);
  for (const char* note : kNotes) EXPECT_EQ(Item(note).path, "FadeOut") << note;
  EXPECT_TRUE(Item("Door_final_add50").active && Item("Door_final_add50").visible);
  EXPECT_FALSE(Item("Door_close_light").active || Item("Door_close_light").visible);
  EXPECT_TRUE(door->m_LeftMoveFlat->IsRunning());
  EXPECT_LT(door->m_LeftDoorFlat->Transform()->m_Position.m_X, 319.0f);
  EXPECT_GT(door->m_LeftDoorFlat->Transform()->m_Position.m_X, 212.0f) << "moving, not there yet";

  // A second call while opening changes nothing.
  SetItemActiveVisible("Door_close_light", true);
  // The light was just switched back on by hand as a probe. The first opening put it out, so a
  // second run would put it out again.
  Call(door, "OPENDOOR");
  ContentClock::Step(100);
  EXPECT_TRUE(Item("Door_close_light").visible);

  // With the two steps of 100 ms before it, this makes 6400 ms since the opening, enough for the
  // six-second swing to end.
  ContentClock::Step(6200);
  ExpectOpen(door);
  EXPECT_NEAR(door->m_Bow->Transform()->m_Position.m_X, -80.0f, 0.01f);
  EXPECT_NEAR(door->m_Bow->Transform()->m_Position.m_Y, 356.0f, 0.01f);
}

TEST_F(ViolinDoorWorld, LeavingDuringTheOpeningShowsTheDoorOpenOnTheNextEntry) {
  Enter("VIOLINDOOR");
  TViolinDoorLevel* door = Door();
  ASSERT_NE(door, nullptr);
  Call(door, "OPENDOOR");
  ContentClock::Step(1000);
  // One second into a six-second swing the wings are between their poses. Finding the exact end
  // poses after the entry shows that they come from the record and not from where the animation
  // stopped.
  door->OnScreenExit();
  door->OnScreenEnter();
  ExpectOpen(door);
}

class ViolinDoorWorldOpened : public ViolinDoorWorld {};

TEST_F(ViolinDoorWorldOpened, AnOpenRecordShowsTheEndPosesOnEntryAndIgnoresAnotherOpening) {
  Record().m_DoorOpened = true;
  Enter("VIOLINDOOR");
  TViolinDoorLevel* door = Door();
  ASSERT_NE(door, nullptr);
  ExpectOpen(door);
  Call(door, "OPENDOOR");
  EXPECT_FALSE(door->m_BowPath->IsRunning());
  ContentClock::Step(200);
  // The entry poses the wings from the record but leaves the scene's items alone, so the light
  // keeps its initial shown state, and the refused call does not change it either.
  EXPECT_TRUE(Item("Door_close_light").visible) << "the opening's scene changes do not run again";
  ExpectOpen(door);
}

TEST_F(ViolinDoorWorld, DoorsOffHidesTheDoorNodesWithoutRecordingIt) {
  Enter("VIOLINDOOR");
  TViolinDoorLevel* door = Door();
  ASSERT_NE(door, nullptr);
  Call(door, "DOORSOFF");
  for (TSceneNode* node :
       {door->m_LeftDoorFlat, door->m_RightDoorFlat, door->m_LeftDoorBevel, door->m_RightDoorBevel, door->m_Bow}) {
    EXPECT_FALSE(node->Transform()->m_Visible) << node->Name();
    EXPECT_FALSE(node->Transform()->m_Active) << node->Name();
  }
  // Had the removal been stored as an opening, the next entry would pose the wings open. The nodes
  // stay hidden through the exit and entry below because the entry does not turn their flags on
  // again.
  EXPECT_FALSE(Record().m_DoorOpened);
  door->OnScreenExit();
  door->OnScreenEnter();
  EXPECT_FALSE(door->m_LeftDoorFlat->Transform()->m_Visible) << "entering again does not bring the door back";
}

}  // namespace
}  // namespace content_test
