// The cello jigsaw in the content harness: a new board, the billboard piece dropped with
// each held item, the snap test at its boundaries, quarter turns by the border, a piece
// dropped outside the board sliding back (and what the record holds before and after),
// solving and taking the cello, reopening a solved board, the skip, and the record's
// interleaved layout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/window_records.h"
#include "levels/inventory_item_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "services/glints.h"
#include "vignettes/cello_jigsaw.h"

namespace content_test {
namespace {

// Plays the puzzle through simulated clicks and drags and compares the pieces' transforms with
// what the record stores. Positions are given in the background's own coordinates and turned into
// screen points by Screen(). A typical test builds the host, opens the board, drops the billboard
// piece, moves pieces by hand to where it needs them, and lets the clock run until turns, slides
// and pauses end. The piece at index 3 is the billboard piece, without which the board cannot be
// solved. The last test needs no board and checks the record's bytes alone.
const char* const kBillboard = "TOOL_BillboardPiece";

class CelloWorld : public ContentWorld {
 protected:
  CelloWorld() {
    art.Manifest("vignettes");
    art.Manifest("tracing");
    sounds = {"SFX_OpenVig", "SFX_RotatePaper", "SFX_PlacePaper", "SFX_CelloAppear"};
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_BEAT_CELLO_PUZZLE\"><Step label=\"USE_BILLBOARD_PIECE\"/>"
        "<Step label=\"COMPLETE_CELLO_PUZZLE\"/></Task><Task label=\"TASK_COMPLETE_CELLO_MARIONETTE\">"
        "<Step label=\"PICK_UP_STONE_CELLO\"/></Task></Tasks>";
    screenSets = {{"THEATERALLEY", "data\\TheaterAlley.level", "data\\Art\\levels\\theateralley.jpg", {}, "Main",
                   {kBillboard, "TOOL_TAStoneCello", "TOOL_Other"}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    Enter("THEATERALLEY");
  }
  // Hides the base class's template of the same name, so the call inside has to be qualified; a
  // plain Record<...> would find this function instead.
  TCelloPuzzleSaveState& Record() { return ContentWorld::Record<TCelloPuzzleSaveState>(ECelloPuzzle); }
  void Hold(const std::string& name) {
    TInventoryManager& inventory = *Profile().m_InventoryManager;
    // Gives the item only when the inventory lacks it, so holding the same one twice does not add
    // a second copy.
    if (inventory.GetItem(name) == nullptr) GiveItem(name);
    inventory.SetItemOnCursor(inventory.GetItem(name), false);
  }
  TCelloPuzzleVignette* Open(VignetteHost& host) {
    auto* board = host.As<TCelloPuzzleVignette>("CelloPuzzle");
    // ASSERT_NE cannot be used in a function that returns a value, so a missing board is only
    // noted here and each caller asserts on the pointer it gets back.
    EXPECT_NE(board, nullptr);
    host.Open("CelloPuzzle");
    ContentClock::Step(400);
    return board;
  }
  // The screen point of (x, y) in the node's own coordinates.
  static void Screen(TBaseSceneNode* node, float x, float y, int& sx, int& sy) {
    const TVec3 at = node->WorldMatrix().Transform(x, y, 0);
    // lround also rounds negative coordinates to the nearest pixel, which adding 0.5 and
    // truncating would not: -0.6 gives -1.
    sx = static_cast<int>(std::lround(at.m_X));
    sy = static_cast<int>(std::lround(at.m_Y));
  }
  void DropBillboard(TCelloPuzzleVignette* board, float x, float y) {
    Hold(kBillboard);
    int sx = 0, sy = 0;
    Screen(board->Background(), x, y, sx, sy);
    ContentMouse::Click(sx, sy);
  }
  // Every piece on its place and upright (the record is left as it is).
  static void LayOut(TCelloPuzzleVignette* board) {
    for (int i = 0; i < TCelloPuzzleVignette::kPieces; ++i) {
      // Set directly on the transform, so no drop happens, and the board does not test for a win
      // until a release or a call to CheckWin makes it.
      board->Piece(i)->Transform()->m_Position = TCelloPuzzleVignette::GetFinalPos(i);
      board->Piece(i)->Transform()->SetRotation(0.0f);
    }
    ContentClock::Frame();
  }
  // A click on the piece's border, a few units inside its picture's right edge (the
  // piece's own origin is its picture's top-left corner).
  static void ClickBorder(TCelloPuzzlePiece* piece) {
    int sx = 0, sy = 0;
    // Eight units in from the right edge and halfway down; a press in the piece's middle would
    // start a drag and not a turn.
    Screen(piece, static_cast<float>(piece->GetCurrentVisualWidth()) - 8.0f,
           static_cast<float>(piece->GetCurrentVisualHeight()) / 2.0f, sx, sy);
    ContentMouse::Click(sx, sy);
  }
};

TEST_F(CelloWorld, ANewBoardLaysThePiecesOutAndLacksTheBillboardPiece) {
  VignetteHost host("data\\TheaterAlley.level");
  TCelloPuzzleVignette* board = Open(host);
  ASSERT_NE(board, nullptr);
  // Each row is angle, x and y, in the order of Piece(i).
  const float start[10][3] = {{-90, 347, 350}, {180, 359, 555}, {180, 216, 157}, {-90, 352, 608}, {-90, 347, 239},
                              {180, 285, 290}, {180, 300, 408}, {90, 197, 513},  {-90, 398, 439}, {180, 253, 464}};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const TTransform& t = *board->Piece(i)->Transform();
    // A half turn reads back as -180, as with row 1, {180, 359, 555}, so the 180 rows are compared
    // with that.
    EXPECT_FLOAT_EQ(t.Rotation(), start[i][0] == 180 ? -180.0f : start[i][0]) << "kept in -180 .. 180";
    EXPECT_FLOAT_EQ(t.m_Position.m_X, start[i][1]);
    EXPECT_FLOAT_EQ(t.m_Position.m_Y, start[i][2]);
    // Names count from 1 and indices from 0, so the billboard piece, Piece(3), is called "Piece4".
    EXPECT_EQ(board->Piece(i)->Name(), "Piece" + std::to_string(i + 1));
  }
  TCelloPuzzlePiece* billboard = board->Piece(3);
  EXPECT_EQ(billboard->Transform()->m_Alpha, 0.0f);
  EXPECT_FALSE(billboard->m_IsExecutingMouseEvents);
  EXPECT_FALSE(billboard->DragCollision()->m_IsExecutingMouseEvents);
  EXPECT_TRUE(board->m_glintManager->IsGlintActive(kBillboard, kBillboard));
  EXPECT_EQ(board->Cello()->Transform()->m_Alpha, 0.0f);
  EXPECT_FALSE(board->Cello()->m_IsExecutingMouseEvents);
  // Even all nine others in place cannot solve it: the missing piece is part of the test.
  LayOut(board);
  // LayOut() has just put all ten in place, the billboard piece too, so it is moved away again to
  // leave nine on their places.
  board->Piece(3)->Transform()->m_Position.SetVec(600, 600, 0);
  board->CheckWin(true);
  EXPECT_FALSE(Record().m_Finished);
  EXPECT_EQ(TipShown(), "TIP_NeedBillboardPiece");
}

TEST_F(CelloWorld, TheBoardAnswersEachHeldItemAndTheBillboardPieceLandsAtTheMouse) {
  VignetteHost host("data\\TheaterAlley.level");
  TCelloPuzzleVignette* board = Open(host);
  ASSERT_NE(board, nullptr);
  int sx = 0, sy = 0;
  Screen(board->Background(), 470, 120, sx, sy);  // clear of every piece
  ContentMouse::Click(sx, sy);
  EXPECT_EQ(TipShown(), "TIP_NeedBillboardPiece");
  ContentClock::Step(6000, 100);
  Hold("TOOL_Other");
  ContentMouse::Click(sx, sy);
  EXPECT_EQ(TipShown(), "TIP_NeedBillboardPiece_WrongItem");
  EXPECT_EQ(CursorItem(), "") << "the wrong item went back to the toolbar";
  EXPECT_FALSE(Record().m_PiecePlaced);

  DropBillboard(board, 480, 660);
  TCelloPuzzlePiece* billboard = board->Piece(3);
  EXPECT_TRUE(Record().m_PiecePlaced);
  EXPECT_EQ(billboard->Transform()->m_Alpha, 1.0f);
  EXPECT_TRUE(billboard->DragCollision()->m_IsExecutingMouseEvents);
  // One unit of tolerance, because the target was rounded to a whole screen pixel on its way
  // there.
  EXPECT_NEAR(billboard->Transform()->m_Position.m_X, 480, 1.0f);
  EXPECT_NEAR(billboard->Transform()->m_Position.m_Y, 660, 1.0f) << "at the mouse, not pulled inside";
  EXPECT_EQ(Record().GetXPos(3), static_cast<int32_t>(std::lround(billboard->Transform()->m_Position.m_X)));
  EXPECT_EQ(Record().GetYPos(3), static_cast<int32_t>(std::lround(billboard->Transform()->m_Position.m_Y)));
  EXPECT_FALSE(board->Background()->m_IsExecutingMouseEvents);
  EXPECT_FALSE(board->m_glintManager->IsGlintActive(kBillboard, kBillboard));
  EXPECT_TRUE(Record().SkipTimerSaveState()->SkipActive());
  EXPECT_TRUE(TaskStepDone("TASK_BEAT_CELLO_PUZZLE", "USE_BILLBOARD_PIECE"));
  EXPECT_GE(SoundPlayNumber("SFX_PlacePaper"), 0);
  EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_Other"});
}

TEST_F(CelloWorld, ThePlaceTestHoldsAtEightyUnitsAndBelowTenDegrees) {
  VignetteHost host("data\\TheaterAlley.level");
  // The place test is asked directly and needs no mouse, so the board is built but not opened.
  auto* board = host.As<TCelloPuzzleVignette>("CelloPuzzle");
  ASSERT_NE(board, nullptr);
  struct Row {
    float dx, rotation;
    bool placed;
  };
  // The distance limit includes 80 and the angle limit excludes 10: 80.0 with 9.9 degrees is still
  // in place, while 80.1 fails by distance and 10.0 on the spot by angle. The negative rows show
  // that both limits hold on either side.
  const Row rows[] = {{80.0f, 9.9f, true}, {80.1f, 0.0f, false}, {0.0f, 10.0f, false},
                      {0.0f, -10.0f, false}, {0.0f, -9.9f, true}, {-80.0f, 0.0f, true}};
  TCelloPuzzlePiece* piece = board->Piece(5);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.dx) + " " + std::to_string(row.rotation));
    piece->Transform()->m_Position = TCelloPuzzleVignette::GetFinalPos(5).GetAdd(row.dx, 0, 0);
    piece->Transform()->SetRotation(row.rotation);
    EXPECT_EQ(piece->InCorrectPosition(), row.placed);
  }
}

TEST_F(CelloWorld, ABorderClickTurnsAQuarterAndUprightTakesOneTwoOrThreeTurns) {
  VignetteHost host("data\\TheaterAlley.level");
  TCelloPuzzleVignette* board = Open(host);
  ASSERT_NE(board, nullptr);
  DropBillboard(board, 470, 120);
  struct Row {
    int piece;  // starting at -90, 180 and 90
    int turns;
  };
  // A click adds 90 degrees: -90 reaches 0 after one, 180 goes by -90 to 0 in two, and 90 passes
  // 180 and -90 before 0 on the third.
  for (const Row& row : {Row{0, 1}, Row{1, 2}, Row{7, 3}}) {
    SCOPED_TRACE(row.piece);
    TCelloPuzzlePiece* piece = board->Piece(row.piece);
    // Moved clear of the others, so its border is not under another piece.
    piece->Transform()->m_Position.SetVec(150.0f + 200.0f * static_cast<float>(row.turns), 120.0f, 0.0f);
    ContentClock::Frame();
    for (int k = 0; k < row.turns; ++k) {
      // Uses the same 10 degrees as the place test, so a piece that would already count as upright
      // fails here.
      EXPECT_FALSE(std::fabs(piece->Transform()->Rotation()) < 10.0f) << "upright too early, after " << k;
      const int before = SoundPlayNumber("SFX_RotatePaper");
      ClickBorder(piece);
      EXPECT_GT(SoundPlayNumber("SFX_RotatePaper"), before);
      // The turn is animated and the record gets the new angle when it ends, so the clock has to
      // run before the next click or check.
      ContentClock::Step(400);
    }
    EXPECT_NEAR(piece->Transform()->Rotation(), 0.0f, 0.01f);
    EXPECT_NEAR(Record().GetAngle(row.piece), 0.0f, 0.01f) << "stored when the turn ends";
  }
}

TEST_F(CelloWorld, APieceDroppedOutsideSlidesBackAndItsRecordFollows) {
  VignetteHost host("data\\TheaterAlley.level");
  TCelloPuzzleVignette* board = Open(host);
  ASSERT_NE(board, nullptr);
  DropBillboard(board, 470, 120);
  TCelloPuzzlePiece* piece = board->Piece(2);  // at (216, 157)
  piece->Transform()->m_Position.SetVec(520, 300, 0);
  ContentClock::Frame();
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Screen(board->Background(), 520, 300, x0, y0);
  Screen(board->Background(), 700, 300, x1, y1);
  ContentMouse::Drag(x0, y0, x1, y1);
  EXPECT_NEAR(piece->Transform()->m_Position.m_X, 700.0f, 1.0f) << "dragged by its middle";
  EXPECT_EQ(Record().GetXPos(2), static_cast<int32_t>(std::lround(piece->Transform()->m_Position.m_X)))
      << "the drop stores where it fell first";
  // Makes sure the stored value really lies past the bound of 667, so the later check cannot pass
  // without a slide.
  EXPECT_GT(Record().GetXPos(2), 667);
  ContentClock::Step(1000);
  EXPECT_FLOAT_EQ(piece->Transform()->m_Position.m_X, 667.0f);
  EXPECT_NEAR(piece->Transform()->m_Position.m_Y, 300.0f, 1.0f);
  EXPECT_EQ(Record().GetXPos(2), 667) << "and the slide's end stores the bound";
}

TEST_F(CelloWorld, SolvingShowsTheCelloAndTakingItCompletes) {
  VignetteHost host("data\\TheaterAlley.level");
  TCelloPuzzleVignette* board = Open(host);
  ASSERT_NE(board, nullptr);
  // The billboard piece has to be dropped first, as the board is not solved without it; LayOut()
  // moves it but does not mark it as placed.
  DropBillboard(board, 470, 120);
  LayOut(board);
  // One more release over the top piece's middle lets the board see it is solved.
  int sx = 0, sy = 0;
  ContentMouse::NodeCentre(board->Piece(0)->DragCollision(), sx, sy);
  ContentMouse::Click(sx, sy);
  EXPECT_TRUE(Record().m_Finished);
  EXPECT_FALSE(TaskStepDone("TASK_BEAT_CELLO_PUZZLE", "COMPLETE_CELLO_PUZZLE")) << "after the short pause";
  ContentClock::Step(1000);
  EXPECT_TRUE(TaskStepDone("TASK_BEAT_CELLO_PUZZLE", "COMPLETE_CELLO_PUZZLE"));
  EXPECT_GE(SoundPlayNumber("SFX_CelloAppear"), 0);
  EXPECT_FALSE(Record().SkipTimerSaveState()->SkipActive());
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(board->Piece(i)->Transform()->m_Visible) << i;
  EXPECT_FLOAT_EQ(board->BlankPapers()->Transform()->m_Alpha, 1.0f);
  ASSERT_TRUE(board->Cello()->m_IsExecutingMouseEvents);
  // Solving alone leaves the record open; it is completed by taking the cello.
  EXPECT_FALSE(Record().Completed());
  ContentMouse::ClickNode(board->Cello());
  EXPECT_TRUE(Record().m_CelloTaken);
  EXPECT_TRUE(Record().Completed());
  EXPECT_FALSE(Record().ShowSparkle());
  EXPECT_TRUE(TaskStepDone("TASK_COMPLETE_CELLO_MARIONETTE", "PICK_UP_STONE_CELLO"));
  // The billboard piece was used up on the board, so the cello is the only item left.
  EXPECT_EQ(Inventory(), std::vector<std::string>{"TOOL_TAStoneCello"});
}

TEST_F(CelloWorld, ASolvedRecordReopensOnTheBlankPaperWithTheCelloUnlessTaken) {
  for (bool taken : {false, true}) {
    SCOPED_TRACE(taken ? "taken" : "not taken");
    Record().m_Finished = Record().m_PiecePlaced = true;
    Record().m_CelloTaken = taken;
    // Built again from the changed record.
    Vignettes().UnloadVignettesFromVRAM("data\\TheaterAlley.level");
    Vignettes().UnloadVignettesFromRAM("data\\TheaterAlley.level");
    VignetteHost host("data\\TheaterAlley.level");
    TCelloPuzzleVignette* board = Open(host);
    ASSERT_NE(board, nullptr);
    ContentClock::Step(1000);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(board->Piece(i)->Transform()->m_Visible) << i;
    EXPECT_FLOAT_EQ(board->BlankPapers()->Transform()->m_Alpha, 1.0f);
    EXPECT_EQ(board->Cello()->Transform()->m_Alpha, taken ? 0.0f : 1.0f);
    EXPECT_EQ(board->Cello()->m_IsExecutingMouseEvents, !taken);
    EXPECT_FALSE(TaskStepDone("TASK_BEAT_CELLO_PUZZLE", "COMPLETE_CELLO_PUZZLE")) << "a restore completes no step";
    host.Close("CelloPuzzle");
    ContentClock::Step(600);
  }
}

TEST_F(CelloWorld, TheSkipSolvesWherePiecesLie) {
  VignetteHost host("data\\TheaterAlley.level");
  TCelloPuzzleVignette* board = Open(host);
  ASSERT_NE(board, nullptr);
  DropBillboard(board, 470, 120);
  TSkipTimerSaveState& charge = *Record().SkipTimerSaveState();
  ASSERT_TRUE(charge.m_skipActive) << "the gauge runs once the billboard piece lies on the board";
  // Writes the charge into the record instead of waiting for it to build up; the frame after it
  // lets the gauge see the new value before the press.
  charge.m_currSkipTime = 60000.0f;
  ContentClock::Frame();
  ContentMouse::Click(512, 21);  // the gauge
  EXPECT_TRUE(Record().m_Finished);
  // Checked with no clock step in between: the skip completes the step at once, where solving by
  // hand does so only after a pause.
  EXPECT_TRUE(TaskStepDone("TASK_BEAT_CELLO_PUZZLE", "COMPLETE_CELLO_PUZZLE"));
  ContentClock::Step(1000);
  EXPECT_TRUE(board->Cello()->m_IsExecutingMouseEvents);
}

TEST_F(CelloWorld, TheRecordKeepsEachPiecesAngleXAndYTogether) {
  TCelloPuzzleSaveState record;
  record.m_CelloTaken = true;
  for (int i = 0; i < 10; ++i) {
    // Angle, x and y differ for each piece, so two mixed-up fields or pieces would show in the
    // bytes.
    record.SetAngle(i, static_cast<float>(i) - 0.5f);
    record.SetXPos(i, 100 + i);
    record.SetYPos(i, -200 - i);
  }
  const std::string bytes = RecordBytes(record);
  // The size is 14 + 10 x 12: eleven base bytes, three flags, then twelve bytes per piece.
  ASSERT_EQ(bytes.size(), 134u);
  // Only m_CelloTaken was set, so it is the middle one of the three flags.
  EXPECT_EQ(bytes.substr(11, 3), HexBytes("00 01 00"));
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const std::string triple = bytes.substr(14 + 12 * static_cast<size_t>(i), 12);
    // Negative numbers become two's complement here, so y for piece 9, -209, is 0xFFFFFF2F and is
    // written low byte first as 2F FF FF FF.
    const auto x = static_cast<uint32_t>(100 + i), y = static_cast<uint32_t>(-200 - i);
    char hex[64];
    std::snprintf(hex, sizeof hex, "%02X %02X %02X %02X %02X %02X %02X %02X", x & 0xFF, (x >> 8) & 0xFF,
                  (x >> 16) & 0xFF, x >> 24, y & 0xFF, (y >> 8) & 0xFF, (y >> 16) & 0xFF, y >> 24);
    EXPECT_EQ(triple, HexBytes(FloatHex(static_cast<float>(i) - 0.5f) + " " + hex));
  }
  TCelloPuzzleSaveState back;
  EXPECT_EQ(FromBytes(back, bytes), 134);
  EXPECT_EQ(RecordBytes(back), bytes);
  EXPECT_EQ(back.GetYPos(9), -209);
  EXPECT_EQ(back.GetAngle(10), 0.0f) << "outside the pieces";
}

}  // namespace
}  // namespace content_test
