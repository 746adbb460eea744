// The graveyard's hex door in the content harness: stones placed and taken out through
// clicks on the slots, the lit set after each move, the door opening, the skip, and the
// slots rebuilt silently from the record.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/skip_level_records.h"
#include "levels/graveyard_level.h"
#include "scene/animation/path_anims.h"
#include "scene/transform.h"
#include "vignettes/skip_timer.h"

namespace content_test {
namespace {

// The stone that places each slot's answer.
const char* const kAnswerStones[7] = {"TOOL_Hex4", "TOOL_Hex2", "TOOL_Hex5", "TOOL_Hex7",
                                      "TOOL_Hex3", "TOOL_Hex1", "TOOL_Hex6"};

// Fixture that puts the graveyard and its one door item into the content harness and plays the
// puzzle as a player would. Hold puts a stone on the cursor, ClickSlot sends a mouse click to a
// slot's centre, and LitSlots, Record and the harness queries read what came of it. The
// constructor only fills the harness tables, so a test can still change Record before Enter builds
// the level from it.
class GraveyardWorld : public ContentWorld {
 protected:
  GraveyardWorld() {
    art.Manifest("vignettes");
    art.Manifest("skip_levels");
    sounds = {"SFX_PlaceStone", "SFX_PlaceStoneGlow", "SFX_PlaceStonePoof", "SFX_HexPuzzleComplete", "SFX_SkipPuzzle"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_GRAVEYARD_CRYPT\"><Step label=\"COMPLETE_HEX_PUZZLE\"/></Task></Tasks>";
    TContentScreenSet set{"GRAVEYARD", "data\\Graveyard.level", "data\\Art\\levels\\graveyard.jpg", {}, "BKG", {}};
    TContentItem door{"AMB_Crypt_Door", "data\\Art\\levels\\hex_pile.png", 72, 72, 700, 300, "begin\r\nend.\r\n", true};
    // The only path the door item has; the solved puzzle is expected to put the item on it.
    door.paths = {"FadeOut"};
    set.items.push_back(door);
    // Covers each name the tests pass to Hold except "debug": the seven stones, the sketch that
    // counts as the seventh, and the shovel as the item a slot refuses.
    set.itemsToFind = {"TOOL_Hex1", "TOOL_Hex2", "TOOL_Hex3", "TOOL_Hex4",      "TOOL_Hex5",
                       "TOOL_Hex6", "TOOL_Hex7", "TOOL_HexSketch", "TOOL_Shovel"};
    screenSets = {set};
  }

  TGraveyardLevel& Level() {
    auto* level = dynamic_cast<TGraveyardLevel*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
    EXPECT_NE(level, nullptr) << "the factory builds the graveyard for its screen set";
    return *level;
  }
  TGraveyardSaveState& Record() {
    return LevelRecord<TGraveyardSaveState>(EGraveyard);
  }
  // The catalogue's item in the inventory, held on the cursor ("debug" only on the cursor).
  void Hold(const std::string& name) {
    if (name == "debug") {
      auto item = std::make_unique<TInventoryItem>(name);
      // SetItemOnCursor is given only a name, so the item goes into the inventory first.
      Profile().m_InventoryManager->AddItem(item);
      Profile().m_InventoryManager->SetItemOnCursor(name, false);
      return;
    }
    GiveItem(name, true);
  }
  // The id is the index into m_Hexes. The click goes through the mouse and not to a slot method,
  // so a slot that has stopped taking events is not reached by it.
  void ClickSlot(int32_t id) {
    TGraveyardHexSlot* slot = Level().m_Hexes[static_cast<size_t>(id)];
    ContentMouse::Click(static_cast<int>(slot->CentreX()), static_cast<int>(slot->CentreY()));
  }
  // Holds the stone and clicks the slot with it.
  void PlaceWith(int32_t id, const std::string& stone) {
    // The stone must be held before the click, because the slot decides by what is on the cursor
    // at that moment.
    Hold(stone);
    ClickSlot(id);
  }
  std::set<int32_t> LitSlots() {
    std::set<int32_t> lit;
    for (TGraveyardHexSlot* slot : Level().m_Hexes)
      if (slot->IsLit()) lit.insert(slot->ID());
    return lit;
  }
};

// A stone lights when the number of ring stones around it equals its own number. Slots 0, 1 and 2
// touch one another: with ring stones in 0 and 1 each has one ring neighbour, so the one in slot 0
// is lit and the two in slot 1 is dark. A ring stone in slot 2 raises both counts to two, which
// swaps them.
TEST_F(GraveyardWorld, EachMoveLightsTheStonesWhoseRingNeighboursMatchTheirNumber) {
  struct Move {
    // The moves of a row build on each other, and lit is the whole lit set after the move, not
    // just what the move changed.
    int32_t slot;
    const char* stone;  // empty: take the stone out
    std::set<int32_t> lit;
  };
  struct Row {
    const char* name;
    std::vector<Move> moves;
  };
  const std::vector<Row> rows = {
      {"a one alone stays dark", {{0, "TOOL_Hex1", {}}}},
      {"a one next to a ring lights; the two does not",
       {{0, "TOOL_Hex1", {}}, {1, "TOOL_Hex2", {0}}}},
      {"a third ring stone puts the one out and lights the two",
       {{0, "TOOL_Hex1", {}}, {1, "TOOL_Hex2", {0}}, {2, "TOOL_Hex4", {1}}}},
      {"a plain three is no ring", {{1, "TOOL_Hex1", {}}, {4, "TOOL_Hex3", {}}, {0, "TOOL_Hex6", {}}}},
      {"taking a stone out puts out the neighbour it lit",
       {{0, "TOOL_Hex1", {}}, {1, "TOOL_Hex2", {0}}, {1, "", {}}}},
      {"taking a stone out lights the neighbour it crowded",
       {{0, "TOOL_Hex1", {}}, {1, "TOOL_Hex2", {0}}, {2, "TOOL_Hex4", {1}}, {2, "", {0}}}},
  };
  // Entered once for the whole table, so the rows share the level and each must leave it empty for
  // the next.
  Enter("GRAVEYARD");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (size_t i = 0; i < row.moves.size(); ++i) {
      const Move& move = row.moves[i];
      SCOPED_TRACE(i);
      if (std::string(move.stone).empty()) {
        // Read before the click, since the click empties the slot and its piece name with it.
        const std::string stone = Level().m_Hexes[static_cast<size_t>(move.slot)]->CurrentPiece();
        ClickSlot(move.slot);
        EXPECT_EQ(CursorItem(), stone) << "the stone comes back on the cursor";
      } else {
        PlaceWith(move.slot, move.stone);
        EXPECT_EQ(Level().m_Hexes[static_cast<size_t>(move.slot)]->CurrentPiece(), move.stone);
      }
      EXPECT_EQ(LitSlots(), move.lit);
      // A stone just taken out is still on the cursor; the next move has to start with an empty
      // hand.
      Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
    }
    // No row fills more than three of the seven slots, so the door has to stay shut.
    EXPECT_FALSE(Record().m_DoorOpened);
    // Every stone out again for the next row.
    for (TGraveyardHexSlot* slot : Level().m_Hexes)
      if (slot->Occupied()) slot->Pickup();
    Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
    // Pickup hands stones back, and they would pile up from row to row.
    Profile().m_InventoryManager->ClearInventory();
    EXPECT_EQ(LitSlots(), std::set<int32_t>{});
  }
}

TEST_F(GraveyardWorld, TheAnswersOpenTheDoorWhateverStoneComesLast) {
  Enter("GRAVEYARD");
  TGraveyardLevel& level = Level();
  // The centre last: it lights itself and, with it, its six neighbours.
  for (int32_t id : {0, 1, 3, 4, 5, 6}) PlaceWith(id, kAnswerStones[id]);
  EXPECT_FALSE(Record().m_DoorOpened);
  EXPECT_TRUE(level.m_SkipTimer->m_skipFillerRoot->Transform()->Visible() == false) << "a slot is still empty";
  PlaceWith(2, kAnswerStones[2]);
  // Gives the level an update after the last click before the door, the task and the fades are
  // read.
  ContentClock::Step(32);
  EXPECT_EQ(LitSlots(), (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(Record().m_DoorOpened);
  EXPECT_TRUE(TaskStepDone("TASK_GRAVEYARD_CRYPT", "COMPLETE_HEX_PUZZLE"));
  // A play number of 0 or more means the sound has been played; a negative one means it has not,
  // which is how the silent cases are checked.
  EXPECT_GE(SoundPlayNumber("SFX_HexPuzzleComplete"), 0);
  EXPECT_GE(SoundPlayNumber("SFX_PlaceStoneGlow"), 0);
  EXPECT_EQ(Item("AMB_Crypt_Door").path, "FadeOut");
  // Seven filled slots bring up the gauge when the stones are wrong, so this tells a solved puzzle
  // from one that is merely full.
  EXPECT_FALSE(Record().SkipTimerSaveState()->m_skipActive) << "the solved puzzle needs no gauge";
  for (TGraveyardHexSlot* slot : level.m_Hexes) {
    // The slots stop taking clicks, so no stone can be pulled out of the open door.
    EXPECT_FALSE(slot->m_IsExecutingMouseEvents);
    EXPECT_TRUE(slot->FadeOut()->IsRunning());
  }
  EXPECT_TRUE(Inventory().empty()) << "the stones are in the door";
}

// A slot keeps the look of its stone and the name of the piece apart. The debug item sets only the
// look, so the slot counts as occupied while its piece is empty, and emptying it yields nothing.
TEST_F(GraveyardWorld, TheDebugItemPlacesTheAnswerWithNoStoneToTakeBack) {
  Enter("GRAVEYARD");
  Hold("debug");
  ClickSlot(2);
  TGraveyardHexSlot* slot = Level().m_Hexes[2];
  EXPECT_TRUE(slot->Occupied());
  EXPECT_EQ(slot->CurrentVisualName(), "FourRing");
  EXPECT_EQ(slot->CurrentPiece(), "");
  EXPECT_EQ(Record().GetSlot(2), "FourRing");
  EXPECT_GE(SoundPlayNumber("SFX_PlaceStone"), 0);
  Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
  // The debug item must be gone before the second click: the hand has to be empty to take the
  // stone out, and the empty inventory afterwards then proves that the slot gave nothing back.
  Profile().m_InventoryManager->ClearInventory();
  ClickSlot(2);
  EXPECT_FALSE(slot->Occupied());
  EXPECT_EQ(CursorItem(), "");
  EXPECT_TRUE(Inventory().empty());
  EXPECT_EQ(Record().GetSlot(2), "");
  // The glint groups carry the slot's id after TOOL_Hex, counted from 0, so this is the group of
  // slot 2 and has nothing to do with the stone of the same name.
  EXPECT_TRUE(GlintGroupActive("TOOL_Hex2")) << "the empty slot sparkles again";
}

TEST_F(GraveyardWorld, PickingUpHandsTheStoneBackAndOtherItemsAreRefused) {
  Enter("GRAVEYARD");
  EXPECT_TRUE(GlintGroupActive("TOOL_Hex5"));
  PlaceWith(5, "TOOL_Hex1");
  EXPECT_FALSE(GlintGroupActive("TOOL_Hex5"));
  EXPECT_TRUE(Inventory().empty());
  EXPECT_GE(SoundPlayNumber("SFX_PlaceStone"), 0);
  ClickSlot(5);
  EXPECT_EQ(CursorItem(), "TOOL_Hex1");
  // A held item is still listed in the inventory, so the stone shows up in both places.
  EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_Hex1"});
  EXPECT_EQ(Record().GetCurrentPieces(5), "");
  Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);

  // The same slot, now empty, is clicked with an empty hand and then with a wrong item; each has
  // its own tip.
  ClickSlot(5);
  ContentClock::Step(32);
  EXPECT_EQ(TipShown(), "PUZZLE_GYNeedHex");
  Hold("TOOL_Shovel");
  ClickSlot(5);
  ContentClock::Step(32);
  EXPECT_EQ(TipShown(), "PUZZLE_GYNeedHex_WrongItem");
  EXPECT_EQ(CursorItem(), "");
  EXPECT_FALSE(Level().m_Hexes[5]->Occupied());
}

TEST_F(GraveyardWorld, TheSketchStoneCountsAsTheSeventhStone) {
  Enter("GRAVEYARD");
  PlaceWith(3, "TOOL_HexSketch");
  TGraveyardHexSlot* slot = Level().m_Hexes[3];
  EXPECT_EQ(slot->CurrentVisualName(), "TwoRing");
  EXPECT_EQ(slot->CurrentPiece(), "TOOL_Hex7");
  // The record gets the stone's name and not the sketch's. The exchange is one way: the later
  // pickup returns the seventh stone.
  EXPECT_EQ(Record().GetCurrentPieces(3), "TOOL_Hex7");
  EXPECT_GE(SoundPlayNumber("SFX_PlaceStonePoof"), 0);
  EXPECT_LT(SoundPlayNumber("SFX_PlaceStone"), 0);
  ClickSlot(3);
  EXPECT_EQ(CursorItem(), "TOOL_Hex7");
}

TEST_F(GraveyardWorld, TheGaugeComesOnceEverySlotHoldsAStoneAndItsSkipOpensTheDoor) {
  Enter("GRAVEYARD");
  // Seven stones, none where it belongs.
  const char* wrong[7] = {"TOOL_Hex1", "TOOL_Hex3", "TOOL_Hex6", "TOOL_Hex1", "TOOL_Hex5", "TOOL_Hex5", "TOOL_Hex1"};
  for (int32_t id = 0; id < 7; ++id) {
    // Checked before each placement, the seventh included, so six filled slots are shown not to be
    // enough.
    EXPECT_FALSE(Record().SkipTimerSaveState()->m_skipActive) << id;
    PlaceWith(id, wrong[id]);
  }
  EXPECT_TRUE(Record().SkipTimerSaveState()->m_skipActive);
  EXPECT_FALSE(Record().m_DoorOpened);
  // Stones that were never placed, the sketch among them, so the last check shows that the skip
  // clears the inventory and not only the slots.
  for (const char* stone : {"TOOL_Hex2", "TOOL_Hex4", "TOOL_HexSketch"}) Hold(stone);
  Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
  // The elapsed time is written straight into the record, so that the gauge can be used without
  // running all those frames.
  Record().SkipTimerSaveState()->m_currSkipTime = 60000;
  ContentClock::Step(32);
  ContentMouse::Click(512, 20);
  ContentClock::Step(32);
  EXPECT_EQ(SkipsUsed(), 1);
  EXPECT_TRUE(Record().m_DoorOpened);
  EXPECT_TRUE(TaskStepDone("TASK_GRAVEYARD_CRYPT", "COMPLETE_HEX_PUZZLE"));
  EXPECT_TRUE(Inventory().empty()) << "every hex stone leaves the inventory";
}

TEST_F(GraveyardWorld, TheRecordRebuildsTheSlotsSilently) {
  // A one next to a two, the two placed with the sketch, as a saved game holds them.
  Record().SetSlot(0, "OneRing");
  Record().SetCurrentPieces(0, "TOOL_Hex1");
  Record().SetSlot(1, "TwoRing");
  Record().SetCurrentPieces(1, "TOOL_HexSketch");
  TGraveyardSaveState reread;
  FromBytes(reread, RecordBytes(Record()));
  EXPECT_EQ(reread.GetCurrentPieces(1), "TOOL_Hex7") << "the sketch reads as the stone it stands for";
  // Only the reread copy has the translated name. The level is built from the profile's own
  // record, so the name is carried over to it.
  Record().SetCurrentPieces(1, reread.GetCurrentPieces(1));

  Enter("GRAVEYARD");
  TGraveyardLevel& level = Level();
  // The lit set is worked out again from the two restored stones: each has one ring neighbour,
  // which suits the one and not the two.
  EXPECT_EQ(LitSlots(), (std::set<int32_t>{0}));
  EXPECT_LT(SoundPlayNumber("SFX_PlaceStoneGlow"), 0) << "a restore plays nothing";
  EXPECT_LT(SoundPlayNumber("SFX_PlaceStone"), 0);
  EXPECT_TRUE(level.m_Hexes[1]->Occupied());
  for (int32_t id = 2; id < 7; ++id) EXPECT_FALSE(level.m_Hexes[static_cast<size_t>(id)]->Occupied()) << id;
  EXPECT_FALSE(GlintGroupActive("TOOL_Hex0")) << "the entry sparkles only the empty slots";
  EXPECT_FALSE(GlintGroupActive("TOOL_Hex1"));
  EXPECT_TRUE(GlintGroupActive("TOOL_Hex2"));
  // A restored stone can be taken out like a placed one, and slot 0 goes dark with its only ring
  // neighbour gone.
  ClickSlot(1);
  EXPECT_EQ(CursorItem(), "TOOL_Hex7");
  EXPECT_EQ(LitSlots(), (std::set<int32_t>{}));
}

// The flag outranks the slots: slot 0 still has a stone in the record, yet every slot is hidden
// and the opening sound is not played again.
TEST_F(GraveyardWorld, AnOpenDoorIsRebuiltWithoutItsSlots) {
  Record().m_DoorOpened = true;
  Record().SetSlot(0, "ThreeRing");
  Enter("GRAVEYARD");
  for (TGraveyardHexSlot* slot : Level().m_Hexes) EXPECT_FALSE(slot->Transform()->Visible());
  EXPECT_LT(SoundPlayNumber("SFX_HexPuzzleComplete"), 0);
}

TEST_F(GraveyardWorld, CollectingTheHexStonesCountsThemAndOpenDoorIsAccepted) {
  Enter("GRAVEYARD");
  std::string result = "x";
  // Four calls in each spelling, so the name is matched whatever its case. The count reaches 8,
  // one more than there are slots, so it is not capped at seven.
  for (int i = 0; i < 8; ++i) Level().CallFunction(i % 2 == 0 ? "collect_hex" : "COLLECT_HEX", "", result);
  EXPECT_EQ(Record().m_hexesCollected, 8);
  EXPECT_EQ(result, "");
  // The call is accepted and empties the result, but it does not open the door.
  Level().CallFunction("OPENDOOR", "", result);
  EXPECT_FALSE(Record().m_DoorOpened);
  EXPECT_EQ(result, "");
}

}  // namespace
}  // namespace content_test
