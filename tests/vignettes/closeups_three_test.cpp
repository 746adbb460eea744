// The beacon gate, the hanging sign, the hoop net, the pirate card note and the attic lamp in
// a small real world: their items used or taken through the real mouse, their records
// written at once, the self-closing ones gone from the open list on time.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/closeups_three_records.h"
#include "core/save_state_registries.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "services/glints.h"
#include "services/inventory.h"
#include "vignettes/beacon_gate.h"
#include "vignettes/hanging_sign.h"
#include "vignettes/net_and_card_note.h"
#include "levels/inventory_item_scene_node.h"
#include "scene/nodes/text_scene_node.h"

namespace content_test {
namespace {

// Each VignetteHost loads its close-up from one of these level files. Only the gate's level is
// also entered as a screen set, so the sign, net and card are hosted while BEACON2BOTTOM stays the
// current one.
const char* const kGateFile = "data\\Beacon2Bottom.level";
const char* const kSignFile = "data\\ArtAlleyBeast.level";
const char* const kNetFile = "data\\LibraryBottom.level";
const char* const kCardFile = "data\\PirateCard.level";

// The constructor declares the art, sounds, tasks and items that this small world knows, and SetUp
// then enters its single screen set. A test resets its record with FreshRecord, builds a
// VignetteHost on a level file, opens the close-up, clicks through the mouse and steps the clock
// by hand. The record must be reset before the host is built, because a close-up takes its
// starting look from it.
class CloseUpsThreeWorld : public ContentWorld {
 protected:
  CloseUpsThreeWorld() {
    art.Manifest("vignettes");
    art.Manifest("closeups_three");
    art.Declare("data/Art/levels/beacon2bottom.jpg", 1024, 768);
    sounds = {"SFX_OpenVig", "SFX_OpenGate", "SFX_UseTorch"};
    // One task with a single step for each close-up that a test plays through. The labels must
    // match the strings given to TaskStepDone, so rename them in both places.
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_ENTER_FROG_POSTER\"><Step label=\"USE_KEY_ON_BEACON_GATE\"/></Task>"
        "<Task label=\"TASK_COMPLETE_VIOLIN_MARIONETTE\"><Step label=\"USE_LIT_TORCH\"/></Task>"
        "<Task label=\"TASK_SOLVE_EYE_PUZZLE\"><Step label=\"PICK_UP_NET\"/></Task>"
        "<Task label=\"TASK_GET_LION_TEARS\"><Step label=\"PICK_UP_TEAR_IN_NOTE\"/></Task></Tasks>";
    // The last list holds the items of this world: the key and torch that are used up, the net and
    // tear that are picked up, and others for the item tables. An item a test newly holds or
    // expects to gain belongs here too.
    screenSets = {{"BEACON2BOTTOM", kGateFile, "data\\Art\\levels\\beacon2bottom.jpg", {}, "Main",
                   {"TOOL_CPKey", "TOOL_LitTorch", "TOOL_HoopNetStick", "TOOL_SCrystalTear", "TOOL_Other", "debug"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this test
    // Enter would run on a half-built world.
    if (HasFatalFailure()) return;
    Enter("BEACON2BOTTOM");
  }
  // The profile's record of the kind, fresh again: not completed, sparkle on, own flags
  // clear (read back from a fresh record's bytes).
  template <class R>
  R& FreshRecord(int32_t kind) {
    // The bytes are read into the profile's existing record rather than replacing it, so its
    // address stays the same. The tests rely on this when they compare a close-up's save-state
    // pointer with the reference returned here.
    R& record = Record<R>(kind);
    const R fresh;
    FromBytes(record, RecordBytes(fresh));
    return record;
  }
  void Hold(const std::string& name) {
    TInventoryManager& inventory = *Profile().m_InventoryManager;
    // An item already owned is not given a second time, so a test may call Hold repeatedly in a
    // loop while the inventory is kept between passes.
    if (inventory.GetItem(name) == nullptr) GiveItem(name);
    inventory.SetItemOnCursor(inventory.GetItem(name), false);
  }
  static void Open(VignetteHost& host, const std::string& name) {
    host.Open(name);
    // The clock counts milliseconds and moves only when stepped. These 400 ms pass before the
    // first click, so times measured in the tests start at the click and not at the opening.
    ContentClock::Step(400);
  }
  static void ClickAt(TBaseSceneNode* node, float x, float y) {
    // The point is in the node's own space and goes through its world matrix, so the click follows
    // the node wherever its parents place, turn or scale it. Adding 0.5 before the cast rounds to
    // the nearest pixel for positive coordinates: 12.6 becomes 13.1 and then 13, while 12.4
    // becomes 12.9 and then 12.
    const TVec3 at = node->WorldMatrix().GetTransform(TVec3(x, y, 0));
    ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
  }
};

// ---------------------------------------------------------------------------------------
// The beacon gate

TEST_F(CloseUpsThreeWorld, TheGateKeyholeTakesTheKeyOrDebugAndTipsOtherwise) {
  // Each row says what is on the cursor (an empty name means nothing) and whether the keyhole
  // accepts it. The record, cursor, inventory and host are set up anew for every row, since an
  // accepted row completes the record and uses up the key.
  for (const TItemUse& use : ItemUseTable("TOOL_CPKey")) {
    SCOPED_TRACE(use.name);
    TBeaconGateSaveState& record = FreshRecord<TBeaconGateSaveState>(EBeaconGate);
    Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
    Profile().m_InventoryManager->ClearInventory();
    VignetteHost host(kGateFile);
    auto* gate = host.As<TBeaconGateVignette>("BeaconGate");
    ASSERT_NE(gate, nullptr);
    // The close-up must write to the profile's own record and not to a copy, or the checks on
    // record below would not see what the click did.
    EXPECT_EQ(gate->m_SaveState, &record);
    Open(host, "BeaconGate");
    EXPECT_TRUE(gate->m_glintManager->IsGlintGroupActive("TOOL_CPKey"));
    // Earlier rows may already have played this sound, so the number is taken before the click and
    // only a change counts as a new play.
    const int32_t soundBefore = SoundPlayNumber("SFX_OpenGate");
    // The loop does not reset task progress, so a step done by an accepted row stays done in the
    // rows after it. A rejected row that starts with the step done must expect true, hence the
    // "stepBefore or accepted" below.
    const bool stepBefore = TaskStepDone("TASK_ENTER_FROG_POSTER", "USE_KEY_ON_BEACON_GATE");
    if (!use.held.empty()) Hold(use.held);
    ContentMouse::ClickNode(gate->m_KeyHole);

    // No clock step lies between the click and these checks. They prove that the record, task,
    // sound and key change with the click itself and do not wait for the doors to finish.
    EXPECT_EQ(record.m_Completed, use.accepted) << "completed at the moment of use";
    EXPECT_EQ(record.m_ShowSparkle, !use.accepted);
    EXPECT_FALSE(record.m_Opened) << "the flag of its own is never set";
    EXPECT_EQ(TaskStepDone("TASK_ENTER_FROG_POSTER", "USE_KEY_ON_BEACON_GATE"), stepBefore || use.accepted);
    EXPECT_EQ(SoundPlayNumber("SFX_OpenGate") != soundBefore, use.accepted);
    EXPECT_EQ(gate->m_key->Transform()->Visible(), use.accepted);
    EXPECT_EQ(gate->m_KeyHole->m_IsExecutingMouseEvents, !use.accepted);
    EXPECT_EQ(gate->m_glintManager->IsGlintGroupActive("TOOL_CPKey"), !use.accepted);
    EXPECT_TRUE(host.IsOpen("BeaconGate"));
    if (use.accepted) {
      // Twelve bytes: eleven of the base shared by all these records, then m_Opened as the last
      // one. Comparing the whole record also catches a change in a field that has no check of its
      // own here.
      EXPECT_EQ(RecordBytes(record), HexBytes("01 00 00 00 00 00 00 60 6A 47 00 00"))
          << "completed, no sparkle, the last byte still 0";
      EXPECT_FALSE(Has("TOOL_CPKey")) << "the key is used up";
      if (use.held == "debug") {
        EXPECT_TRUE(Has("debug")) << "debug removes nothing";
      }
    } else if (use.held.empty()) {
      EXPECT_EQ(TipShown(), "TIP_KeyHole_NeedKey");
    } else {
      EXPECT_EQ(TipShown(), "TIP_KeyHole_WrongItem");
      EXPECT_EQ(CursorItem(), "") << "the wrong item goes back";
      EXPECT_TRUE(Has(use.held));
    }
    // An accepted row is closed here while its doors are still due to move, so the clock is
    // stepped on before the host goes out of scope and the next row builds another.
    host.Close("BeaconGate");
    ContentClock::Step(500);
  }
}

TEST_F(CloseUpsThreeWorld, TheGateLightsForHalfASecondSlidesForOneAndThenLeavesTheOpenList) {
  TBeaconGateSaveState& record = FreshRecord<TBeaconGateSaveState>(EBeaconGate);
  VignetteHost host(kGateFile);
  auto* gate = host.As<TBeaconGateVignette>("BeaconGate");
  ASSERT_NE(gate, nullptr);
  Open(host, "BeaconGate");
  Hold("TOOL_CPKey");
  ContentMouse::ClickNode(gate->m_KeyHole);
  ASSERT_TRUE(record.m_Completed);
  // The lights run from 0 to 0.5 s after the key and the leaves from 0.5 to 1.5 s. The checks fall
  // at 0.4, 0.7, 1.35 and 1.65 s, on either side of each boundary, so a changed duration needs
  // these steps changed with it.
  ContentClock::Step(400);
  EXPECT_LT(gate->m_Light1Right->Transform()->Alpha(), 1.0f) << "the lights take half a second";
  EXPECT_FLOAT_EQ(gate->m_LeftDoor->Transform()->m_Position.m_X, 2.0f) << "the leaves wait for the lights";
  ContentClock::Step(300);
  EXPECT_EQ(gate->m_Light1Left->Transform()->Alpha(), 1.0f);
  EXPECT_EQ(gate->m_Light1Right->Transform()->Alpha(), 1.0f);
  EXPECT_LT(gate->m_LeftDoor->Transform()->m_Position.m_X, 2.0f) << "sliding";
  EXPECT_TRUE(host.IsOpen("BeaconGate"));
  ContentClock::Step(650);  // 1.35 s after the key
  EXPECT_TRUE(host.IsOpen("BeaconGate")) << "the leaves are still moving";
  ContentClock::Step(300);  // 1.65 s
  EXPECT_FALSE(host.IsOpen("BeaconGate")) << "closed by itself, as the manager closes";
  // The left leaf has gone from 2 to -45, a slide of 47 units. The end positions are checked after
  // the close-up has left the open list, so closing must not cut the slide short.
  EXPECT_FLOAT_EQ(gate->m_LeftDoor->Transform()->m_Position.m_X, -45.0f);
  EXPECT_FLOAT_EQ(gate->m_RightDoor->Transform()->m_Position.m_X, 285.0f);
  EXPECT_TRUE(gate->m_key->Transform()->Visible());
  // Leaving the open list and clearing m_Open are two separate moments: the list drops the
  // close-up first, and m_Open is checked only after the closing fade has had time to run.
  ContentClock::Step(600);
  EXPECT_FALSE(gate->m_Open) << "the closing fade has run";
}

// ---------------------------------------------------------------------------------------
// The hanging sign

TEST_F(CloseUpsThreeWorld, TheLeftRopeTakesTheLitTorchOrDebugAndTipsOtherwise) {
  // The same course as the gate's table, with the torch in place of the key. Here too the task
  // steps and sound numbers carry over from row to row, so they are compared with their values
  // before the click.
  for (const TItemUse& use : ItemUseTable("TOOL_LitTorch")) {
    SCOPED_TRACE(use.name);
    TSignSaveState& record = FreshRecord<TSignSaveState>(ESign);
    Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
    Profile().m_InventoryManager->ClearInventory();
    VignetteHost host(kSignFile);
    auto* sign = host.As<TSignVignette>("Sign");
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->m_SaveState, &record);
    Open(host, "Sign");
    const int32_t soundBefore = SoundPlayNumber("SFX_UseTorch");
    const bool stepBefore = TaskStepDone("TASK_COMPLETE_VIOLIN_MARIONETTE", "USE_LIT_TORCH");
    if (!use.held.empty()) Hold(use.held);
    ClickAt(sign->m_LeftRope, 8.0f, 30.0f);

    EXPECT_EQ(record.m_Completed, use.accepted) << "completed at the moment of use";
    EXPECT_EQ(record.m_ShowSparkle, !use.accepted);
    EXPECT_FALSE(record.m_RopeBurned) << "the flag of its own is never set";
    EXPECT_EQ(TaskStepDone("TASK_COMPLETE_VIOLIN_MARIONETTE", "USE_LIT_TORCH"), stepBefore || use.accepted);
    EXPECT_EQ(SoundPlayNumber("SFX_UseTorch") != soundBefore, use.accepted);
    EXPECT_EQ(sign->m_LeftRope->m_IsExecutingMouseEvents, !use.accepted);
    EXPECT_TRUE(host.IsOpen("Sign"));
    if (use.accepted) {
      EXPECT_EQ(RecordBytes(record), HexBytes("01 00 00 00 00 00 00 60 6A 47 00 00"))
          << "completed, no sparkle, the last byte still 0";
      EXPECT_FALSE(Has("TOOL_LitTorch")) << "the torch is used up";
      if (use.held == "debug") {
        EXPECT_TRUE(Has("debug")) << "debug removes nothing";
      }
      // The record was already complete at the click. This first clock step shows that the visible
      // burning only follows it.
      ContentClock::Step(100);
      EXPECT_LT(sign->m_LeftRope->Transform()->Alpha(), 1.0f) << "the rope fades";
    } else if (use.held.empty()) {
      EXPECT_EQ(TipShown(), "TIP_Rope_NeedFlame");
    } else {
      EXPECT_EQ(TipShown(), "TIP_Rope_WrongItem");
      EXPECT_EQ(CursorItem(), "") << "the wrong item goes back";
      EXPECT_TRUE(Has(use.held));
    }
    host.Close("Sign");
    ContentClock::Step(500);
  }
}

TEST_F(CloseUpsThreeWorld, TheSignFadesSwingsAndFallsThenLeavesTheOpenListAfterOnePointTwoSeconds) {
  TSignSaveState& record = FreshRecord<TSignSaveState>(ESign);
  VignetteHost host(kSignFile);
  auto* sign = host.As<TSignVignette>("Sign");
  ASSERT_NE(sign, nullptr);
  Open(host, "Sign");
  Hold("TOOL_LitTorch");
  ClickAt(sign->m_LeftRope, 8.0f, 30.0f);
  ASSERT_TRUE(record.m_Completed);
  // The rope fades first, and at 0.45 s the sign must not have turned at all. By 1.0 s it hangs at
  // -90 degrees, with one degree of tolerance. The checks at 1.1 and 1.3 s then enclose the end at
  // 1.2 s.
  ContentClock::Step(450);
  EXPECT_EQ(sign->m_Sign->Transform()->Rotation(), 0.0f) << "the sign waits for the rope";
  ContentClock::Step(550);  // 1.0 s: swung down, falling
  EXPECT_NEAR(sign->m_Sign->Transform()->Rotation(), -90.0f, 1.0f);
  EXPECT_TRUE(host.IsOpen("Sign"));
  ContentClock::Step(100);  // 1.1 s
  EXPECT_TRUE(host.IsOpen("Sign")) << "still falling";
  ContentClock::Step(200);  // 1.3 s
  EXPECT_FALSE(host.IsOpen("Sign")) << "closed by itself, as the manager closes";
  EXPECT_FLOAT_EQ(sign->m_Sign->Transform()->m_Position.m_Y, 450.0f);
  EXPECT_TRUE(record.m_Completed);
}

// Where else the torch may be released: on the right rope or the sign it goes home and burns
// nothing; on the picture's transparent corner it counts as outside.
TEST_F(CloseUpsThreeWorld, TheTorchReleasedOffTheLeftRopeGoesBackAndBurnsNothing) {
  struct Place {
    const char* name;
    float x, y;  // in the background's space
    bool held;
    bool staysOpen;
  };
  // The last two rows click the same transparent point and differ only in what is held. With the
  // torch on the cursor the click just sends it home and the sign stays open; with an empty cursor
  // it closes the close-up.
  const Place places[] = {{"right rope", 423.0f, 140.0f, true, true},
                          {"middle of the picture", 280.0f, 330.0f, true, true},
                          {"transparent corner, torch held", 4.0f, 4.0f, true, true},
                          {"transparent corner, nothing held", 4.0f, 4.0f, false, false}};
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    TSignSaveState& record = FreshRecord<TSignSaveState>(ESign);
    // Only the cursor is emptied, not the inventory. The torch is never used up in this test, so
    // it stays owned from the first row on, and in the last row it is owned but not held.
    Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
    VignetteHost host(kSignFile);
    auto* sign = host.As<TSignVignette>("Sign");
    ASSERT_NE(sign, nullptr);
    Open(host, "Sign");
    if (place.held) Hold("TOOL_LitTorch");
    ClickAt(sign->m_Background, place.x, place.y);
    ContentClock::Step(50);
    EXPECT_FALSE(record.m_Completed);
    EXPECT_TRUE(sign->m_LeftRope->m_IsExecutingMouseEvents);
    EXPECT_EQ(CursorItem(), "") << "nothing stays on the cursor";
    if (place.held) {
      EXPECT_TRUE(Has("TOOL_LitTorch"));
    }
    EXPECT_EQ(host.IsOpen("Sign"), place.staysOpen);
    // The last row has already closed the sign by its click, so it must not be closed again here.
    if (host.IsOpen("Sign")) host.Close("Sign");
    ContentClock::Step(500);
  }
}

// ---------------------------------------------------------------------------------------
// The net and the pirate card note

TEST_F(CloseUpsThreeWorld, TakingTheNetCompletesTheKindAtOnceAndLeavesItsSecondFlagClear) {
  TLNetSaveState& record = FreshRecord<TLNetSaveState>(ELNet);
  VignetteHost host(kNetFile);
  auto* net = host.As<TLNetVignette>("LNet");
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->m_saveState, &record);
  Open(host, "LNet");
  // The net is hit on its own pixels: its transparent corner is the inside of the circle.
  ClickAt(net->m_Net, 3.0f, 3.0f);
  EXPECT_FALSE(record.m_NetTaken);
  EXPECT_TRUE(host.IsOpen("LNet"));
  ClickAt(net->m_Net, 60.0f, 90.0f);
  EXPECT_TRUE(record.m_NetTaken);
  EXPECT_TRUE(Has("TOOL_HoopNetStick"));
  EXPECT_TRUE(TaskStepDone("TASK_SOLVE_EYE_PUZZLE", "PICK_UP_NET"));
  EXPECT_FALSE(net->m_Net->Transform()->Visible());
  // Thirteen bytes, because this kind has two flags after the eleven-byte base: the net's comes
  // first, then the sketch's, which nothing in this test sets.
  EXPECT_EQ(RecordBytes(record), HexBytes("01 00 00 00 00 00 00 60 6A 47 00 01 00"))
      << "completed, no sparkle, net taken, sketch never";
  ContentClock::Step(300);
  EXPECT_TRUE(host.IsOpen("LNet")) << "the player leaves by clicking outside";
}

TEST_F(CloseUpsThreeWorld, ANetRecordWithTheNetTakenBuildsWithoutTheNet) {
  TLNetSaveState& record = FreshRecord<TLNetSaveState>(ELNet);
  // The flag is set before the host is built, since the net is hidden during building. Completed
  // stays false, so the net must be hidden on the strength of m_NetTaken alone.
  record.m_NetTaken = true;  // taken, but not completed (an older record)
  VignetteHost host(kNetFile);
  auto* net = host.As<TLNetVignette>("LNet");
  ASSERT_NE(net, nullptr);
  EXPECT_FALSE(net->m_Net->Transform()->Visible());
  EXPECT_FALSE(net->m_Net->m_IsExecutingMouseEvents);
}

TEST_F(CloseUpsThreeWorld, TheCardNoteShowsItsRotatedLabelAndGivesTheTearOnce) {
  TPirateCardNoteVignetteSaveState& record = FreshRecord<TPirateCardNoteVignetteSaveState>(EPirateCardNote);
  VignetteHost host(kCardFile);
  // This close-up's name in its level begins with the same E as its record kind, unlike LNet,
  // whose kind is ELNet. The open and close calls need this exact spelling.
  auto* card = host.As<TPirateCardNoteVignette>("EPirateCardNote");
  ASSERT_NE(card, nullptr);
  ASSERT_NE(card->m_Text, nullptr);
  EXPECT_EQ(card->m_Text->m_Text, u"PIRATE_CARD_NOTE") << "the label of the current language";
  EXPECT_FLOAT_EQ(card->m_Text->Transform()->Rotation(), 9.8f);
  EXPECT_FALSE(card->m_Text->m_UseRenderToTexture) << "no texture on the loading thread";
  Open(host, "EPirateCardNote");
  // The flag is off after building and on after the first open, so both checks are needed:
  // together they show that opening switches it and not the building.
  EXPECT_TRUE(card->m_Text->m_UseRenderToTexture) << "cached from the first open";
  ClickAt(card->m_Tear, 20.0f, 25.0f);
  EXPECT_TRUE(Has("TOOL_SCrystalTear"));
  EXPECT_TRUE(TaskStepDone("TASK_GET_LION_TEARS", "PICK_UP_TEAR_IN_NOTE"));
  EXPECT_EQ(RecordBytes(record), HexBytes("01 00 00 00 00 00 00 60 6A 47 00 01"));
  ContentClock::Step(300);
  EXPECT_TRUE(host.IsOpen("EPirateCardNote"));
}

// The card's transparent pixels are outside: a click there closes it, one on the card not.
TEST_F(CloseUpsThreeWorld, TheCardNoteClosesOnlyOnItsTransparentPixels) {
  struct Spot {
    const char* name;
    float x, y;  // in the card's space
    bool staysOpen;
  };
  // Both points lie within the card's rectangle, so only the transparency of the pixel can decide
  // between staying open and closing.
  const Spot spots[] = {{"on the card", 230.0f, 300.0f, true}, {"its transparent corner", 3.0f, 3.0f, false}};
  for (const Spot& spot : spots) {
    SCOPED_TRACE(spot.name);
    FreshRecord<TPirateCardNoteVignetteSaveState>(EPirateCardNote);
    VignetteHost host(kCardFile);
    auto* card = host.As<TPirateCardNoteVignette>("EPirateCardNote");
    ASSERT_NE(card, nullptr);
    Open(host, "EPirateCardNote");
    ClickAt(card->m_Note, spot.x, spot.y);
    ContentClock::Step(50);
    EXPECT_EQ(host.IsOpen("EPirateCardNote"), spot.staysOpen);
    if (host.IsOpen("EPirateCardNote")) host.Close("EPirateCardNote");
    ContentClock::Step(500);
  }
}

// Every record of these kinds: its size and where each own flag sits.
TEST_F(CloseUpsThreeWorld, RecordSizesAndFlagPlaces) {
  struct Row {
    const char* name;
    std::unique_ptr<TVignetteBaseSaveState> record;
    size_t size;
    std::string setHex;  // the bytes after the base with every own flag set
  };
  // One own flag is set in each record, the first where there are two. In the attic's and the
  // net's records the second byte must therefore stay 00, which fixes the order in which the flags
  // are written.
  auto attic = std::make_unique<TCRAtticSaveState>();
  attic->m_lampPlaced = true;
  auto net = std::make_unique<TLNetSaveState>();
  net->m_NetTaken = true;
  auto card = std::make_unique<TPirateCardNoteVignetteSaveState>();
  card->m_TearTaken = true;
  auto gate = std::make_unique<TBeaconGateSaveState>();
  gate->m_Opened = true;
  auto sign = std::make_unique<TSignSaveState>();
  sign->m_RopeBurned = true;
  std::vector<Row> rows;
  rows.push_back({"attic: placed before taken", std::move(attic), 13, "01 00"});
  rows.push_back({"net: net before sketch", std::move(net), 13, "01 00"});
  rows.push_back({"card note", std::move(card), 12, "01"});
  rows.push_back({"gate", std::move(gate), 12, "01"});
  rows.push_back({"sign", std::move(sign), 12, "01"});
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string bytes = RecordBytes(*row.record);
    EXPECT_EQ(bytes.size(), row.size);
    // The size is the eleven-byte base plus one byte for each own flag, so 12 or 13. The base must
    // still equal a fresh one, which shows that setting an own flag alone does not mark the record
    // completed.
    EXPECT_EQ(bytes, HexBytes(std::string(kFreshVignetteBase) + " " + row.setHex));
  }
  // Read back: the second attic flag lands in m_lampTaken, the net's in m_SketchTaken.
  TCRAtticSaveState atticBack;
  // Reading is checked with only the second flag set, the reverse of the writing check above. If
  // the two fields were swapped, 00 01 would set m_lampPlaced instead. The returned 13 is the
  // number of bytes read, so the whole record was consumed.
  EXPECT_EQ(FromBytes(atticBack, HexBytes(std::string(kFreshVignetteBase) + " 00 01")), 13);
  EXPECT_FALSE(atticBack.m_lampPlaced);
  EXPECT_TRUE(atticBack.m_lampTaken);
  TLNetSaveState netBack;
  EXPECT_EQ(FromBytes(netBack, HexBytes(std::string(kFreshVignetteBase) + " 00 01")), 13);
  EXPECT_FALSE(netBack.m_NetTaken);
  EXPECT_TRUE(netBack.m_SketchTaken);
}

}  // namespace
}  // namespace content_test
