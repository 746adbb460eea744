// The kite close-up in a small real world (built on its own over a yard screen set that
// holds the scene items it switches): the chain from a fresh record, step by step, with
// the record's flags and the active hint groups after each; the tips and the returned
// item of a wrong use; a record restored half-way without a sound; and the last seam,
// whichever it is, completing the kite and leaving the manager's open list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/kite_book_records.h"
#include "levels/inventory_item_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "services/glints.h"
#include "vignettes/kite.h"
#include "vignettes/vignette_factory.h"

namespace content_test::kite_test {
namespace {

// A script block with no statements, given to each scene item the fixture builds, so the items
// carry no behaviour of their own into the tests.
const char* const kIdle = "begin\r\nend.\r\n";
// The groups ActiveGroups asks about: the board, the nails, six cloth pieces and five seams.
// Expected sets are compared as exact strings, so they must repeat the mixed upper and lower case
// used here.
const char* const kGroups[] = {"board",          "Glint_nails",     "ClothFarLeft",   "ClothCloseLeft", "ClothCloseRight",
                               "ClothFarRight",  "clothBottomLeft", "clothBottomRight", "stitchBottom", "stitchLeft",
                               "stitchCenter",   "stitchRight",     "stitchComplete"};
// The items of the yard scene that the kite switches on and off. The fixture creates them from
// this list and the chain test loops over it again, so a key added here is also expected to end up
// visible.
const char* const kSceneItems[] = {"AMB_PHammer",     "AMB_BPWood",       "AMB_BPLeftFar",    "AMB_BPLeftClose",
                                   "AMB_BPRightFar",  "AMB_BPRightClose", "AMB_BPBottomLeft", "AMB_BPBottomRight"};

// Shared world for the tests below. The constructor fills in the art, sounds, tasks and screen
// set, and SetUp then builds the world from them and enters the yard. The tests write flags into
// the record before they make a VignetteHost, because the close-up takes its starting look from
// the record as it is built.
class KiteWorld : public ContentWorld {
 protected:
  KiteWorld() {
    art.Manifest("vignettes");
    art.Manifest("kite_books");
    art.Declare("data/Art/levels/idle.png", 32, 32);
    art.Declare("data/Art/levels/kiteyard.jpg", 1024, 768);
    sounds = {"SFX_OpenVig", "SFX_KiteBoardPlace", "SFX_KiteNailHit", "SFX_KiteClothPlace", "SFX_KiteClothSew"};
    std::string steps;
    for (const char* step : {"PICK_UP_HAMMER", "PICK_UP_NAILS", "PLACE_BOARD_ON_KITE", "PLACE_NAILS_ON_BOARD",
                             "USE_HAMMER_TIMES_THREE", "PLACE_CLOTH_PIECE_1", "PLACE_CLOTH_PIECE_2", "PLACE_CLOTH_PIECE_3",
                             "PLACE_CLOTH_PIECE_4", "PLACE_CLOTH_PIECE_5", "PLACE_CLOTH_PIECE_6", "SEW_SEAM_1",
                             "SEW_SEAM_2", "SEW_SEAM_3", "SEW_SEAM_4", "SEW_SEAM_5"})
      steps += std::string("<Step label=\"") + step + "\"/>";
    // One task holding the sixteen step labels gathered above: five for tools, board and nails,
    // six for cloth and five for seams. TaskStepDone looks the labels up under this task.
    files["data/Tasks.xml"] = "<Tasks><Task label=\"TASK_BUILD_KITE\">" + steps + "</Task></Tasks>";
    std::vector<TContentItem> items;
    float x = 40;
    for (const char* key : kSceneItems) {
      TContentItem item{key, "data\\Art\\levels\\idle.png", 32, 32, x, 40, kIdle};
      // Just the hammer starts visible in the yard; the wood and cloth items start hidden. That
      // gives the chain test a change to see in both directions, and gives the restore test a
      // hidden AMB_BPWood that must stay hidden.
      item.visible = std::string(key) == "AMB_PHammer";
      items.push_back(item);
      x += 40;
    }
    // The last list names the items the tests put in the hand: the five real tools and materials,
    // TOOL_Other as an item no target wants, and debug, which every target takes.
    screenSets = {{"KITEYARD", "data\\KiteYard.level", "data\\Art\\levels\\kiteyard.jpg", items, "Main",
                   {"TOOL_WCHammer", "TOOL_KNails", "TOOL_CH2Plank", "TOOL_CH2KiteCloth", "TOOL_CH2NeedleThread",
                    "TOOL_Other", "debug"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the yard would be entered in a world that is half built.
    if (HasFatalFailure()) return;
    Enter("KITEYARD");
  }
  // A reference into the profile's own record, not a copy. Writing through it before a host is
  // built sets the starting point, and reading it afterwards shows what the clicks changed.
  TKBKiteSaveState& State() { return Record<TKBKiteSaveState>(EKite); }
  static void Open(VignetteHost& host) {
    host.Open("Kite");
    // Moves the clock on after opening, so the clicks that follow do not land at the very moment
    // of opening.
    ContentClock::Step(400);
  }
  // Clicks the middle of the picture a node shows now. Half the current width and height is a
  // point in the node's own space, and the world matrix carries it to the screen, so parent
  // offsets are included.
  static void ClickPicture(TSceneNode* node) {
    const TVec3 at = node->WorldMatrix().GetTransform(
        TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
    // Adding a half before the cast rounds to the nearest pixel for positive positions: 100.6
    // becomes 101, where a plain cast would give 100.
    ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
  }
  // A null item empties the hand, which is how the tests click with nothing held.
  void Drop() { Profile().m_InventoryManager->SetItemOnCursor(nullptr, false); }
  // Returns a set, so the order in which groups become active does not matter, and a comparison
  // fails for an extra group as well as for a missing one.
  static std::set<std::string> ActiveGroups(TKBKiteVignette* kite) {
    std::set<std::string> out;
    for (const char* group : kGroups)
      if (kite->m_glintManager->IsGlintGroupActive(group)) out.insert(group);
    return out;
  }
  // The record's own 19 flag bytes.
  std::string OwnBytes() { return RecordBytes(State()).substr(11); }
};

// Flags, in record order, as a string of 19 '0'/'1' turned into the byte string.
std::string Flags(const std::string& bits) {
  std::string out;
  // Puts a space before each pair but the first, so "101" becomes "01 00 01". HexBytes then turns
  // that text into the raw bytes that OwnBytes is compared with.
  for (char c : bits) out += std::string(out.empty() ? "" : " ") + (c == '1' ? "01" : "00");
  return out;
}

TEST_F(KiteWorld, AFreshKiteShowsTheToolsAndOnlyTheBoardSparklesAndTheRecordIs30Bytes) {
  // The 30 bytes are 11 of the shared vignette base followed by the kite's 19 flags. OwnBytes cuts
  // at 11, so a change to the base layout has to be carried over there.
  EXPECT_EQ(RecordBytes(State()).size(), 30u);
  VignetteHost host(EKite);
  auto* kite = host.As<TKBKiteVignette>("Kite");
  ASSERT_NE(kite, nullptr);
  // Compares addresses, not contents: the close-up must work on the profile's record itself, or
  // the flags set by clicks would not show up through State().
  EXPECT_EQ(kite->m_saveState, &State()) << "built over the profile's record";
  // The frame's radius and the background's place come from the background's width.
  const float w = static_cast<float>(kite->m_background->GetCurrentVisualWidth());
  const float h = static_cast<float>(kite->m_background->GetCurrentVisualHeight());
  // With a background 480 wide the radius is (480 - 80) / 2 = 200, and the left edge in the next
  // check is 512 - 200 - 50 = 262.
  EXPECT_FLOAT_EQ(kite->radius, (w - 80.0f) / 2.0f);
  EXPECT_FLOAT_EQ(kite->m_background->Transform()->Position().m_X, 512.0f - (w - 80.0f) / 2.0f - 50.0f);
  // The background is centred vertically on 350, so a height of 600 puts its top at 50.
  EXPECT_FLOAT_EQ(kite->m_background->Transform()->Position().m_Y, 350.0f - h / 2.0f);
  EXPECT_TRUE(kite->m_Hammer->Transform()->Visible());
  EXPECT_TRUE(kite->m_Nails->Transform()->Visible());
  EXPECT_TRUE(kite->m_Board->Transform()->Visible());
  // A target still to be filled is hidden by alpha and not by the visible flag. It stays visible
  // and keeps its mouse events, so the player can click an outline that cannot be seen.
  EXPECT_EQ(kite->m_Board->Transform()->Alpha(), 0.0f) << "the plank outline is clear but clickable";
  EXPECT_TRUE(kite->m_Board->m_IsExecutingMouseEvents);
  // The casts give the braced list a single element type, which the loop needs when the pointers
  // differ in type.
  for (TBaseSceneNode* node : {static_cast<TBaseSceneNode*>(kite->m_NailsCollision),
                               static_cast<TBaseSceneNode*>(kite->m_ClothFarLeft),
                               static_cast<TBaseSceneNode*>(kite->m_StitchComplete)})
    EXPECT_FALSE(node->Transform()->Visible()) << node->Name();
  EXPECT_EQ(ActiveGroups(kite), (std::set<std::string>{"board"}));
}

TEST_F(KiteWorld, TheChainFromAFreshRecordSetsItsFlagsAndMovesTheSparklesStepByStep) {
  VignetteHost host(EKite);
  auto* kite = host.As<TKBKiteVignette>("Kite");
  ASSERT_NE(kite, nullptr);
  Open(host);
  // One row of the chain. The flags and groups are the whole expected state after the click, not
  // just what changed, so a flag set by mistake also fails the step.
  struct Step {
    const char* name;
    const char* held;  // empty: nothing
    // Run later, inside the loop. The lambdas capture kite by reference and read the node pointer
    // at the moment of the click.
    std::function<void()> click;
    const char* flags;  // the 19 flags after the step
    std::set<std::string> groups;
    const char* sound;  // empty: none
  };
  const std::set<std::string> allCloth = {"ClothFarLeft",   "ClothCloseLeft",  "ClothCloseRight",
                                          "ClothFarRight",  "clothBottomLeft", "clothBottomRight"};
  // Takes the set by value, so allCloth stays whole for the next row. Removing "ClothFarLeft" and
  // "ClothCloseLeft" and adding "stitchLeft" leaves four cloth groups and one seam.
  auto without = [](std::set<std::string> s, std::initializer_list<const char*> gone,
                    std::initializer_list<const char*> added = {}) {
    for (const char* g : gone) s.erase(g);
    for (const char* g : added) s.insert(g);
    return s;
  };
  // The rows depend on their order, since each builds on the record left by the one before. A
  // seam's group wakes when the pieces beside it lie: left after far left and close left, centre
  // after close left and close right, right after close right and far right. The bottom seam's
  // group joins with the sixth piece. Each seam's group goes quiet once that seam is sewn.
  const std::vector<Step> steps = {
      {"hammer taken", "", [&] { ContentMouse::ClickNode(kite->m_Hammer); }, "1000000000000000000", {"board"}, ""},
      {"nails taken", "", [&] { ContentMouse::ClickNode(kite->m_Nails); }, "1100000000000000000", {"board"}, ""},
      {"plank", "TOOL_CH2Plank", [&] { ClickPicture(kite->m_Board); }, "1110000000000000000", {"Glint_nails"},
       "SFX_KiteBoardPlace"},
      {"nails", "TOOL_KNails", [&] { ContentMouse::ClickNode(kite->m_NailsCollision); }, "1111000000000000000",
       {"Glint_nails"}, ""},
      {"first blow", "TOOL_WCHammer", [&] { ContentMouse::ClickNode(kite->m_NailsCollision); }, "1111100000000000000",
       {"Glint_nails"}, "SFX_KiteNailHit"},
      {"second blow", "TOOL_WCHammer", [&] { ContentMouse::ClickNode(kite->m_NailsCollision); },
       "1111110000000000000", {"Glint_nails"}, "SFX_KiteNailHit"},
      {"third blow", "TOOL_WCHammer", [&] { ContentMouse::ClickNode(kite->m_NailsCollision); }, "1111111000000000000",
       allCloth, "SFX_KiteNailHit"},
      {"far left cloth", "TOOL_CH2KiteCloth", [&] { ClickPicture(kite->m_ClothFarLeft); }, "1111111100000000000",
       without(allCloth, {"ClothFarLeft"}), "SFX_KiteClothPlace"},
      {"close left cloth", "TOOL_CH2KiteCloth", [&] { ClickPicture(kite->m_ClothCloseLeft); },
       "1111111110000000000", without(allCloth, {"ClothFarLeft", "ClothCloseLeft"}, {"stitchLeft"}),
       "SFX_KiteClothPlace"},
      {"close right cloth", "TOOL_CH2KiteCloth", [&] { ClickPicture(kite->m_ClothCloseRight); },
       "1111111111000000000",
       without(allCloth, {"ClothFarLeft", "ClothCloseLeft", "ClothCloseRight"}, {"stitchLeft", "stitchCenter"}),
       "SFX_KiteClothPlace"},
      {"far right cloth", "TOOL_CH2KiteCloth", [&] { ClickPicture(kite->m_ClothFarRight); }, "1111111111100000000",
       {"clothBottomLeft", "clothBottomRight", "stitchLeft", "stitchCenter", "stitchRight"}, "SFX_KiteClothPlace"},
      {"bottom left cloth", "TOOL_CH2KiteCloth", [&] { ClickPicture(kite->m_ClothBottomLeft); },
       "1111111111110000000", {"clothBottomRight", "stitchLeft", "stitchCenter", "stitchRight"}, "SFX_KiteClothPlace"},
      // All six laid: the fifth seam's group is active although its seam is not shown.
      {"bottom right cloth", "TOOL_CH2KiteCloth", [&] { ClickPicture(kite->m_ClothBottomRight); },
       "1111111111111000000", {"stitchLeft", "stitchCenter", "stitchRight", "stitchBottom", "stitchComplete"},
       "SFX_KiteClothPlace"},
      {"left seam", "TOOL_CH2NeedleThread", [&] { ClickPicture(kite->m_StitchLeft); }, "1111111111111010000",
       {"stitchCenter", "stitchRight", "stitchBottom", "stitchComplete"}, "SFX_KiteClothSew"},
      {"bottom seam", "TOOL_CH2NeedleThread", [&] { ClickPicture(kite->m_StitchBottom); }, "1111111111111110000",
       {"stitchCenter", "stitchRight", "stitchComplete"}, "SFX_KiteClothSew"},
      {"centre seam", "TOOL_CH2NeedleThread", [&] { ClickPicture(kite->m_StitchCenter); }, "1111111111111111000",
       {"stitchRight", "stitchComplete"}, "SFX_KiteClothSew"},
      {"right seam", "TOOL_CH2NeedleThread", [&] { ClickPicture(kite->m_StitchRight); }, "1111111111111111100",
       {"stitchComplete"}, "SFX_KiteClothSew"},
  };
  for (const Step& step : steps) {
    // Adds the step's name to any failure in this pass, as the checks below are the same lines for
    // every row.
    SCOPED_TRACE(step.name);
    if (std::string(step.held).empty()) {
      Drop();
    } else {
      Hold(step.held);
    }
    // Read before the click, because neighbouring steps share a sound. Three blows play
    // SFX_KiteNailHit, so finding that it has played at some time would prove nothing; the play
    // number has to change on this click. Rows without a sound skip the comparison.
    const int32_t before = std::string(step.sound).empty() ? 0 : SoundPlayNumber(step.sound);
    step.click();
    // Compares all 19 bytes. Seams are stored as bottom, left, centre, right, complete, so sewing
    // the left one first sets the fifteenth flag and leaves the fourteenth clear.
    EXPECT_EQ(OwnBytes(), HexBytes(Flags(step.flags)));
    EXPECT_EQ(ActiveGroups(kite), step.groups);
    if (!std::string(step.sound).empty()) {
      EXPECT_NE(SoundPlayNumber(step.sound), before);
    }
    if (std::string(step.name) == "first blow" || std::string(step.name) == "second blow") {
      EXPECT_TRUE(Has("TOOL_WCHammer")) << "the first two blows leave the hammer";
      EXPECT_EQ(CursorItem(), "TOOL_WCHammer");
    }
    if (std::string(step.name) == "third blow") {
      EXPECT_FALSE(Has("TOOL_WCHammer")) << "the third blow takes the hammer";
      EXPECT_EQ(kite->m_NailLeft->CurrentVisualName(), "NailLeftDown");
      EXPECT_EQ(kite->m_NailMiddle->CurrentVisualName(), "NailMiddleDown");
      EXPECT_EQ(kite->m_NailRight->CurrentVisualName(), "NailRightDown");
      // With the nails down the spot stops taking clicks, so there can be no fourth blow.
      EXPECT_FALSE(kite->m_NailsCollision->m_IsExecutingMouseEvents);
    }
    if (std::string(step.name) == "bottom seam") {
      // The group and the seam are separate here: "stitchComplete" has been active since the sixth
      // piece, while the seam itself stays hidden until the centre seam is sewn. The right seam is
      // still open when it appears.
      EXPECT_FALSE(kite->m_StitchComplete->Transform()->Visible()) << "the fifth seam waits for the centre one";
    }
    if (std::string(step.name) == "centre seam") {
      EXPECT_TRUE(kite->m_StitchComplete->Transform()->Visible());
    }
  }
  // The needle is used up by the last seam and not by each one, while the plank went when it was
  // placed.
  EXPECT_TRUE(Has("TOOL_CH2NeedleThread")) << "the first four seams leave the needle";
  EXPECT_FALSE(Has("TOOL_CH2Plank"));
  // Four seams are sewn and the last two flags are still clear, so the kite must not count as
  // finished yet.
  EXPECT_FALSE(State().m_Completed);
  // Scene and script effects of the chain so far.
  EXPECT_FLOAT_EQ(GlobalValue("G_KBHammerTaken"), 1.0f);
  EXPECT_FLOAT_EQ(GlobalValue("G_KBWoodPlaced"), 1.0f);
  for (const char* value : {"G_KBFarLeftPlaced", "G_KBCloseLeftPlaced", "G_KBFarRightPlaced", "G_KBCloseRightPlaced",
                            "G_KBBottomLeftPlaced", "G_KBBottomRightPlaced"})
    EXPECT_FLOAT_EQ(GlobalValue(value), 1.0f) << value;
  // Taking the hammer in the close-up also removes it from the yard: the item is both hidden and
  // inactive. The wood and cloth items go the other way in the loop below.
  EXPECT_FALSE(Item("AMB_PHammer").visible);
  EXPECT_FALSE(Item("AMB_PHammer").active);
  for (const char* key : kSceneItems)
    if (std::string(key) != "AMB_PHammer") {
      EXPECT_TRUE(Item(key).visible && Item(key).active) << key;
    }
  for (const char* step : {"PICK_UP_HAMMER", "PICK_UP_NAILS", "PLACE_BOARD_ON_KITE", "PLACE_NAILS_ON_BOARD",
                           "USE_HAMMER_TIMES_THREE", "PLACE_CLOTH_PIECE_1", "PLACE_CLOTH_PIECE_6", "SEW_SEAM_4"})
    EXPECT_TRUE(TaskStepDone("TASK_BUILD_KITE", step)) << step;

  // The fifth seam finishes the kite: completed, no sparkle, closed and off the open list.
  Hold("TOOL_CH2NeedleThread");
  ClickPicture(kite->m_StitchComplete);
  // One click sets two flags, the fifth seam and m_TailPlaced, taking the record from 17 set flags
  // to all 19.
  EXPECT_EQ(OwnBytes(), HexBytes(Flags("1111111111111111111")));
  EXPECT_TRUE(State().m_Completed);
  EXPECT_FALSE(State().m_ShowSparkle);
  EXPECT_FALSE(Has("TOOL_CH2NeedleThread"));
  EXPECT_FLOAT_EQ(GlobalValue("G_KBTailPlaced"), 1.0f);
  EXPECT_TRUE(TaskStepDone("TASK_BUILD_KITE", "SEW_SEAM_5"));
  // Checked before the clock moves: the finished kite leaves the open list within the click
  // itself. The count of open vignettes is checked after a further 600 on the clock.
  EXPECT_FALSE(host.IsOpen("Kite"));
  ContentClock::Step(600);
  EXPECT_EQ(Vignettes().GetNumOpenVignettes(), 0);
  EXPECT_FALSE(FactoryBuilds(EKite, Profile().m_VignetteSaveStateManager.get())) << "a finished kite is not rebuilt";
}

// Runs each row twice, with an empty hand and then with a wrong item. Neither click may change the
// record; they differ in the tip shown and in what happens to the held item.
TEST_F(KiteWorld, EachTargetTipsAnEmptyHandAndSendsAnotherItemBack) {
  struct Row {
    const char* name;
    const char* state;  // the 19 flags the kite is built with
    const char* target;
    const char* tip;
    const char* other;  // a wrong item
  };
  // Each state has just the flags that make its target clickable. The tool flags stay 0, so the
  // targets do not depend on them. The seam row lays far left and close left, the two pieces the
  // left seam joins.
  const Row rows[] = {
      {"plank outline", "0000000000000000000", "board", "PUZZLE_LEKiteNeedBoard", "TOOL_WCHammer"},
      {"nails spot", "0010000000000000000", "nails", "PUZZLE_LEKiteNeedNails", "TOOL_Other"},
      // Once the nails stand, the nails themselves are a wrong item.
      {"nails spot after the nails", "0011000000000000000", "nails", "PUZZLE_LEKiteNeedHammer", "TOOL_KNails"},
      {"cloth outline", "0011111000000000000", "cloth", "PUZZLE_LEKiteNeedCloth", "TOOL_Other"},
      {"seam", "0011111110000000000", "seam", "PUZZLE_LEKiteNeedNeedleAndThread", "TOOL_CH2KiteCloth"},
  };
  for (const Row& row : rows) {
    for (const bool holding : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (holding ? " with another item" : " with nothing"));
      // Rewrites the whole record, base and flags, so nothing carries over from the previous pass.
      // This must come before the host is made, because the close-up is built from these bytes.
      FromBytes(State(), HexBytes(std::string(kFreshVignetteBase) + " " + Flags(row.state)));
      // Empties the inventory so that the later check for the wrong item can be met only by the
      // one held in this pass.
      Profile().m_InventoryManager->ClearInventory();
      VignetteHost host(EKite);
      auto* kite = host.As<TKBKiteVignette>("Kite");
      ASSERT_NE(kite, nullptr);
      Open(host);
      if (holding) {
        Hold(row.other);
      } else {
        Drop();
      }
      const std::string target = row.target;
      if (target == "board") ClickPicture(kite->m_Board);
      if (target == "nails") ContentMouse::ClickNode(kite->m_NailsCollision);
      if (target == "cloth") ClickPicture(kite->m_ClothFarLeft);
      if (target == "seam") ClickPicture(kite->m_StitchLeft);
      EXPECT_EQ(OwnBytes(), HexBytes(Flags(row.state))) << "nothing changes";
      // Both cases share a base name: an empty hand at the board gives PUZZLE_LEKiteNeedBoard, and
      // a held hammer gives PUZZLE_LEKiteNeedBoard_WrongItem.
      EXPECT_EQ(TipShown(), std::string(row.tip) + (holding ? "_WrongItem" : ""));
      if (holding) {
        EXPECT_EQ(CursorItem(), "") << "the item goes back";
        // Sent back means off the cursor but still owned, so a wrong item is not lost.
        EXPECT_TRUE(Has(row.other));
      }
      // Closes the close-up and lets the clock run before the host goes out of scope and the next
      // pass builds another kite over the same record.
      host.Close("Kite");
      ContentClock::Step(500);
    }
  }
}

TEST_F(KiteWorld, EveryTargetTakesDebug) {
  FromBytes(State(), HexBytes(std::string(kFreshVignetteBase) + " " + Flags("1100000000000000000")));
  VignetteHost host(EKite);
  auto* kite = host.As<TKBKiteVignette>("Kite");
  ASSERT_NE(kite, nullptr);
  Open(host);
  // Held once for all sixteen clicks that follow. Real materials are used up along the way, but
  // debug has to stay in the hand or the later targets would refuse the click.
  Hold("debug");
  ClickPicture(kite->m_Board);
  // The first click stands the nails and the other three are the blows.
  for (int i = 0; i < 4; ++i) ContentMouse::ClickNode(kite->m_NailsCollision);
  for (TSceneNode* cloth : {kite->m_ClothFarLeft, kite->m_ClothCloseLeft, kite->m_ClothCloseRight, kite->m_ClothFarRight,
                            kite->m_ClothBottomLeft, kite->m_ClothBottomRight})
    ClickPicture(cloth);
  // The complete seam comes last because it is not shown before the centre seam is sewn. The
  // others follow a different order from the chain test.
  for (TSceneNode* seam : {kite->m_StitchLeft, kite->m_StitchRight, kite->m_StitchBottom, kite->m_StitchCenter,
                           kite->m_StitchComplete})
    ClickPicture(seam);
  EXPECT_EQ(OwnBytes(), HexBytes(Flags("1111111111111111111")));
  EXPECT_TRUE(State().m_Completed);
}

TEST_F(KiteWorld, WhicheverSeamIsLastCompletesTheKiteAndLeavesTheOpenList) {
  // Four seams sewn, the fifth (by its place in the record) not: bottom, left, centre,
  // right, complete.
  const char* const lastOf[] = {"bottom", "left", "centre", "right", "complete"};
  for (int last = 0; last < 5; ++last) {
    SCOPED_TRACE(lastOf[last]);
    // Thirteen flags for tools, board, nails, blows and cloth, five for the seams, and a final 0
    // for m_TailPlaced.
    std::string bits = "1111111111111" + std::string("11111") + "0";
    // The seam flags start at index 13. For last = 2 index 15 is cleared, giving
    // 1111111111111110110: all sewn but the centre.
    bits[static_cast<size_t>(13 + last)] = '0';
    FromBytes(State(), HexBytes(std::string(kFreshVignetteBase) + " " + Flags(bits)));
    Profile().m_InventoryManager->ClearInventory();
    VignetteHost host(EKite);
    auto* kite = host.As<TKBKiteVignette>("Kite");
    ASSERT_NE(kite, nullptr);
    Open(host);
    // Must keep the record's seam order, the same as lastOf, so that seams[last] is the seam whose
    // flag was cleared above.
    TSceneNode* seams[] = {kite->m_StitchBottom, kite->m_StitchLeft, kite->m_StitchCenter, kite->m_StitchRight,
                           kite->m_StitchComplete};
    EXPECT_TRUE(seams[last]->m_IsExecutingMouseEvents);
    Hold("TOOL_CH2NeedleThread");
    ClickPicture(seams[last]);
    // m_TailPlaced is set by whichever seam comes last and is not tied to the complete seam, which
    // in four of the five passes was already sewn.
    EXPECT_TRUE(State().m_TailPlaced);
    EXPECT_TRUE(State().m_Completed);
    EXPECT_FALSE(State().m_ShowSparkle);
    EXPECT_FALSE(Has("TOOL_CH2NeedleThread")) << "the last seam takes the needle";
    EXPECT_FALSE(host.IsOpen("Kite")) << "off the manager's open list";
    ContentClock::Step(600);
    EXPECT_EQ(Vignettes().GetNumOpenVignettes(), 0);
    State().SetCompleted(false);
    State().m_TailPlaced = false;
  }
}

// Checks the look straight after building, without opening or clicking, so whatever is found here
// comes from restoring the record alone.
TEST_F(KiteWorld, AHalfWayRecordIsRestoredWithoutSoundsStepsOrSceneChanges) {
  // Both tools taken, plank, nails and three blows, both left pieces and the close right
  // one laid, the left seam sewn.
  FromBytes(State(), HexBytes(std::string(kFreshVignetteBase) + " " + Flags("1111111111000010000")));
  VignetteHost host(EKite);
  auto* kite = host.As<TKBKiteVignette>("Kite");
  ASSERT_NE(kite, nullptr);
  EXPECT_FALSE(kite->m_Hammer->Transform()->Visible());
  EXPECT_FALSE(kite->m_Nails->Transform()->Visible());
  // A filled target shows at full alpha and no longer takes the mouse. The far right piece below
  // is the opposite case: clear, visible and clickable.
  EXPECT_EQ(kite->m_Board->Transform()->Alpha(), 1.0f);
  EXPECT_FALSE(kite->m_Board->m_IsExecutingMouseEvents);
  EXPECT_TRUE(kite->m_NailsCollision->Transform()->Visible());
  EXPECT_FALSE(kite->m_NailsCollision->m_IsExecutingMouseEvents);
  // The restored nail needs both its hammered picture and its position, as no blow is played to
  // move it there.
  EXPECT_EQ(kite->m_NailRight->CurrentVisualName(), "NailRightDown");
  EXPECT_FLOAT_EQ(kite->m_NailRight->Transform()->Position().m_Y, 160.0f);
  EXPECT_EQ(kite->m_ClothFarLeft->Transform()->Alpha(), 1.0f);
  EXPECT_FALSE(kite->m_ClothFarLeft->m_IsExecutingMouseEvents);
  EXPECT_EQ(kite->m_ClothFarRight->Transform()->Alpha(), 0.0f);
  EXPECT_TRUE(kite->m_ClothFarRight->Transform()->Visible() && kite->m_ClothFarRight->m_IsExecutingMouseEvents);
  EXPECT_EQ(kite->m_StitchLeft->Transform()->Alpha(), 1.0f);
  EXPECT_TRUE(kite->m_StitchCenter->Transform()->Visible()) << "close left and close right are laid";
  // The right seam waits for the far right piece, which is not laid in this record.
  EXPECT_FALSE(kite->m_StitchRight->Transform()->Visible());
  EXPECT_FALSE(kite->m_StitchComplete->Transform()->Visible());
  // "stitchLeft" is missing because that seam is sewn, and "stitchComplete" because three pieces
  // are still to be laid.
  EXPECT_EQ(ActiveGroups(kite), (std::set<std::string>{"ClothFarRight", "clothBottomLeft", "clothBottomRight",
                                                       "stitchCenter"}));
  EXPECT_EQ(SoundsInPlayOrder(), std::vector<std::string>{});
  // The record says the plank is placed, yet the global, the scene item and the task step keep
  // their starting values. Those effects belong to the player's click, and restoring must not
  // repeat them.
  EXPECT_FLOAT_EQ(GlobalValue("G_KBWoodPlaced"), 0.0f);
  EXPECT_FALSE(Item("AMB_BPWood").visible);
  EXPECT_FALSE(TaskStepDone("TASK_BUILD_KITE", "PLACE_BOARD_ON_KITE"));
}

}  // namespace
}  // namespace content_test::kite_test
