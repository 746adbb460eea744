// The trace board: the pixel comparison over small synthetic pictures, and the board as
// the iris phoenix and toad poster close-up levels use it, driven through the mouse in
// the content harness (stamps per frame, tips per held item, the third stroke, the
// quick-sketch report).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/trace_records.h"
#include "core/screen_state.h"
#include "levels/sketch_board.h"
#include "levels/sketch_compare.h"
#include "levels/trace_closeup_levels.h"
#include "platform/render/d3d9_setup.h"
#include "platform/render/sprite.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/batch_sprite_scene_node.h"
#include "scene/nodes/render_to_texture_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "script/api/path_api.h"
#include "script/api/script_variables_api.h"
#include "services/achievements.h"

namespace content_test {
namespace {

// ---- the comparison ---------------------------------------------------------------------

// A 16 x 16 alpha plane: the given value on the pixels [from, to), 0 elsewhere.
std::vector<uint8_t> Plane(int from, int to, uint8_t value, std::vector<uint8_t> base = std::vector<uint8_t>(256, 0)) {
  // Calls nest to lay one band over another: Plane(32, 64, 9, Plane(0, 32, 10)) holds 10 on pixels
  // 0 to 31, 9 on 32 to 63 and 0 from 64 on. With from equal to to, the base comes back unchanged,
  // which is how the rows below spell a blank picture.
  for (int i = from; i < to; ++i) base[static_cast<size_t>(i)] = value;
  return base;
}

// The alpha planes go in raw, with a pixel count and the threshold 10 from which alpha counts as
// ink, so no sprite or level is needed here.
TEST(SketchCompare, SharesOfAgreementAndInkOverSixteenBySixteenPictures) {
  // The outline: its first 64 pixels inked.
  const std::vector<uint8_t> outline = Plane(0, 64, 255);
  // match is the share of the 256 pixels on which both pictures are inked or both are blank;
  // blackMatch is the share of the outline's inked pixels that the stroke inks too. Half the
  // outline covered gives (32 + 192) / 256 and 32 / 64.
  struct Row {
    const char* what;
    std::vector<uint8_t> trace, stroke;
    float match, blackMatch;
  };
  // A pixel with alpha 1 to 9 is neither ink nor blank, so it can never agree. In the faint
  // outline row, 16 of the 192 blank pixels turn faint, which leaves 176 agreeing with the empty
  // stroke.
  const Row rows[] = {
      {"an empty stroke agrees on the outline's blank pixels only", outline, Plane(0, 0, 0), 192.0f / 256, 0.0f},
      {"a perfect stroke", outline, outline, 1.0f, 1.0f},
      {"a stroke over the whole picture", outline, Plane(0, 256, 255), 64.0f / 256, 1.0f},
      {"half the outline covered", outline, Plane(0, 32, 255), 224.0f / 256, 0.5f},
      {"alpha 10 is ink, 9 is not", outline, Plane(32, 64, 9, Plane(0, 32, 10)), 224.0f / 256, 0.5f},
      {"faint stroke pixels (1 to 9) count nowhere", outline, Plane(64, 256, 5, Plane(0, 64, 255)), 64.0f / 256, 1.0f},
      {"faint outline pixels count nowhere", Plane(64, 80, 5, outline), Plane(0, 0, 0), 176.0f / 256, 0.0f},
      {"an outline without ink gives no ink share", Plane(0, 0, 0), Plane(0, 16, 255), 240.0f / 256, 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TSketchScore score = CompareSketch(row.trace.data(), row.stroke.data(), 256, 10.0f);
    EXPECT_FLOAT_EQ(score.match, row.match);
    EXPECT_FLOAT_EQ(score.blackMatch, row.blackMatch);
  }
  // With a count of 0 both shares must come out as 0; a plain division of 0 by 0 would give NaN
  // and fail these comparisons.
  const TSketchScore empty = CompareSketch(nullptr, nullptr, 0, 10.0f);
  EXPECT_EQ(empty.match, 0.0f) << "a 0 x 0 picture matches nothing";
  EXPECT_EQ(empty.blackMatch, 0.0f);
}

// 16 x 16 and 8 x 32 both hold 256 pixels, so comparing the pixel counts is not enough: width and
// height must each match, or the rows would no longer line up.
TEST(SketchCompare, SpritesOfDifferentSizesAreNotCompared) {
  std::vector<uint8_t> a = Plane(0, 64, 255), b = Plane(0, 64, 255), rgb(256 * 3, 0);
  TSprite trace, stroke;
  trace.AlphaData = a.data(), trace.ColorData = rgb.data(), trace.Width = 16, trace.Height = 16;
  stroke.AlphaData = b.data(), stroke.ColorData = rgb.data(), stroke.Width = 8, stroke.Height = 32;
  TSketchScore score;
  // A value the comparison would not produce for these pictures, so that a write on the refused
  // path shows up.
  score.match = 0.5f;
  EXPECT_FALSE(CompareSketchSprites(&trace, &stroke, 10.0f, score));
  EXPECT_EQ(score.match, 0.5f) << "left as it was";
  EXPECT_FALSE(CompareSketchSprites(&trace, nullptr, 10.0f, score));
  // The same buffers under equal sizes are now accepted, which shows that the sizes alone caused
  // the first refusal.
  stroke.Width = 16, stroke.Height = 16;
  ASSERT_TRUE(CompareSketchSprites(&trace, &stroke, 10.0f, score));
  EXPECT_EQ(score.match, 1.0f);
  EXPECT_EQ(score.blackMatch, 1.0f);
}

// ---- the boards of the two close-up levels --------------------------------------------

const char* const kToadTip = "PUZZLE_Sketch_ToadPosterClose_FrogSketch";

// Holds both close-up screens and the helpers that drive them. The constructor fills the base's
// tables of art, sounds, files and screens before a test body can call Enter; a new screen, item
// or sound needs its entry there.
class TraceCloseUpWorld : public ContentWorld {
 protected:
  TraceCloseUpWorld() {
    art.Manifest("trace_boards");
    art.Manifest("pirate_card");
    sounds = {"SFX_PlayerDraw", "SFX_SketchIris", "SFX_IrisTransform"};
    // The label and its step must match what the iris level completes; the first-stroke test looks
    // this step up after the phoenix is drawn.
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_BRING_PHEONIX\"><Step label=\"TASK_DRAW_IN_PHEONIX\"/></Task></Tasks>";
    const std::string idle = "begin\r\nend.\r\n";
    TContentScreenSet toad{"TOADCLOSE", "data\\ToadClose.level", "data\\Art\\levels\\toadclose.jpg", {}, "CLOSE",
                           {"TOOL_TFCharcoal", "TOOL_TPFrogSketch", "TOOL_Other"}};
    TContentItem flap{"AMB_flap", "data\\Art\\levels\\toad_flap.png", 160, 200, 900, 350, idle, true};
    // The entry test puts the flap on this path by name, to stand for a flap that was torn
    // earlier.
    flap.paths = {"TEAR"};
    TContentItem sketch{"TOOL_TPFrogSketch", "data\\Art\\inventory\\TOOL_TPFrogSketch.png", 160, 200, 120, 350, idle,
                        false};
    // Completing the frog sends this item along FADE_IN, so the path has to exist on it.
    sketch.paths = {"FADE_IN"};
    toad.items = {flap, sketch};
    TContentScreenSet iris{"BEACON3IRIS", "data\\Beacon3Iris.level", "data\\Art\\levels\\beacon3iris.jpg", {}, "TOP",
                           {"TOOL_TCCrayon"}};
    // The full phoenix starts switched off and the partial one on; finishing the drawing has to
    // turn the full one on.
    iris.items = {{"PhoenixPartial", "data\\Art\\levels\\phoenix_partial.png", 200, 160, 900, 150, idle, true},
                  {"PhoenixFull", "data\\Art\\levels\\phoenix_full.png", 200, 160, 900, 150, idle, false}};
    screenSets = {toad, iris};
  }
  void TearDown() override {
    // Both are globals that outlive the fixture: one test sets the first, and a good first stroke
    // on the iris sets the second. Without this reset they would leak into the next test in the
    // same process.
    IntelGMAWorkaround = false;
    FirstTryPhoenix = false;
    ContentWorld::TearDown();
  }

  // Works on the current level, so the toad screen must have been entered first; after a change of
  // screen, fetch the level again.
  TToadPosterCloseLevel& Toad() {
    auto* level = dynamic_cast<TToadPosterCloseLevel*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
    EXPECT_NE(level, nullptr) << "the factory builds the toad close-up for its screen set";
    return *level;
  }
  TIrisPhoenixLevel& Iris() {
    auto* level = dynamic_cast<TIrisPhoenixLevel*>(GameEngine->LevelSceneGraphManager()->GetCurrentLevel());
    EXPECT_NE(level, nullptr) << "the factory builds the iris level for its screen set";
    return *level;
  }
  TToadPosterCloseSaveState& ToadRecord() {
    return LevelRecord<TToadPosterCloseSaveState>(EToadPosterClose);
  }
  TIrisPhoenixSaveState& IrisRecord() {
    return LevelRecord<TIrisPhoenixSaveState>(EIrisPhoenix);
  }
  // The result starts as non-empty text, so the level has to clear it itself. That holds for names
  // it does not act on as well, as the lower-case tear_flap call shows.
  void Call(TBaseLevelSceneGraph& level, const std::string& name) {
    std::string result = "untouched";
    level.CallFunction(name, "", result);
    EXPECT_EQ(result, "");
  }
  bool Shown(TBaseSceneNode* node) { return node->Transform()->Visible(); }
  // The board's origin on the screen.
  static void Origin(TSketchBoard* board, int& x, int& y) { ContentMouse::NodeCentre(board, x, y); }
  // A stroke inside the board: press at (x, y) of the board, move right by the steps, release.
  void Stroke(TSketchBoard* board, int x, int y, const std::vector<int>& steps) {
    // The steps are relative and add up while y stays fixed: from x = 100, {40, 40, 40} visits
    // 140, 180 and 220. An empty list is a press and a release on one spot, which adds no move of
    // its own.
    int ox = 0, oy = 0;
    Origin(board, ox, oy);
    ContentMouse::MoveTo(ox + x, oy + y);
    ContentMouse::Press();
    // A frame passes between the press and the first move, so the press is handled before the
    // mouse travels.
    ContentClock::Frame();
    int at = x;
    for (int step : steps) {
      at += step;
      ContentMouse::MoveTo(ox + at, oy + y);
    }
    ContentMouse::Release();
  }
  // The canvas as if the renderer had drawn a perfect stroke: the outline's own alpha.
  static void InkTheOutline(TSketchBoard* board) {
    // Call this before the stroke, since the result is judged when the stroke ends. The sizes are
    // checked first because the copy takes its length from the outline, one byte per pixel, and
    // would run past a smaller canvas.
    TSprite* canvas = board->Canvas()->GetSprite();
    TSprite* trace = board->TraceImage()->GetCurrentVisual()->GetCurrentFrame();
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->AlphaData, nullptr) << "the canvas keeps its pixels in memory";
    ASSERT_EQ(canvas->Width, trace->Width);
    ASSERT_EQ(canvas->Height, trace->Height);
    std::memcpy(canvas->AlphaData, trace->AlphaData, static_cast<size_t>(trace->Width) * trace->Height);
  }
  void EnterToadWithFlapTorn() {
    // The board is hidden on a first entry and takes strokes only once the flap is torn, so tests
    // that draw on the toad screen start here.
    Enter("TOADCLOSE");
    Call(Toad(), "TEAR_FLAP");
    ContentClock::Frame();
  }
};

TEST_F(TraceCloseUpWorld, TheBoardsAreBuiltAsTheLevelsConfigureThem) {
  // Neither level has been entered yet, so these are the records' defaults: not complete and not
  // tried.
  EXPECT_EQ(RecordBytes(ToadRecord()), HexBytes("00 00"));
  EXPECT_EQ(RecordBytes(IrisRecord()), HexBytes("00 00"));
  Enter("TOADCLOSE");
  TSketchBoard* toad = Toad().Board();
  EXPECT_EQ(toad->Name(), "ToadPosterClose_FrogSketch");
  EXPECT_FALSE(Shown(toad)) << "hidden until the flap is torn";
  // 480 x 600 grown by 10 % of each side on every side.
  EXPECT_FLOAT_EQ(toad->DrawVolume()->m_Min.m_X, -48.0f);
  // The margins come from the picture's own sides: 10 % of 480 is 48, giving -48 to 528, and 10 %
  // of 600 is 60, giving -60 to 660.
  EXPECT_FLOAT_EQ(toad->DrawVolume()->m_Min.m_Y, -60.0f);
  EXPECT_FLOAT_EQ(toad->DrawVolume()->m_Max.m_X, 528.0f);
  EXPECT_FLOAT_EQ(toad->DrawVolume()->m_Max.m_Y, 660.0f);
  // The margin belongs to the draw volume alone. The canvas keeps the outline's 480 x 600, because
  // pictures of different sizes are not compared.
  EXPECT_EQ(toad->Canvas()->GetSprite()->Width, 480);
  EXPECT_EQ(toad->Canvas()->GetSprite()->Height, 600);
  EXPECT_TRUE(toad->RenderBrushStroke());
  EXPECT_EQ(toad->BrushStroke()->SpriteLimit(), 2875);

  Enter("BEACON3IRIS");
  TSketchBoard* iris = Iris().Board();
  // Unlike the toad board, the iris board has no margin: its volume is exactly 600 x 400 and
  // starts at 0.
  EXPECT_FLOAT_EQ(iris->DrawVolume()->m_Min.m_X, 0.0f);
  EXPECT_FLOAT_EQ(iris->DrawVolume()->m_Max.m_X, 600.0f);
  EXPECT_FLOAT_EQ(iris->DrawVolume()->m_Max.m_Y, 400.0f);
  EXPECT_EQ(iris->BrushStroke()->SpriteLimit(), 3100);
  EXPECT_TRUE(Shown(iris)) << "the partial phoenix is there";
  EXPECT_TRUE(iris->m_ChildrenMouseEventsDisabled) << "no strokes before the script starts the drawing";
  EXPECT_FALSE(iris->RenderBrushStroke()) << "the strokes show as flames only";
  // Under the canvas the brush sprites are not shown on the board itself; the next test has them
  // directly under the board instead.
  EXPECT_EQ(iris->BrushStroke()->GetParent(), iris->Canvas());
}

TEST_F(TraceCloseUpWorld, WithTheChipWorkAroundTheIrisShowsItsBrushSprites) {
  // Set before the first Enter, because a level lives as long as the world and the board is set up
  // with the flag's value.
  IntelGMAWorkaround = true;
  Enter("BEACON3IRIS");
  TSketchBoard* iris = Iris().Board();
  EXPECT_TRUE(iris->RenderBrushStroke());
  EXPECT_EQ(iris->BrushStroke()->GetParent(), iris);
  // No emitter groups means no flames, so here the brush sprites are the one visible sign of a
  // stroke.
  EXPECT_EQ(iris->ParticleHolder()->GetNumParticleEmitterGroups(), 0);
}

TEST_F(TraceCloseUpWorld, EachFrameStampsNineSpritesAlongALongMoveAndNoneAlongAShortOne) {
  Enter("BEACON3IRIS");
  // Until this call the board's children get no mouse events and the press below would start
  // nothing. The iris accepts the name in any letter case, unlike the toad level.
  Call(Iris(), "StartPhoenixDraw");
  GiveItem("TOOL_TCCrayon", true);
  TSketchBoard* board = Iris().Board();
  int ox = 0, oy = 0;
  Origin(board, ox, oy);
  ContentMouse::MoveTo(ox + 100, oy + 200);
  ContentMouse::Press();
  ASSERT_TRUE(board->IsDrawing());
  EXPECT_GE(SoundPlayNumber("SFX_SketchIris"), 0);
  EXPECT_EQ(board->BrushStroke()->GetNumSprites(), 0) << "a stroke starts where it was pressed";
  // The iris keeps strokes 2 units apart: a move of at most 2 / 0.9 adds none.
  struct Row {
    int dx;
    int stamps;
  };
  int x = 100;
  // The counts fit nine points at the tenths of a move, kept when more than 2 units from its
  // start. A move of 3 keeps 2.1, 2.4 and 2.7, a move of 2 reaches only 1.8, and a move of 100
  // keeps all nine. The sign of the move makes no difference.
  for (const Row& row : {Row{0, 0}, Row{2, 0}, Row{3, 3}, Row{100, 9}, Row{-100, 9}}) {
    SCOPED_TRACE(row.dx);
    // Sprites pile up over the whole stroke, so each row checks the difference and not the total.
    const int before = board->BrushStroke()->GetNumSprites();
    x += row.dx;
    ContentMouse::MoveTo(ox + x, oy + 200);
    EXPECT_EQ(board->BrushStroke()->GetNumSprites() - before, row.stamps);
  }
  ContentMouse::Release();
  EXPECT_FALSE(board->IsDrawing());
  EXPECT_EQ(board->NumTries(), 1);
}

TEST_F(TraceCloseUpWorld, TipsFollowTheHeldItemAndOnlyTheToolOrDebugStartsAStroke) {
  for (const TItemUse& use : ItemUseTable("TOOL_TFCharcoal")) {
    SCOPED_TRACE(use.name);
    // The rows share one world, so what the previous row left in the inventory must go before the
    // next item is handed over.
    Profile().m_InventoryManager->ClearInventory();
    if (!use.held.empty()) {
      auto item = std::make_unique<TInventoryItem>(use.held);
      Profile().m_InventoryManager->AddItem(item);
      Profile().m_InventoryManager->SetItemOnCursor(use.held, false);
    }
    EnterToadWithFlapTorn();
    TSketchBoard* board = Toad().Board();
    ASSERT_TRUE(Shown(board));
    int ox = 0, oy = 0;
    Origin(board, ox, oy);
    ContentMouse::MoveTo(ox + 50, oy + 50);
    ContentMouse::Press();
    EXPECT_EQ(board->IsDrawing(), use.accepted);
    // Acceptance is asked first, whatever is in the hand. Otherwise an empty hand gets the plain
    // tip, while a wrong item gets the _WrongItem tip and is taken off the cursor.
    if (use.accepted) {
      EXPECT_EQ(CursorItem(), use.held);
      EXPECT_GE(SoundPlayNumber("SFX_PlayerDraw"), 0);
    } else if (use.held.empty()) {
      EXPECT_EQ(TipShown(), kToadTip);
    } else {
      EXPECT_EQ(TipShown(), std::string(kToadTip) + "_WrongItem");
      EXPECT_EQ(CursorItem(), "") << "the wrong item leaves the hand";
    }
    ContentMouse::Release();
  }
}

TEST_F(TraceCloseUpWorld, TwoWipedStrokesThenTheThirdCompletesTheFrogWithoutTheAchievement) {
  GiveItem("TOOL_TFCharcoal", true);
  EnterToadWithFlapTorn();
  TSketchBoard* board = Toad().Board();
  int resets = 0;
  board->SetOnSketchResetCallback([&resets] { ++resets; });
  for (int stroke = 1; stroke <= 2; ++stroke) {
    SCOPED_TRACE(stroke);
    // Moves of 40 are long enough to stamp sprites, so the zero count afterwards proves a wipe and
    // not an idle brush.
    Stroke(board, 100, 100, {40, 40, 40});
    EXPECT_FALSE(board->Complete());
    EXPECT_EQ(resets, stroke);
    EXPECT_EQ(board->BrushStroke()->GetNumSprites(), 0) << "a failed stroke is wiped";
    EXPECT_EQ(TipShown(), std::string(kToadTip) + "_NoThisIsAllWrong");
    // Set by the first failed stroke and stored in the record, so a later good stroke no longer
    // counts as a quick sketch.
    EXPECT_TRUE(ToadRecord().m_Tried);
    EXPECT_EQ(CursorItem(), "TOOL_TFCharcoal");
  }
  // The leaving mouse ends the third stroke as a release does.
  int ox = 0, oy = 0;
  Origin(board, ox, oy);
  ContentMouse::MoveTo(ox + 100, oy + 100);
  ContentMouse::Press();
  ContentMouse::MoveTo(ox + 200, oy + 100);
  // This point lies outside the draw volume. The button is still down, so it is leaving the area
  // that ends the stroke.
  ContentMouse::MoveTo(1020, 760);
  EXPECT_FALSE(board->IsDrawing());
  // The ink is no better than in the two failed strokes; the third try completes the board
  // whatever its score.
  EXPECT_TRUE(board->Complete());
  EXPECT_EQ(board->NumTries(), 3);
  // The first byte is the completed flag and the second the tried flag.
  EXPECT_EQ(RecordBytes(ToadRecord()), HexBytes("01 01"));
  EXPECT_FALSE(Shown(board));
  EXPECT_FALSE(board->DrawArea()->m_IsExecutingMouseEvents);
  EXPECT_TRUE(Inventory().empty()) << "the charcoal is used up";
  EXPECT_TRUE(Item("TOOL_TPFrogSketch").active);
  EXPECT_TRUE(Item("TOOL_TPFrogSketch").visible);
  EXPECT_EQ(Item("TOOL_TPFrogSketch").path, "FADE_IN");
  EXPECT_FALSE(Profile().m_AchievementManager->GetSketchDone(3)) << "wiped strokes bar the quick sketch";
  // The press above is still open in the mouse harness; letting go here also shows that a late
  // release is harmless to the finished board.
  ContentMouse::Release();
}

// {iris, toad} x {tried before, not}: a first stroke that matches completes; the sketch is
// reported only when no stroke was ever wiped. (The levels live as long as the world, so
// each case has its own.)
class TraceFirstStrokeWorld : public TraceCloseUpWorld, public ::testing::WithParamInterface<bool> {};

TEST_P(TraceFirstStrokeWorld, AGoodFirstStrokeMarksTheSketchOnlyWhenNothingWasEverWiped) {
  const bool tried = GetParam();
  // Written before the first Enter, so the level meets the record as if it had been loaded; 00 01
  // means a stroke was wiped earlier but nothing is complete.
  FromBytes(ToadRecord(), HexBytes(tried ? "00 01" : "00 00"));
  FromBytes(IrisRecord(), HexBytes(tried ? "00 01" : "00 00"));

  GiveItem("TOOL_TFCharcoal", true);
  EnterToadWithFlapTorn();
  InkTheOutline(Toad().Board());
  // No moves are needed, as the canvas already carries the outline's ink; the release has it
  // judged.
  Stroke(Toad().Board(), 10, 10, {});
  EXPECT_NEAR(Toad().Board()->m_match, 1.0f, 1e-6f);
  EXPECT_TRUE(Toad().Board()->Complete());
  EXPECT_EQ(Toad().Board()->NumTries(), 1);
  EXPECT_TRUE(ToadRecord().m_tracingComplete);
  EXPECT_EQ(Profile().m_AchievementManager->GetSketchDone(3), !tried);

  GiveItem("TOOL_TCCrayon", true);
  Enter("BEACON3IRIS");
  Call(Iris(), "STARTPHOENIXDRAW");
  InkTheOutline(Iris().Board());
  Stroke(Iris().Board(), 10, 10, {});
  EXPECT_TRUE(Iris().Board()->Complete());
  EXPECT_TRUE(IrisRecord().m_DrawingDone);
  // The same global makes a later StartPhoenixDraw do nothing, so the finished phoenix cannot be
  // drawn again.
  EXPECT_EQ(GlobalValue("G_HaveScrivelPhoenix"), 1.0f);
  EXPECT_TRUE(Item("PhoenixFull").active);
  EXPECT_TRUE(Item("PhoenixFull").visible);
  EXPECT_TRUE(TaskStepDone("TASK_BRING_PHEONIX", "TASK_DRAW_IN_PHEONIX"));
  EXPECT_GE(SoundPlayNumber("SFX_IrisTransform"), 0);
  EXPECT_FALSE(Shown(Iris().Board()));
  EXPECT_EQ(Profile().m_AchievementManager->GetSketchDone(7), !tried);
  EXPECT_EQ(FirstTryPhoenix, !tried) << "the cut-scene asks for the achievement later";
}

// Bool() runs the test once with false and once with true, each in a fresh world.
INSTANTIATE_TEST_SUITE_P(TriedOrNot, TraceFirstStrokeWorld, ::testing::Bool());

TEST_F(TraceCloseUpWorld, AStartAfterThePhoenixIsDoneChangesNothing) {
  SetGlobalFriendlyValue("G_HaveScrivelPhoenix", 1.0f);
  Enter("BEACON3IRIS");
  TSketchBoard* board = Iris().Board();
  // The board is hidden by hand so that a start which wrongly went ahead would be seen bringing it
  // back.
  board->Transform()->SetVisible(false);
  Call(Iris(), "STARTPHOENIXDRAW");
  EXPECT_FALSE(Shown(board));
  EXPECT_TRUE(board->m_ChildrenMouseEventsDisabled);
  Call(Iris(), "startphoenixdraw");
  EXPECT_FALSE(Shown(board)) << "any letter case, still nothing";
}

TEST_F(TraceCloseUpWorld, TheToadBoardShowsOnEntryOnlyWhileTheFlapIsTornAndTheFrogUntraced) {
  Enter("TOADCLOSE");
  EXPECT_FALSE(Shown(Toad().Board()));
  Call(Toad(), "tear_flap");
  EXPECT_FALSE(Shown(Toad().Board())) << "the names are compared as given";
  Call(Toad(), "TEAR_FLAP");
  EXPECT_TRUE(Shown(Toad().Board()));
  Call(Toad(), "KILL_FROG");
  EXPECT_FALSE(Shown(Toad().Board()));

  Enter("BEACON3IRIS");
  Enter("TOADCLOSE");
  // The two-byte record holds no torn flag, so on entry the level has to tell from the flap's path
  // whether the frog may be drawn.
  SetItemPath("AMB_flap", "TEAR");
  Toad().OnScreenExit();
  EXPECT_FALSE(Shown(Toad().Board())) << "leaving hides it";
  Toad().OnScreenEnter();
  EXPECT_TRUE(Shown(Toad().Board())) << "the flap is on its tear path";
  // The flap is still on its tear path, so the completed flag must win over it.
  ToadRecord().m_tracingComplete = true;
  Toad().OnScreenExit();
  Toad().OnScreenEnter();
  EXPECT_FALSE(Shown(Toad().Board())) << "the frog is traced";
}

}  // namespace
}  // namespace content_test
