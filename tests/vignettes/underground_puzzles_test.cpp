// The three underground puzzles in a small real world, driven by the clock and the mouse:
// the pedestals and their sockets, the combination lock's dial and the pie crest. Their
// records are checked byte for byte and applied when the close-ups are built again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/underground_records.h"
#include "core/save_state_registries.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/item_state_api.h"
#include "services/music_manager.h"
#include "vignettes/combo_lock.h"
#include "vignettes/pedestal_panic.h"
#include "vignettes/pie_crest.h"
#include "vignettes/skip_timer.h"

namespace content_test::underground_puzzles_test {
namespace {

// A script body with no statements, given to the crest items so that nothing but the puzzle
// changes whether they are shown.
const char* const kIdle = "begin\r\nend.\r\n";
const char* const kPedestalFile = "data\\Underground2b.level";
const char* const kLockFile = "data\\Shipwreck.level";
const char* const kCrestFile = "data\\Underground2.level";

// Shared base of the three puzzle fixtures. The constructor only describes the world; SetUp then
// builds it and enters the one screen set the derived fixture names. Tests change a record, call
// Rebuild, fetch the close-up again and Open it. Pointers to a close-up or its nodes taken before
// a Rebuild must not be used after it, because the old objects are freed.
class UndergroundPuzzles : public ContentWorld {
 protected:
  // Everything is declared here rather than in SetUp because the constructor runs first, so the
  // art, sounds, files and screen sets are in place when ContentWorld::SetUp starts. All three
  // screen sets are declared whichever one is entered.
  explicit UndergroundPuzzles(const std::string& entered) : entered_(entered) {
    art.Manifest("vignettes");
    art.Manifest("underground");
    art.Declare("data/Art/levels/shipwreck.jpg", 1024, 768);
    art.Declare("data/Art/levels/underground2.jpg", 1024, 768);
    art.Declare("data/Art/levels/idle.png", 32, 32);
    sounds = {"SFX_OpenVig",       "SFX_SkipPuzzle",   "SFX_PillarMove",    "SFX_PillarCrack",
              "SFX_OrbPlace",      "SFX_ZOMGTieIn",    "SFX_WallSting",     "SFX_CompassTurn",
              "SFX_CompassUnlock", "SFX_CompassLock",  "SFX_CompassSolved", "SFX_PieGlow",
              "SFX_PiePlace"};
    loopingSounds = {"SFX_CompassTurn"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_CREATE_PIE_WHOLE\"><Step label=\"PICK_UP_CHISEL\"/>"
        "<Step label=\"PLACE_DRAGON_PIECE\"/><Step label=\"PLACE_CASTLE_PIECE\"/><Step label=\"PLACE_QUEEN_PIECE\"/>"
        "<Step label=\"PICK_UP_PIE_WHOLE\"/></Task></Tasks>";
    // One item list serves the three screen sets. It holds the discs, the chisel and the pie
    // pieces, plus TOOL_Other as an item no puzzle wants and "debug", which the crest accepts in
    // place of a piece.
    const std::vector<std::string> items = {"TOOL_U2Disc0",    "TOOL_U2DiskKey",  "TOOL_U2Disc2", "TOOL_U2Chisel",
                                            "TOOL_U2DragonPie", "TOOL_SCastlePie", "TOOL_U1QueenPie", "TOOL_Other",    "debug"};
    // Builds a small scene item that starts hidden, so a later check that it is visible can only
    // pass if placing a piece has shown it.
    auto crest = [](const std::string& key, float x) {
      TContentItem item{key, "data\\Art\\levels\\idle.png", 32, 32, x, 40, kIdle};
      item.visible = false;
      return item;
    };
    screenSets = {{"UNDERGROUND2B", kPedestalFile, "data\\Art\\levels\\underground2b.jpg", {}, "Main", items},
                  {"SHIPWRECK", kLockFile, "data\\Art\\levels\\shipwreck.jpg", {}, "SHIPWRECK", items},
                  {"UNDERGROUND2",
                   kCrestFile,
                   "data\\Art\\levels\\underground2.jpg",
                   {crest("AMB_HCrestFlame", 40), crest("AMB_HCrestCastle", 80), crest("AMB_HCrestQueen", 120)},
                   "Main",
                   items}};
    // A tune of two layers, for what the finales do to the music.
    files["data/music/MusicSequences.xml"] =
        "<MusicSequences><Sequence name=\"DEEP_TUNE\"><Track name=\"Deep\" isLooping=\"true\">"
        "<Layer fileName=\"data\\sfx\\silent.ogg\"/><Layer fileName=\"data\\sfx\\silent.ogg\"/>"
        "</Track></Sequence></MusicSequences>";
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A fatal assertion in the base SetUp returns from that function only. Without this check the
    // fixture would go on to enter a screen set in a world that was not fully built.
    if (HasFatalFailure()) return;
    Enter(entered_);
  }
  // The entered screen set's close-ups are freed and built again from the records.
  void Rebuild() { RebuildCloseUps(CurrentFile()); }
  std::string CurrentFile() const {
    for (const TContentScreenSet& set : screenSets)
      if (set.name == entered_) return set.file;
    // No screen set carries the entered name, so the result is an empty path. The three fixtures
    // below pass names that are in the list.
    return {};
  }
  // Launches the close-up by name and lets 400 ms pass, so that clicks in the tests come after the
  // opening.
  void Open(const std::string& name) {
    LaunchVignette(name, "SCENEGRAPH");
    ContentClock::Step(400);
  }
  // The tune playing at its first layer.
  void StartTune() {
    TMusicManager* music = GameEngine->MusicManager();
    ASSERT_NE(music, nullptr);
    music->LoadSequences();
    music->LoadSequenceAssets("DEEP_TUNE");
    music->StartSequence("DEEP_TUNE", 0, 0, false);
    ASSERT_EQ(music->CurrSequenceID(), "DEEP_TUNE");
    // Starting at layer 0 leaves one layer above it, which is what lets the crest test see the
    // change to layer 1.
    ASSERT_EQ(MusicLayer(), 0);
  }
  // The name of the running sequence, or an empty string once the music has been stopped.
  std::string PlayingTune() const { return GameEngine->MusicManager()->CurrSequenceID(); }
  // Clicks at an offset from the point NodeCentre gives for the node. For the pedestals the tests
  // treat that point as the top-left corner, which is why their offsets are positive.
  static void ClickAt(TBaseSceneNode* node, int dx, int dy) {
    int x = 0, y = 0;
    ContentMouse::NodeCentre(node, x, y);
    ContentMouse::Click(x + dx, y + dy);
  }

  std::string entered_;
};

// ---------------------------------------------------------------------------------------
// The pedestals. The background (700 x 600, a disc) has its top-left corner at (162, 15);
// its corners are clear.

class PedestalWorld : public UndergroundPuzzles {
 protected:
  PedestalWorld() : UndergroundPuzzles("UNDERGROUND2B") {}
  TPedestalPanicSaveState& State() { return Record<TPedestalPanicSaveState>(EPedestalPanic); }
  // Null once the puzzle is completed and the close-ups have been rebuilt, so tests assert on it
  // before use.
  TPedestalPanicVignette* Pedestal() { return Built<TPedestalPanicVignette>(EPedestalPanic); }
  // A press near the top of the pedestal's picture (over the opaque background), then the
  // move's 1150 ms.
  void PressPedestal(int32_t id, int dx = 60, int dy = 4) {
    ClickAt(Pedestal()->m_pedestal[static_cast<size_t>(id)], dx, dy);
    ContentClock::Step(1300);
  }
  // What the click does depends on the cursor: an empty hand takes the disc out, a held disc goes
  // into an empty socket. The step covers the pedestal move that either one causes.
  void ClickSocket(int32_t id) {
    ClickAt(Pedestal()->m_wisps[static_cast<size_t>(id)], 25, 25);
    ContentClock::Step(1300);
  }
  std::vector<int32_t> Heights() { return {State().GetColHeight(0), State().GetColHeight(1), State().GetColHeight(2)}; }
  std::vector<int32_t> Sockets() { return {State().GetWeight(0), State().GetWeight(1), State().GetWeight(2)}; }
  // Where each pedestal stands, as steps of its own offset table.
  std::vector<int32_t> ShownSteps() {
    std::vector<int32_t> steps;
    for (TPedestalPanicPedestal* p : Pedestal()->m_pedestal) {
      const float y = p->Transform()->m_Position.m_Y;
      int32_t found = -1;
      for (int32_t s = 0; s < 5; ++s)
        if (std::fabs(y - (p->m_yInit + p->m_heightOffset[static_cast<size_t>(s)])) < 0.01f) found = s;
      steps.push_back(found);
    }
    return steps;
  }
};

// Checks three views of the same state after every row: the record's getters, what the close-up
// shows and the saved bytes.
TEST_F(PedestalWorld, PressesAndDiscsMoveThePedestalsWithTheirWrapsAndTheRecordFollowsAtOnce) {
  ASSERT_NE(Pedestal(), nullptr) << "built with the screen set";
  EXPECT_EQ(RecordBytes(State()), HexBytes(std::string(kFreshVignetteBase) +
                                           " 04 00 00 00 03 00 00 00 04 00 00 00 FF 00 FF 00 00 00 00 00"));
  // The item is read only for "put"; the other two kinds leave it empty.
  struct Move {
    const char* what;  // "press", "take" (empty hand on a socket), "put" (the disc's item on a socket)
    int32_t at;
    const char* item;
  };
  struct Row {
    const char* name;
    std::vector<Move> moves;
    std::vector<int32_t> heights, sockets;
    std::string ownBytes;  // the record after the base
  };
  const Row rows[] = {
      {"the right one wraps from 4 to 0 and lowers the left one",
       {{"press", 2, ""}},
       {3, 3, 0},
       {-1, 0, -1},
       "03 00 00 00 03 00 00 00 00 00 00 00 FF 00 FF 01 00 01 00 00"},
      {"a pedestal lowered below 0 wraps to 4",
       {{"press", 2, ""}, {"press", 1, ""}},
       {3, 4, 4},
       {-1, 0, -1},
       "03 00 00 00 04 00 00 00 04 00 00 00 FF 00 FF 01 01 01 00 00"},
      {"the left one raises itself and lowers the middle one",
       {{"press", 0, ""}},
       {0, 2, 4},
       {-1, 0, -1},
       "00 00 00 00 02 00 00 00 04 00 00 00 FF 00 FF 01 01 00 00 00"},
      {"taking a disc out raises its pedestal (4 wraps to 0), putting one in lowers it",
       {{"press", 1, ""}, {"take", 1, ""}, {"put", 0, "TOOL_U2Disc0"}},
       {3, 0, 3},
       {0, -1, -1},
       "03 00 00 00 00 00 00 00 03 00 00 00 00 FF FF 01 01 01 00 00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from the same fresh record and an empty inventory, since the last row leaves
    // its own heights and discs behind. The record has to be written before Rebuild, because the
    // close-up takes its starting positions from it.
    FromBytes(State(), HexBytes(std::string(kFreshVignetteBase) +
                                " 04 00 00 00 03 00 00 00 04 00 00 00 FF 00 FF 00 00 00 00 00"));
    Profile().m_InventoryManager->ClearInventory();
    Rebuild();
    ASSERT_NE(Pedestal(), nullptr);
    Open("PedestalPanic");
    for (const Move& move : row.moves) {
      const std::string what = move.what;
      if (what == "press") PressPedestal(move.at);
      if (what == "take") ClickSocket(move.at);
      if (what == "put") {
        // The disc must be on the cursor before the click, or the socket would see an empty hand.
        // In the last row it is the very disc the "take" before it put in the inventory.
        Hold(move.item);
        ClickSocket(move.at);
      }
    }
    EXPECT_EQ(Heights(), row.heights);
    EXPECT_EQ(ShownSteps(), row.heights) << "the pedestals stand where the record says";
    EXPECT_EQ(Sockets(), row.sockets);
    EXPECT_EQ(RecordBytes(State()), HexBytes(std::string(kFreshVignetteBase) + " " + row.ownBytes));
    EXPECT_GE(SoundPlayNumber("SFX_PillarMove"), 0);
    EXPECT_TRUE(Vignettes().IsVignetteOpen(EPedestalPanic));
    // Each socket shows its content in three ways: the wisp is visible only with a disc in, the
    // pedestal's picture is named after the disc number ("-1" when empty), and the glint runs only
    // while the socket is empty.
    for (int32_t i = 0; i < 3; ++i) {
      const int32_t disc = row.sockets[static_cast<size_t>(i)];
      TPedestalPanicWisp* wisp = Pedestal()->m_wisps[static_cast<size_t>(i)];
      EXPECT_EQ(wisp->m_wisp->Transform()->Visible(), disc >= 0) << i;
      EXPECT_EQ(Pedestal()->m_pedestal[static_cast<size_t>(i)]->m_pedestal->CurrentVisualName(), std::to_string(disc));
      EXPECT_EQ(Pedestal()->m_glintManager->IsGlintActive("Wisp" + std::to_string(i), ""), disc < 0) << i;
    }
  }
}

// Plays the puzzle through by hand. The heights noted beside the moves are left, middle, right
// after that move, starting from 4, 3, 4. The aim is 4, 2, 3 with discs 0, 1 and 2 in order from
// the left.
TEST_F(PedestalWorld, TheWholeSolveTakesTheLooseDiscAtTheBottomStepAndPlaysTheFinaleOnceThenCloses) {
  ASSERT_NE(Pedestal(), nullptr);
  ASSERT_NO_FATAL_FAILURE(StartTune());
  GiveItem("TOOL_U2DiskKey");
  Open("PedestalPanic");
  TPedestalPanicVignette* pedestal = Pedestal();
  // The loose disc lies under the middle pedestal: not to be had above its bottom step.
  ContentClock::Frame();
  EXPECT_FALSE(pedestal->m_weight->m_IsExecutingMouseEvents);

  PressPedestal(1);  // 4, 4, 3
  PressPedestal(2);  // 3, 4, 4
  ClickSocket(1);    // disc 0 out: 3, 0, 4
  EXPECT_TRUE(Has("TOOL_U2Disc0"));
  Hold("TOOL_U2Disc0");
  ClickSocket(0);  // 2, 0, 4
  EXPECT_GE(SoundPlayNumber("SFX_OrbPlace"), 0);
  EXPECT_FALSE(Has("TOOL_U2Disc0")) << "the disc left the inventory";
  ASSERT_EQ(Heights(), (std::vector<int32_t>{2, 0, 4}));
  // At the bottom step, but not while a pedestal moves: the right one's press leaves the
  // middle one where it is.
  EXPECT_TRUE(pedestal->m_weight->m_IsExecutingMouseEvents);
  // ClickAt is used instead of PressPedestal so that the test can stop 100 ms into the 1150 ms
  // move and try the loose disc while the right pedestal is still travelling.
  ClickAt(pedestal->m_pedestal[2], 60, 4);  // 1, 0, 0
  ContentClock::Step(100);
  EXPECT_FALSE(pedestal->m_weight->m_IsExecutingMouseEvents) << "the disc waits for the move's end";
  // The background's corner plus an offset inside it, which makes (517, 367) on the screen. The
  // same point is clicked again after the move, so the only difference between the two clicks is
  // whether a pedestal is moving.
  ContentMouse::Click(162 + 355, 15 + 352);
  EXPECT_FALSE(State().m_weightTaken);
  ContentClock::Step(1200);
  ASSERT_EQ(Heights(), (std::vector<int32_t>{1, 0, 0}));
  EXPECT_TRUE(pedestal->m_weight->m_IsExecutingMouseEvents);
  ContentMouse::Click(162 + 355, 15 + 352);
  EXPECT_TRUE(State().m_weightTaken);
  EXPECT_TRUE(Has("TOOL_U2Disc2"));
  EXPECT_FALSE(pedestal->m_weight->Transform()->Visible());

  // From 1, 0, 0 three presses on the left one bring it up to 4 while the middle one wraps from 0
  // to 4 and comes down to 2. The press on the middle one then sets 4, 3, 4, so that the two discs
  // still to be placed lower it to 2 and the right one to 3.
  PressPedestal(0);  // 2, 4, 0
  PressPedestal(0);  // 3, 3, 0
  PressPedestal(0);  // 4, 2, 0
  PressPedestal(1);  // 4, 3, 4
  ASSERT_EQ(Heights(), (std::vector<int32_t>{4, 3, 4}));
  EXPECT_FALSE(State().m_SkipTimerSaveState->m_skipActive) << "no charge before all three discs are in";
  Hold("TOOL_U2DiskKey");
  ClickSocket(1);  // 4, 2, 4
  // -1 means the sound has not been played. The heights are 4, 2, 4 here and the right socket is
  // still empty, so the finale must not have begun.
  EXPECT_EQ(SoundPlayNumber("SFX_ZOMGTieIn"), -1);
  EXPECT_EQ(PlayingTune(), "DEEP_TUNE") << "the music plays on until the solve";
  Hold("TOOL_U2Disc2");
  // Clicked without the usual wait so that the crack can be checked at the start of the move. The
  // completion is checked only after the 1200 ms step below, when the move has ended.
  ClickAt(pedestal->m_wisps[2], 25, 25);  // 4, 2, 3: solved
  EXPECT_GE(SoundPlayNumber("SFX_PillarCrack"), 0) << "the solving move cracks";
  ContentClock::Step(1200);
  EXPECT_TRUE(State().m_Completed);
  EXPECT_TRUE(State().m_glyphComplete);
  // The play number is kept so that a second finale would show as a different number later on.
  const int32_t finale = SoundPlayNumber("SFX_ZOMGTieIn");
  EXPECT_GE(finale, 0);
  EXPECT_GE(SoundPlayNumber("SFX_WallSting"), 0);
  EXPECT_EQ(PlayingTune(), "") << "the finale stops the music";
  EXPECT_FALSE(State().m_SkipTimerSaveState->m_skipActive) << "the finale stops the charge";
  EXPECT_FALSE(pedestal->m_pedestal[0]->m_pedestal->m_IsExecutingMouseEvents) << "mouse off for good";
  // Crack 1 s, shatter 0.25 s, hang 0.2 s, phoenix out 0.5 s, 0.2 s: still open at 2 s.
  ContentClock::Step(1900);
  EXPECT_TRUE(Vignettes().IsVignetteOpen(EPedestalPanic));
  EXPECT_GT(pedestal->m_crackedMiddle->Transform()->Alpha(), 0.99f);
  ContentClock::Step(800);
  EXPECT_FALSE(Vignettes().IsVignetteOpen(EPedestalPanic)) << "the finale closes it";
  // Asks the solved puzzle to check itself again. The close-up is closed but not yet freed, so the
  // pointer still holds; a finale without a guard would play its sound a second time.
  pedestal->CheckCompleted();
  ContentClock::Step(100);
  EXPECT_EQ(SoundPlayNumber("SFX_ZOMGTieIn"), finale) << "the finale runs once";
  // The first 11 bytes are the part shared by the vignette records. They are left out because the
  // puzzle is now completed and they no longer equal the fresh base; the completed byte is checked
  // on its own below.
  EXPECT_EQ(RecordBytes(State()).substr(11), HexBytes("04 00 00 00 02 00 00 00 03 00 00 00 00 01 02 01 01 01 01 00"));
  EXPECT_EQ(RecordBytes(State())[0], '\x01') << "completed";
  // Gives the close-up time to finish closing before Rebuild frees it.
  ContentClock::Step(500);
  Rebuild();
  EXPECT_EQ(Pedestal(), nullptr) << "a completed pedestal close-up is not built again";
}

// Covers clicks that must not move anything. The rows share one open close-up with no reset
// between them, so the checks of heights and sockets after each row also prove that the next one
// starts from 4, 3, 4.
TEST_F(PedestalWorld, SocketsTakeOnlyDiscsAndAPressWhereTheBackgroundIsClearCountsAsOutside) {
  ASSERT_NE(Pedestal(), nullptr);
  Open("PedestalPanic");
  TPedestalPanicVignette* pedestal = Pedestal();
  struct Row {
    const char* name;
    const char* held;
    int32_t socket;
    const char* tip;
    const char* cursorAfter;
  };
  const Row rows[] = {
      {"an empty hand on an empty socket", "", 0, "PUZZLE_PedestalPanic_SkullGoesHere", ""},
      {"a disc on a filled socket stays held", "TOOL_U2DiskKey", 1, "PUZZLE_PedestalPanic_SkullAlreadyPlacedHere",
       "TOOL_U2DiskKey"},
      {"another item flies back", "TOOL_Other", 2, "PUZZLE_PedestalPanic_WrongItem", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (std::string(row.held).empty()) {
      // Clears the cursor explicitly, so the row tests an empty hand whatever was held before it.
      Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
    } else {
      Hold(row.held);
    }
    ClickSocket(row.socket);
    EXPECT_EQ(TipShown(), row.tip);
    EXPECT_EQ(CursorItem(), row.cursorAfter);
    if (!std::string(row.held).empty()) {
      // The item is still owned in both outcomes, whether it stayed on the cursor or went back to
      // the inventory.
      EXPECT_TRUE(Has(row.held));
    }
    EXPECT_EQ(Heights(), (std::vector<int32_t>{4, 3, 4}));
    EXPECT_EQ(Sockets(), (std::vector<int32_t>{-1, 0, -1}));
  }

  // The left pedestal's top-left corner lies where the background is clear: the pointer
  // there, a held item goes home, an empty hand closes the close-up; nothing moves.
  int x = 0, y = 0;
  ContentMouse::NodeCentre(pedestal->m_pedestal[0], x, y);
  // The pointer is first moved off the pedestal to the left, here and again below, so that both
  // times it comes onto the picture from outside and the cursor is chosen anew for the spot it
  // lands on.
  ContentMouse::MoveTo(x - 20, y + 3);
  ContentMouse::MoveTo(x + 3, y + 3);
  EXPECT_EQ(pedestal->m_pedestal[0]->m_pedestal->m_CursorID, 0) << "the pointer where it is clear";
  ContentMouse::MoveTo(x - 20, y + 3);
  ContentMouse::MoveTo(x + 60, y + 4);
  EXPECT_EQ(pedestal->m_pedestal[0]->m_pedestal->m_CursorID, 14) << "the hand over the background";
  Hold("TOOL_Other");
  // The same spot is clicked twice. The first click only sends the held item home and leaves the
  // close-up open; with the hand empty, the second one closes it.
  ContentMouse::Click(x + 3, y + 3);
  ContentClock::Step(200);
  EXPECT_EQ(CursorItem(), "");
  EXPECT_TRUE(Vignettes().IsVignetteOpen(EPedestalPanic));
  EXPECT_EQ(Heights(), (std::vector<int32_t>{4, 3, 4}));
  ContentMouse::Click(x + 3, y + 3);
  EXPECT_FALSE(Vignettes().IsVignetteOpen(EPedestalPanic));
  EXPECT_EQ(Heights(), (std::vector<int32_t>{4, 3, 4}));
  ContentClock::Step(500);

  // The chisel is taken once, with its task step.
  Open("PedestalPanic");
  ClickAt(pedestal->m_chisel, 45, 18);
  EXPECT_TRUE(Has("TOOL_U2Chisel"));
  EXPECT_TRUE(TaskStepDone("TASK_CREATE_PIE_WHOLE", "PICK_UP_CHISEL"));
  EXPECT_FALSE(pedestal->m_chisel->Transform()->Visible());
  // Byte 30 is the last one of the record: 11 shared bytes, 12 for the heights, 3 for the sockets
  // and 5 flags, of which the chisel's comes last.
  EXPECT_EQ(RecordBytes(State()).substr(30), HexBytes("01"));
  EXPECT_TRUE(Vignettes().IsVignetteOpen(EPedestalPanic));
}

// The charge begins when the third disc goes in and does not depend on the discs being in the
// right sockets: here they stand as 1, 0, 2 while the solution is 0, 1, 2.
TEST_F(PedestalWorld, TheGaugeChargesOnceAllThreeAreInAndSkippingSolvesTakesTheDiscsAndPlaysTheFinaleOnce) {
  ASSERT_NE(Pedestal(), nullptr);
  GiveItem("TOOL_U2DiskKey");
  GiveItem("TOOL_U2Disc2");
  Open("PedestalPanic");
  // A reference into the live record. It stays usable throughout because this test does not load
  // or rebuild anything.
  TSkipTimerSaveState& charge = *State().m_SkipTimerSaveState;
  Hold("TOOL_U2DiskKey");
  ClickSocket(0);
  EXPECT_FALSE(charge.m_skipActive);
  Hold("TOOL_U2Disc2");
  ClickSocket(2);
  EXPECT_EQ(Sockets(), (std::vector<int32_t>{1, 0, 2}));
  EXPECT_TRUE(charge.m_skipActive) << "all three in: the gauge charges";
  ClickSocket(1);  // disc 0 comes out again
  EXPECT_TRUE(Has("TOOL_U2Disc0"));
  EXPECT_TRUE(charge.m_skipActive) << "and keeps charging";
  EXPECT_FALSE(State().IsComplete());

  // Writes the charge directly to 60000 instead of letting the clock run that long. The frame lets
  // the gauge take up the new value before it is clicked at (512, 21).
  charge.m_currSkipTime = 60000.0f;
  ContentClock::Frame();
  ContentMouse::Click(512, 21);
  EXPECT_EQ(SkipsUsed(), 1);
  // The record holds the solution right after the click, before the pedestals have finished
  // moving. The finale waits for the end of that move, which is why its sound is looked for only
  // after 1300 ms.
  EXPECT_EQ(Heights(), (std::vector<int32_t>{4, 2, 3}));
  EXPECT_EQ(Sockets(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_FALSE(charge.m_skipActive);
  // Disc 0 is the one that matters here: it had been taken out again and was in the inventory, so
  // the skip has to remove it there as well as fill the socket.
  for (const char* disc : {"TOOL_U2Disc0", "TOOL_U2DiskKey", "TOOL_U2Disc2"}) EXPECT_FALSE(Has(disc)) << disc;
  ContentClock::Step(1300);
  const int32_t finale = SoundPlayNumber("SFX_ZOMGTieIn");
  EXPECT_GE(finale, 0) << "the skip's move ends in the finale";
  EXPECT_FALSE(charge.m_skipActive);
  ContentClock::Step(2500);
  EXPECT_FALSE(Vignettes().IsVignetteOpen(EPedestalPanic));
  EXPECT_EQ(SoundPlayNumber("SFX_ZOMGTieIn"), finale) << "once";
  EXPECT_TRUE(State().m_Completed);
}

TEST_F(PedestalWorld, ItIsBuiltFromItsRecordAndADamagedSocketOrStepReadsSafely) {
  // Heights 0, 2, 4; disc 2 left, none in the middle, disc 0 right; the outer ones' moss
  // gone; both taken. Then a socket byte 7 and a height of 9.
  FromBytes(State(), HexBytes(std::string(kFreshVignetteBase) +
                              " 00 00 00 00 02 00 00 00 04 00 00 00 02 FF 00 01 00 01 01 01"));
  Rebuild();
  TPedestalPanicVignette* pedestal = Pedestal();
  ASSERT_NE(pedestal, nullptr);
  // The pedestals stand on their recorded steps straight after building, with no clock step in
  // between: loading places them without a move.
  EXPECT_EQ(ShownSteps(), (std::vector<int32_t>{0, 2, 4}));
  const char* visuals[3] = {"2", "-1", "0"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pedestal->m_pedestal[i]->m_pedestal->CurrentVisualName(), visuals[i]) << i;
    EXPECT_EQ(pedestal->m_wisps[i]->m_wisp->Transform()->Visible(), i != 1) << i;
    // Only the middle pedestal's moss flag is 0 in this record, so its moss is fully opaque and
    // the outer ones' is gone.
    EXPECT_EQ(pedestal->m_pedestal[i]->m_slime->Transform()->Alpha(), i == 1 ? 1.0f : 0.0f) << i;
  }
  EXPECT_FALSE(pedestal->m_weight->Transform()->Visible());
  EXPECT_FALSE(pedestal->m_chisel->Transform()->Visible());
  EXPECT_FALSE(pedestal->m_chisel->m_IsExecutingMouseEvents);
  EXPECT_EQ(State().m_colAnswer, (std::array<int32_t, 3>{4, 2, 3})) << "not saved, kept";

  FromBytes(State(), HexBytes(std::string(kFreshVignetteBase) +
                              " 09 00 00 00 03 00 00 00 04 00 00 00 07 00 FF 00 00 00 00 00"));
  // The bad height of 9 reads as 4 and the bad disc 7 as an empty socket, the values a fresh
  // record has there. The good entries beside them are kept, and the bytes written afterwards hold
  // the replacements, so the damage is not saved again.
  EXPECT_EQ(Heights(), (std::vector<int32_t>{4, 3, 4}));
  EXPECT_EQ(Sockets(), (std::vector<int32_t>{-1, 0, -1}));
  EXPECT_TRUE(Logged("socket 0 holds the unknown disc 7"));
  EXPECT_TRUE(Logged("pedestal 0 stands on the unknown step 9"));
  EXPECT_EQ(RecordBytes(State()).substr(11), HexBytes("04 00 00 00 03 00 00 00 04 00 00 00 FF 00 FF 00 00 00 00 00"));
}

// ---------------------------------------------------------------------------------------
// The combination lock. The background (460 x 460, a disc) has its top-left corner at
// (282, 85); the dial turns about (512, 315).

TEST(ComboLockNumbers, AngleToNumberRoundsToTheNearestPositionAndAHalfDown) {
  const struct {
    float angle;
    int32_t number;
  } rows[] = {{0.0f, 0},      {11.25f, 0},  {11.3f, 1},    {22.5f, 1},     {33.75f, 1},  {112.5f, 5},
              {-11.25f, 15},  {348.75f, 15}, {348.8f, 0},  {-0.1f, 0},     {-135.0f, 10}, {225.0f, 10},
              {-179.9f, 8},   {359.9f, 0},   {337.5f, 15}, {-22.5f, 15}};
  for (const auto& row : rows) EXPECT_EQ(AngleToNumber(row.angle), row.number) << row.angle;
}

// Drives the dial through real pointer moves. The lock reads a number at each release, and
// m_turnPhase counts how many of the four have been entered correctly in a row.
class LockWorld : public UndergroundPuzzles {
 protected:
  LockWorld() : UndergroundPuzzles("SHIPWRECK") {}
  TComboLockSaveState& State() { return Record<TComboLockSaveState>(EComboLock); }
  TComboLockVignette* Lock() { return Built<TComboLockVignette>(EComboLock); }
  // A fresh lock, opened.
  void Fresh() {
    State().m_turnPhase = 0;
    State().SetCompleted(false);
    Rebuild();
    ASSERT_NE(Lock(), nullptr);
    angle_ = 0.0;
    Open("ComboLock");
  }
  // The pointer on a circle of radius 80 about the dial's centre, at the angle clockwise
  // from straight up.
  void PointerAt(double degrees) {
    const double r = degrees * 3.14159265358979 / 180.0;
    ContentMouse::MoveTo(static_cast<int>(std::lround(512 + 80 * std::sin(r))),
                         static_cast<int>(std::lround(315 - 80 * std::cos(r))));
  }
  // Presses at the angle where the last turn ended and keeps the button down. Pressing elsewhere
  // would put the test's idea of the angle out of step with the dial.
  void Grab() {
    PointerAt(angle_);
    ContentMouse::Press();
  }
  // Turns the held dial by the angle (clockwise positive) in steps of at most 15 degrees.
  void TurnBy(double by) {
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(by) / 15.0)));
    for (int i = 0; i < steps; ++i) {
      angle_ += by / steps;
      PointerAt(angle_);
    }
    PointerAt(angle_);  // a frame for the position to settle
  }
  void LetGo() { ContentMouse::Release(); }
  // A grab, a turn and a release, then a frame for the lock to see it.
  void Enter(double by) {
    Grab();
    TurnBy(by);
    LetGo();
    ContentClock::Frame();
  }
  // Counted from the indicators and not from m_turnPhase, since the two can differ: after a skip
  // the phase is 4 while the indicators stay as they were.
  int32_t Unlocked() {
    int32_t n = 0;
    for (TComboLockIndicator* indicator : Lock()->m_indicator) n += indicator->m_locked ? 0 : 1;
    return n;
  }

  // Where the test has turned the dial to, in degrees, clockwise positive. It is not reduced to
  // one turn, and it carries over from one entry to the next.
  double angle_ = 0.0;
};

TEST_F(LockWorld, ReleasesOnTheCombinationOpenItAndAnyOtherReleaseLocksItAgain) {
  struct Row {
    const char* name;
    std::vector<double> turns;  // each a grab, a turn and a release
    int32_t phase;
    bool lockSound;
  };
  // The turns are relative to the last release. In the first row the dial stops at 112.5, 225,
  // 67.5 and 135 degrees, which are positions 5, 10, 3 and 6. The second row reaches the same
  // positions the other way round. The last turns 1192.5 degrees, three full turns and 112.5 more,
  // and still enters 5.
  const Row rows[] = {
      {"5, 10, 3, 6", {112.5, 112.5, -157.5, 67.5}, 4, false},
      {"the same in other directions", {-247.5, -247.5, 202.5, 67.5}, 4, false},
      {"5 then 9", {112.5, 90.0}, 0, true},
      {"a grab and release without a turn after an entry", {112.5, 0.0}, 0, true},
      {"three turns in phase 0 are allowed", {1192.5}, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fresh();
    // Earlier rows may have played the lock sound already, so the row looks for a change in the
    // number and not merely for a played sound.
    const int32_t lockBefore = SoundPlayNumber("SFX_CompassLock");
    for (double turn : row.turns) Enter(turn);
    EXPECT_EQ(State().m_turnPhase, row.phase);
    EXPECT_EQ(Unlocked(), row.phase);
    EXPECT_EQ(SoundPlayNumber("SFX_CompassLock") != lockBefore, row.lockSound);
    if (row.phase > 0) {
      EXPECT_GE(SoundPlayNumber("SFX_CompassUnlock"), 0);
    }
    EXPECT_EQ(State().m_Completed, row.phase == 4);
    // The dial stops taking the mouse only when the lock has opened; after a wrong entry it must
    // stay usable for another try.
    EXPECT_EQ(Lock()->m_dial->m_dial->m_IsExecutingMouseEvents, row.phase != 4);
    Profile().m_VignetteSaveStateManager->GetSaveState(EComboLock)->SetCompleted(false);
    Vignettes().CloseVignette(EComboLock, true);
    ContentClock::Step(400);
  }
}

// The limit counts the net turn within one held drag, so going back and forth does not add up, and
// it works without waiting for a release. It applies only after a first correct entry: the table
// above turns further than this in phase 0 without harm.
TEST_F(LockWorld, MoreThanSevenHundredTwentyDegreesNetInOneDragLocksItOnceAnEntryIsIn) {
  Fresh();
  Enter(112.5);
  ASSERT_EQ(State().m_turnPhase, 1);
  Grab();
  // 700 degrees is a little over 31 positions, and 31 times 22.5 is 697.5, still under the limit.
  // The last turn below brings the drag to 760 degrees, which is past it.
  TurnBy(700.0);
  EXPECT_EQ(State().m_turnPhase, 1) << "697.5 degrees of positions";
  TurnBy(-200.0);
  TurnBy(200.0);
  EXPECT_EQ(State().m_turnPhase, 1) << "turning back cancels";
  const int32_t lockBefore = SoundPlayNumber("SFX_CompassLock");
  TurnBy(60.0);
  EXPECT_EQ(State().m_turnPhase, 0) << "past 720 while still held";
  EXPECT_NE(SoundPlayNumber("SFX_CompassLock"), lockBefore);
  EXPECT_EQ(Unlocked(), 0);
  LetGo();
}

TEST_F(LockWorld, OpenedTheBarsSlideOffTheSpinTripsTheResetAndTheCloseUpClosesCompleted) {
  Fresh();
  EXPECT_TRUE(State().m_SkipTimerSaveState->m_skipActive) << "the gauge charges at every opening";
  // The shared 11 bytes are skipped because opening the lock has already started the charge and
  // they may differ from the fresh ones.
  EXPECT_EQ(RecordBytes(State()).substr(11), HexBytes("05 00 00 00 F6 FF FF FF 03 00 00 00 FA FF FF FF"));
  for (double turn : {112.5, 112.5, -157.5, 67.5}) Enter(turn);
  ASSERT_TRUE(State().m_Completed);
  EXPECT_GE(SoundPlayNumber("SFX_CompassSolved"), 0);
  EXPECT_FALSE(State().m_SkipTimerSaveState->m_skipActive);
  TComboLockVignette* lock = Lock();
  const float barTop = lock->m_bar[0]->Transform()->m_Position.m_Y;
  EXPECT_FLOAT_EQ(barTop, -33.0f);
  const int32_t lockBefore = SoundPlayNumber("SFX_CompassLock");
  // 500 ms, then the spin; the bars go one after another from 1250 ms, 400 ms each.
  ContentClock::Step(1200);
  EXPECT_FLOAT_EQ(lock->m_bar[0]->Transform()->m_Position.m_Y, -33.0f);
  // 135 degrees is where the four entries left the dial, so another value shows that it is turning
  // by itself.
  EXPECT_NE(lock->m_dial->Transform()->Rotation(), 135.0f) << "spinning";
  ContentClock::Step(1800);
  for (TSceneNode* bar : lock->m_bar) EXPECT_FLOAT_EQ(bar->Transform()->m_Position.m_Y, -151.0f);
  EXPECT_NE(SoundPlayNumber("SFX_CompassLock"), lockBefore) << "the endless spin passed 720 degrees";
  // The spin goes through the same 720 degree rule as a drag and resets the phase. A phase of 0
  // therefore does not mean the lock is unsolved; only the completed flag tells that.
  EXPECT_EQ(State().m_turnPhase, 0);
  ContentClock::Step(400);
  EXPECT_FALSE(Vignettes().IsVignetteOpen(EComboLock));
  EXPECT_TRUE(State().m_Completed) << "completed all the same";
  ContentClock::Step(400);
  Rebuild();
  EXPECT_EQ(Lock(), nullptr);
}

// One number is entered first so that the indicators are in a mixed state. If skipping touched
// them, the count would change from 1.
TEST_F(LockWorld, SkippingOpensItAtOnceWithTheIndicatorsAsTheyWere) {
  Fresh();
  Enter(112.5);
  ASSERT_EQ(Unlocked(), 1);
  State().m_SkipTimerSaveState->m_currSkipTime = 60000.0f;
  ContentClock::Frame();
  ContentMouse::Click(512, 21);
  EXPECT_EQ(SkipsUsed(), 1);
  EXPECT_TRUE(State().m_Completed);
  EXPECT_EQ(State().m_turnPhase, 4);
  EXPECT_GE(SoundPlayNumber("SFX_CompassSolved"), 0);
  EXPECT_EQ(Unlocked(), 1) << "the indicators keep their state";
  ContentClock::Step(3300);
  EXPECT_FALSE(Vignettes().IsVignetteOpen(EComboLock));
}

// ---------------------------------------------------------------------------------------
// The pie crest, centred on (512, 300).

class CrestWorld : public UndergroundPuzzles {
 protected:
  CrestWorld() : UndergroundPuzzles("UNDERGROUND2") {}
  TPieWholeSaveState& State() { return Record<TPieWholeSaveState>(EPieWhole); }
  TPieWholeVignette* Crest() { return Built<TPieWholeVignette>(EPieWhole); }
  // Takes the record's own four bytes: castle, dragon, queen, and whether the finished piece has
  // been taken. By default nothing is placed. Writing the record before Rebuild is what makes the
  // close-up show the given pieces.
  void Fresh(const std::string& ownBytes = "00 00 00 00") {
    FromBytes(State(), HexBytes(std::string(kFreshVignetteBase) + " " + ownBytes));
    Rebuild();
    ASSERT_NE(Crest(), nullptr);
  }
  static void ClickCrest() { ContentMouse::Click(512, 300); }
};

TEST_F(CrestWorld, EachPieceFillsItsSegmentOnceAndLightsItsCrestBehind) {
  struct Piece {
    const char* item;
    const char* step;
    const char* sceneItem;
    // Pointers to members let one table name the flag in the record and the picture in the
    // close-up that belong to a piece. They are applied to the current objects in each pass, so a
    // Rebuild does not make the table stale.
    bool TPieWholeSaveState::*placed;
    TSceneNode* TPieWholeVignette::*node;
  };
  const Piece pieces[] = {
      {"TOOL_U2DragonPie", "PLACE_DRAGON_PIECE", "AMB_HCrestFlame", &TPieWholeSaveState::m_dragonPlaced,
       &TPieWholeVignette::m_dragon},
      {"TOOL_SCastlePie", "PLACE_CASTLE_PIECE", "AMB_HCrestCastle", &TPieWholeSaveState::m_castlePlaced,
       &TPieWholeVignette::m_castle},
      {"TOOL_U1QueenPie", "PLACE_QUEEN_PIECE", "AMB_HCrestQueen", &TPieWholeSaveState::m_queenPlaced,
       &TPieWholeVignette::m_queen},
  };
  for (const Piece& piece : pieces) {
    // Tries every entry of the item's use table except "debug" and compares the outcome with the
    // entry's accepted flag. An accepted item must change the record, the picture, the scene item
    // and the task step together; a refused one must change none of them.
    for (const TItemUse& use : ItemUseTable(piece.item)) {
      if (use.held == "debug") continue;  // "debug" fills the first empty segment: below
      SCOPED_TRACE(std::string(piece.item) + " " + use.name);
      Fresh();
      // An earlier pass leaves items behind, since refused pieces go back to the inventory. Both
      // the cursor and the inventory are emptied so that Has() speaks only for this pass.
      Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);
      Profile().m_InventoryManager->ClearInventory();
      Open("PieWhole");
      if (!use.held.empty()) Hold(use.held);
      ClickCrest();
      EXPECT_EQ(State().*piece.placed, use.accepted);
      EXPECT_EQ((Crest()->*piece.node)->Transform()->Alpha(), use.accepted ? 1.0f : 0.0f);
      EXPECT_EQ(Item(piece.sceneItem).visible, use.accepted);
      EXPECT_EQ(TaskStepDone("TASK_CREATE_PIE_WHOLE", piece.step), use.accepted);
      EXPECT_TRUE(Vignettes().IsVignetteOpen(EPieWhole));
      if (use.accepted) {
        EXPECT_FALSE(Has(piece.item)) << "used up";
        EXPECT_GE(SoundPlayNumber("SFX_PiePlace"), 0);
        // The same piece again: its segment is filled.
        Hold(piece.item);
        ClickCrest();
        EXPECT_EQ(TipShown(), "PUZZLE_PieWhole_WrongItem");
        EXPECT_EQ(CursorItem(), "");
        EXPECT_TRUE(Has(piece.item)) << "back in the inventory";
      } else if (use.held.empty()) {
        EXPECT_EQ(TipShown(), "PUZZLE_PieWhole");
      } else {
        EXPECT_EQ(TipShown(), "PUZZLE_PieWhole_WrongItem");
        EXPECT_EQ(CursorItem(), "");
        EXPECT_TRUE(Has(use.held));
      }
      // No trace for the next row.
      SetItemActiveVisible(piece.sceneItem, false);
      // Finished task steps and the open close-up would otherwise carry over, and a refused item
      // in the next pass would seem to have done its step.
      Profile().m_TaskList->Reset();
      Vignettes().CloseVignette(EPieWhole, true);
      ContentClock::Step(400);
    }
  }
}

TEST_F(CrestWorld, DebugFillsDragonCastleQueenAndTheThirdFlaresAndHandsOutTheKeyDisc) {
  Fresh();
  ASSERT_NO_FATAL_FAILURE(StartTune());
  Open("PieWhole");
  TPieWholeVignette* crest = Crest();
  EXPECT_TRUE(crest->m_glintManager->IsGlintActive("PieWhole", ""));
  // Held once for all three clicks: unlike a real piece, "debug" is not used up, so each click
  // fills the next empty segment.
  Hold("debug");
  ClickCrest();
  EXPECT_EQ(RecordBytes(State()).substr(11), HexBytes("00 01 00 00")) << "the dragon first";
  ClickCrest();
  EXPECT_EQ(RecordBytes(State()).substr(11), HexBytes("01 01 00 00")) << "then the castle";
  EXPECT_EQ(SoundPlayNumber("SFX_PieGlow"), -1);
  EXPECT_EQ(MusicLayer(), 0) << "no layer before the crest is whole";
  ClickCrest();
  EXPECT_EQ(RecordBytes(State()).substr(11), HexBytes("01 01 01 00")) << "then the queen";
  EXPECT_EQ(MusicLayer(), 1) << "the whole crest adds a layer to the music";
  // The third piece plays the glow before its own placing sound. Only the last two entries are
  // compared, because the earlier placings are in the list too.
  const std::vector<std::string> order = SoundsInPlayOrder();
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(order.end() - 2, order.end()), (std::vector<std::string>{"SFX_PieGlow", "SFX_PiePlace"}));
  EXPECT_FALSE(crest->m_glintManager->IsGlintActive("PieWhole", ""));
  EXPECT_FALSE(crest->m_clickSpace->m_IsExecutingMouseEvents);
  EXPECT_TRUE(Item("AMB_HCrestQueen").visible);
  // Takes "debug" off the cursor before the clock runs on, so the hand-out below happens with an
  // empty hand.
  Profile().m_InventoryManager->SetItemOnCursor(nullptr, false);

  // The flash: 0.25 s in, 225 ms, 0.25 s out; then the disc, without a click.
  ContentClock::Step(600);
  EXPECT_FALSE(Has("TOOL_U2DiskKey"));
  EXPECT_TRUE(Vignettes().IsVignetteOpen(EPieWhole));
  ContentClock::Step(250);
  EXPECT_TRUE(Has("TOOL_U2DiskKey"));
  EXPECT_TRUE(TaskStepDone("TASK_CREATE_PIE_WHOLE", "PICK_UP_PIE_WHOLE"));
  EXPECT_TRUE(State().m_Completed);
  EXPECT_FALSE(Vignettes().IsVignetteOpen(EPieWhole)) << "closing";
  EXPECT_EQ(RecordBytes(State()), HexBytes("01 00 00 00 00 00 00 60 6A 47 00 01 01 01 01"));
  // Handing out the disc also takes the three lit crests out of the scene: they are neither
  // visible nor active, although the record keeps all the pieces as placed.
  for (const char* item : {"AMB_HCrestFlame", "AMB_HCrestCastle", "AMB_HCrestQueen"}) {
    EXPECT_FALSE(Item(item).visible) << item;
    EXPECT_FALSE(Item(item).active) << item;
  }
  EXPECT_EQ(crest->m_queen->Transform()->Alpha(), 0.0f);
}

// Covers a game saved after the third piece was placed but before the disc was handed out. The
// flash does not run again by itself in that case, so the finished piece has to accept a click, or
// the disc could not be had.
TEST_F(CrestWorld, ARecordWithTheCrestFilledShowsItAndOneClickHandsOutThePie) {
  Fresh("01 01 01 00");
  TPieWholeVignette* crest = Crest();
  for (TSceneNode* piece : {crest->m_castle, crest->m_dragon, crest->m_queen}) EXPECT_EQ(piece->Transform()->Alpha(), 1.0f);
  EXPECT_FALSE(crest->m_glintManager->IsGlintActive("PieWhole", ""));
  EXPECT_TRUE(crest->m_fused->m_IsExecutingMouseEvents);
  // The record says the dragon is placed, yet its scene item stays hidden: scene items are changed
  // by placing a piece, not by building the close-up.
  EXPECT_FALSE(Item("AMB_HCrestFlame").visible) << "building changes no scene item";
  Open("PieWhole");
  ClickCrest();
  EXPECT_TRUE(Has("TOOL_U2DiskKey"));
  EXPECT_TRUE(State().m_fusedTaken);
  EXPECT_TRUE(State().m_Completed);
  EXPECT_FALSE(Vignettes().IsVignetteOpen(EPieWhole));
}

}  // namespace
}  // namespace content_test::underground_puzzles_test
