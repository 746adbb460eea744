// The chalkboard world in a small real world: the record and the scene it opens, a chalk
// piece's way from the bubble to its outline, the acceptance of a piece by its angle, the
// flotsam top-up, scene 0 played through with the mouse, and one rule per later scene.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/chalkboard_records.h"
#include "core/save_state_registries.h"
#include "platform/debug_text.h"
#include "scene/animation/anim_sequences.h"
#include "scene/animation/appearance_anims.h"
#include "scene/animation/path_anims.h"
#include "scene/animation/transform_anims.h"
#include "scene/collision/bounding_volume.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "services/glints.h"
#include "vignettes/chalkboard.h"
#include "vignettes/chalkboard_scene.h"
#include "vignettes/chalkboard_scenes.h"
#include "vignettes/chalkboard_thoughts.h"

namespace content_test {
namespace {

// Drives a chalkboard vignette through a test host and checks pieces, outlines, timed animations
// and the saved record against each other. The record is the shared state: a test sets its level
// and slots first, then builds a VignetteHost over it, and the board picks its scene and restores
// its placements from there. Pieces are moved either by simulated mouse clicks or by calling the
// scene's press handlers, and ContentClock::Step then moves time on so that fades, turns and
// delays can be checked before and after they end. Where a test builds several boards, each host
// sits in its own scope and is gone before the record is set up again.
const char* const kBoardFile = "data\\Chalkboard.level";
// A plain part of scene 0's board, away from its outlines and its bubble.
const int kBoardX = 700, kBoardY = 450;

// Fixture with the screen set the board stands in and the helpers that move its pieces. The
// constructor fills in the art and the screen set table, so both are in place before SetUp enters
// BOARDROOM by its name in that table.
class ChalkWorld : public ContentWorld {
 protected:
  ChalkWorld() {
    art.Manifest("vignettes");
    art.Manifest("chalkboard");
    art.Declare("data/Art/black.jpg", 8, 8);  // the board, kept in the sample at that size
    // The world stands in a screen set without close-ups; the host builds the board over
    // the record as the test leaves it.
    screenSets = {{"BOARDROOM", "data\\BoardRoom.level", "data\\Art\\levels\\chalkboard.jpg", {}, "Main", {}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A fatal assertion in the base SetUp leaves just that function, so the failure has to be
    // asked for here. Without the check, Enter would run in a world that is only half set up.
    if (HasFatalFailure()) return;
    Enter("BOARDROOM");
  }
  // Returns a reference to the live record, so a change made through it is what the next board is
  // built over. Open compares addresses to prove that the board works on this very object and not
  // on a copy.
  TLChalkboardSaveState& Record() { return ContentWorld::Record<TLChalkboardSaveState>(ELChalkboard); }
  // Looks the board up before opening it and then gives it 100 ms to start; timings measured after
  // Open begin with that time already spent. The checks are EXPECT because ASSERT cannot be used
  // in a function that returns a value, so a missing board comes back as null and the caller has
  // to test for it.
  TLChalkboardVignette* Open(VignetteHost& host) {
    auto* board = host.As<TLChalkboardVignette>("Chalkboard");
    EXPECT_NE(board, nullptr);
    if (board == nullptr) return nullptr;
    EXPECT_EQ(board->SaveState(), &Record());
    host.Open("Chalkboard");
    ContentClock::Step(100);
    return board;
  }
  // Copies the raw slot bytes as ints, so that a failed comparison prints numbers. The values are
  // 255 for a slot not in use, 0 for one in use but not placed and 1 for placed; {1, 0, 0, 0, 0}
  // is a five-piece scene with its first piece down.
  std::vector<int> Slots() {
    std::vector<int> out;
    for (int i = 0; i < kChalkboardSlotCount; ++i) out.push_back(Record().m_thoughtNodeStates[static_cast<size_t>(i)]);
    return out;
  }
  static TCHThoughtNode* Piece(TChalkboardScene* scene, const std::string& name) {
    TCHThoughtNode* piece = scene->GetThoughtNode(name);
    EXPECT_NE(piece, nullptr) << name;
    return piece;
  }
  // Reads the angle of the picture inside the piece, not of the piece node. Turning by hand, the
  // wobble and the test against the outline all concern this inner node, so a rotation set on the
  // piece itself would not be seen here.
  static float Angle(TCHThoughtNode* piece) { return piece->Thought()->Transform()->Rotation(); }
  // Through the framework's own entry points: picked up, turned to the outline's current
  // angle plus the offset, and dropped on the outline.
  static void PlaceByHand(TChalkboardScene* scene, const std::string& name, float offset = 0.0f) {
    TCHThoughtNode* piece = Piece(scene, name);
    // The pick-up has to come first, since the outline acts on the piece being held. It also has
    // to precede the rotation: lifting a piece out of the bubble ends its wobble and puts its own
    // angle back, which could overwrite an angle set earlier. A failed assertion leaves just this
    // helper, and the test that called it runs on.
    ASSERT_TRUE(scene->OnThoughtPress(name));
    TCHHotSpot* spot = scene->GetHotSpot(name);
    ASSERT_NE(spot, nullptr);
    // The target is the parents' angle plus the outline's own, read at the moment of the drop
    // because windmill and disc keep turning. With a parent at 40 and an offset of 10, the piece
    // is set to 50 plus the desired rotation. No clock step may come between this and the press,
    // or the outline could have moved on.
    piece->Thought()->Transform()->SetRotation(spot->GetCumulativeRotation() + spot->DesiredRotation() + offset);
    scene->OnHotSpotPress(name);
  }
  static void ClickAt(int x, int y) { ContentMouse::Click(x, y); }
  static void Centre(TBaseSceneNode* node, int& x, int& y) { ContentMouse::NodeCentre(node, x, y); }
  // A point on the piece's rim: inside its picture, outside every handle circle.
  static void Rim(TCHThoughtNode* piece, int& x, int& y) {
    TSceneNode* image = piece->Thought();
    // The point lies at 95 percent of width and height, measured from the picture's top left
    // corner. On a 160 x 160 picture that is 72 right of and 72 below the centre, about 102 away,
    // while the default handle radius is about 63. The world matrix carries the point along when
    // the picture is turned or moved, so it stays on the rim at any angle.
    const float w = static_cast<float>(image->GetCurrentVisualWidth()), h = static_cast<float>(image->GetCurrentVisualHeight());
    const TVec3 at = image->WorldMatrix().GetTransform(TVec3(w / 2 + 0.45f * w, h / 2 + 0.45f * h, 0));
    x = static_cast<int>(std::lround(at.m_X));
    y = static_cast<int>(std::lround(at.m_Y));
  }
  // One turn through the handle: the mouse over the handle, then a press on the rim.
  static void TurnOnce(TCHThoughtNode* piece) {
    int cx = 0, cy = 0, rx = 0, ry = 0;
    Centre(piece, cx, cy);
    // The mouse first goes 200 pixels aside, so that coming back to the centre is a real entry
    // onto the handle even if it was already resting there. That entry is what arms the picture
    // for turning; the 600 ms at the end let the turn finish, because the piece ignores the mouse
    // until then.
    ContentMouse::MoveTo(cx + 200, cy);
    ContentMouse::MoveTo(cx, cy);
    Rim(piece, rx, ry);
    ContentMouse::Click(rx, ry);
    ContentClock::Step(600);
  }
};

// ---------------------------------------------------------------------------------------
// The record

TEST_F(ChalkWorld, TheRecordWritesItsScenesAndSlotsAndSetToLevelMarksTheFirstScenes) {
  TLChalkboardSaveState fresh;
  // Behind the base come eleven scene flags at 00 and five slots at FF. FF has to be the fresh
  // value, as 00 already means a slot that is in use and waiting for its piece.
  EXPECT_TRUE(MatchesHex(RecordBytes(fresh), std::string(kFreshVignetteBase) + " " + RepeatedHex("00", 11) +
                                                 " FF FF FF FF FF"));
  EXPECT_TRUE(fresh.AreThoughtNodesPlaced()) << "no slot in use counts as all placed";

  TLChalkboardSaveState stored;
  stored.SetSceneComplete(0, true);
  stored.SetSceneComplete(10, true);
  stored.SetThoughtNodePlaced(0);
  stored.SetThoughtNodeState(1, EThoughtNodeNotPlaced);
  const std::string bytes = RecordBytes(stored);
  ASSERT_EQ(bytes.size(), 27u);
  // The first 11 of the 27 bytes belong to the vignette base and are skipped. The rest reads as
  // flags 0 and 10 set with nine zeros between them, then slot 0 placed (01), slot 1 not placed
  // (00) and three slots not in use (FF).
  EXPECT_EQ(bytes.substr(11), HexBytes("01 00 00 00 00 00 00 00 00 00 01 01 00 FF FF FF"));
  TLChalkboardSaveState read;
  EXPECT_EQ(FromBytes(read, bytes), 27);
  EXPECT_EQ(RecordBytes(read), bytes);
  EXPECT_EQ(read.GetThoughtNodeState(2), EThoughtNodeNotUsed);
  EXPECT_TRUE(read.GetThoughtNodePlaced(0));
  EXPECT_FALSE(read.AreThoughtNodesPlaced()) << "slot 1 is in use and not placed";
  read.SetThoughtNodePlaced(1);
  // Slots 2 to 4 still hold FF here and do not stand in the way: the question is whether a slot in
  // use is still waiting, not whether all five are placed.
  EXPECT_TRUE(read.AreThoughtNodesPlaced());

  struct Row {
    int n;
    std::vector<bool> complete;
  } rows[] = {{0, std::vector<bool>(11, false)},
              {3, {true, true, true, false, false, false, false, false, false, false, false}},
              {11, std::vector<bool>(11, true)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.n);
    TLChalkboardSaveState r;
    // Scene 7 is marked beforehand so that SetToLevel has to clear as well as set. With n = 3,
    // flags 0 to 2 become true and the mark at 7 must be gone; with n = 0 nothing may remain.
    r.SetSceneComplete(7, true);
    r.SetToLevel(row.n);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(r.GetSceneComplete(i), row.complete[static_cast<size_t>(i)]) << i;
  }
}

TEST_F(ChalkWorld, TheBoardOpensAtTheFirstUnfinishedSceneAndMovesOnNeverPastTen) {
  // The first unfinished scene equals the level up to 10; at 11 all scenes are finished and none
  // is left to open. The slots in use match the number of outlines in the scene, so scene 4 with
  // its four outlines leaves the fifth slot at 255.
  struct Row {
    int level;  // scenes 0 .. level - 1 finished
    int opens;  // -1: none shown
    int slotsInUse;
  } rows[] = {{0, 0, 5}, {4, 4, 4}, {5, 5, 5}, {8, 8, 0}, {11, -1, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.level);
    Record().SetToLevel(row.level);
    Record().ResetThoughtNodeStates();
    VignetteHost host(kBoardFile);
    auto* board = host.As<TLChalkboardVignette>("Chalkboard");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->CurrentSceneID(), row.opens) << "started on the main thread, once uploaded";
    EXPECT_EQ(board->PendingSceneID(), -1);
    for (int i = 0; i < kChalkboardSceneCount; ++i) {
      TChalkboardScene* scene = board->Scenes(i);
      // Being attached to the scene root and being visible are checked separately, because a scene
      // that is left must both lose its parent and be hidden. For level 11 the expected scene is
      // -1, which matches no index, so all scenes must be detached.
      EXPECT_EQ(scene->GetParent() == board->m_sceneRoot, i == row.opens) << i;
      EXPECT_EQ(scene->Transform()->Visible(), i == row.opens) << i;
    }
    std::vector<int> slots(5, 255);
    for (int i = 0; i < row.slotsInUse; ++i) slots[static_cast<size_t>(i)] = 0;
    EXPECT_EQ(Slots(), slots);
    if (row.opens < 0) {
      // Only the black board, and the strip still leads out.
      Open(host);
      ClickAt(512, 740);
      EXPECT_EQ(PendingScreenSet(), "data\\Underground1.level");
      EXPECT_EQ(PendingLocation(), "MAP_ROOM");
      continue;
    }
    // The same scene again changes nothing; the next one clears the slots and is clamped at 10.
    TChalkboardScene* shown = board->Scenes(row.opens);
    board->GoToScene(row.opens);
    EXPECT_EQ(board->CurrentSceneID(), row.opens);
    EXPECT_EQ(shown->GetParent(), board->m_sceneRoot);
    board->GoToScene(10);
    EXPECT_EQ(shown->GetParent(), nullptr);
    EXPECT_FALSE(shown->Transform()->Visible());
    // A leftover mark in slot 3 shows that moving on clears the slots even when the number stays
    // at 10. GoToScene with the current scene is a different case, as it changes nothing.
    Record().SetThoughtNodePlaced(3);
    board->GoToNextScene();
    EXPECT_EQ(board->CurrentSceneID(), 10);
    EXPECT_EQ(Slots(), std::vector<int>(5, 255)) << "scene 10 has no outlines";
  }
}

// ---------------------------------------------------------------------------------------
// Pieces, bubble and outlines

TEST_F(ChalkWorld, APieceGoesFromTheBubbleToTheBoardTurnsAndIsPlaced) {
  VignetteHost host(kBoardFile);
  TLChalkboardVignette* board = Open(host);
  ASSERT_NE(board, nullptr);
  TChalkboardScene* scene = board->Scenes(0);
  TCHThoughtNode* basket = Piece(scene, "BASKET");
  ASSERT_NE(basket, nullptr);
  // The handle's radius: min(width, height) x size x 0.5 over the 160 x 160 picture.
  EXPECT_NEAR(basket->RotCircle()->m_Radius, 160 * 0.79f * 0.5f, 1e-3);
  basket->SetRotSize(0.5f);
  // The radius follows the size factor at once, 160 x 0.5 x 0.5 = 40. The default 0.79, a radius
  // of 63.2, is put back afterwards because the clicks on handle and rim below depend on it.
  EXPECT_NEAR(basket->RotCircle()->m_Radius, 40.0f, 1e-3);
  basket->SetRotSize(0.79f);

  struct State {
    const char* step;
    bool inBubble, carried, handleShown, imageTurns;
    float scale;
  };
  auto expect = [&](const State& s) {
    SCOPED_TRACE(s.step);
    // The id is tested first, so that a negative one, as a piece outside the bubble may have, is
    // never used to look up a holder.
    EXPECT_EQ(basket->RootID() >= 0 && basket->GetParent() == scene->Bubble()->GetThoughtRoot(basket->RootID()),
              s.inBubble);
    EXPECT_EQ(basket->m_IsDragging, s.carried);
    EXPECT_EQ(scene->IsHolding("BASKET"), s.carried);
    EXPECT_EQ(basket->RotSymbol()->Transform()->Visible(), s.handleShown);
    EXPECT_EQ(basket->ImagePressRotates(), s.imageTurns);
    EXPECT_FLOAT_EQ(basket->Thought()->Transform()->m_Scale.m_X, s.scale);
  };
  expect({"in the bubble", true, false, false, false, 0.25f});
  EXPECT_TRUE(basket->RotBounce()->IsRunning()) << "it wobbles in the bubble";
  // All four start angles are multiples of 72 and none is 0, so the basket never arrives already
  // upright, yet presses of 72 degrees always bring it there. From 216, kept as -144, it takes two
  // presses: -72, then 0.
  EXPECT_TRUE(std::set<float>({72.0f, 144.0f, 216.0f, 288.0f}).count(basket->InitRot())) << basket->InitRot();
  // The transform keeps angles in -180 .. 180.
  const float start = basket->InitRot() > 180.0f ? basket->InitRot() - 360.0f : basket->InitRot();

  int x = 0, y = 0;
  Centre(basket, x, y);
  ClickAt(x, y);
  expect({"carried", false, true, false, false, 1.0f});
  EXPECT_FALSE(basket->RotBounce()->IsRunning());
  EXPECT_NEAR(Angle(basket), start, 0.01f) << "the wobble gives its angle back";
  ContentMouse::MoveTo(kBoardX, kBoardY);
  ContentMouse::Press();
  ContentMouse::Release();
  // The mouse rests on the handle, so a press on the rim would turn the piece.
  expect({"on the board", false, false, true, true, 1.0f});
  EXPECT_EQ(basket->GetParent(), scene);
  Centre(basket, x, y);
  EXPECT_NEAR(x, kBoardX, 1);
  EXPECT_NEAR(y, kBoardY, 1);

  // A turn is refused while another piece is carried.
  ASSERT_TRUE(scene->OnThoughtPress("CLOUD"));
  basket->PressToRotate();
  EXPECT_FALSE(basket->RotateAnim()->IsRunning());
  // Pressing the bubble puts the carried cloud back. The hand has to be empty again, or the turns
  // that follow would be refused just like the one above.
  scene->Bubble()->OnPress();
  EXPECT_TRUE(scene->IsHolding(""));

  // Turning: 72 degrees a press, the piece deaf to the mouse while it turns; 288 + 72
  // comes out as 0.
  basket->Thought()->Transform()->SetRotation(288.0f);
  TurnOnce(basket);
  EXPECT_NEAR(Angle(basket), 0.0f, 0.01f);
  expect({"turned", false, false, true, true, 1.0f});
  // Called directly and without a clock step, so that the checks below see the piece in the middle
  // of its turn. TurnOnce would already have let the 600 ms pass and the mouse would be switched
  // on again.
  basket->PressToRotate();
  EXPECT_FALSE(basket->Thought()->m_IsExecutingMouseEvents);
  EXPECT_FALSE(basket->RotSymbol()->m_IsExecutingMouseEvents);
  ContentClock::Step(600);
  EXPECT_TRUE(basket->Thought()->m_IsExecutingMouseEvents);
  EXPECT_NEAR(Angle(basket), 72.0f, 0.01f);
  // The single press above counts as the first of the five. From 72 the four others give 144, then
  // 216 kept as -144, then 288 kept as -72, and last 0.
  for (int i = 0; i < 4; ++i) TurnOnce(basket);
  EXPECT_NEAR(Angle(basket), 0.0f, 0.01f) << "five presses make a full circle";

  // The handle grabs it again; both presses grab while it is carried.
  Centre(basket, x, y);
  ContentMouse::MoveTo(x, y);
  ContentMouse::Press();
  ContentMouse::Release();
  expect({"carried again", false, true, false, false, 1.0f});

  // Dropped on its outline.
  TCHHotSpot* spot = scene->GetHotSpot("BASKET");
  // Looked up before the drop so that the same lookup afterwards proves the glint was removed, and
  // not that it was never there.
  EXPECT_GE(board->m_glintManager->FindGlintGroup("BASKET"), 0);
  Centre(spot, x, y);
  ClickAt(x, y);
  EXPECT_EQ(basket->GetParent(), spot);
  EXPECT_TRUE(scene->IsHolding(""));
  EXPECT_FALSE(spot->m_IsExecutingMouseEvents);
  EXPECT_FALSE(basket->Thought()->m_IsExecutingMouseEvents);
  EXPECT_EQ(Record().GetThoughtNodeState(1), EThoughtNodePlaced) << "the basket is the second outline";
  EXPECT_LT(board->m_glintManager->FindGlintGroup("BASKET"), 0) << "its glint goes";
  ContentClock::Step(600);
  EXPECT_FLOAT_EQ(basket->Transform()->m_Alpha, 0.0f) << "the piece fades out";
  EXPECT_FLOAT_EQ(scene->GetFinalThought("BASKET")->Outline()->Transform()->m_Alpha, 0.0f);
  EXPECT_FLOAT_EQ(static_cast<TChalkboardScene0*>(scene)->m_hotBalloon->m_basket->Transform()->m_Alpha, 1.0f);
  // One placed piece out of five must not finish the scene; the flag waits until no slot in use is
  // left unplaced.
  EXPECT_FALSE(Record().GetSceneComplete(0));
}

TEST_F(ChalkWorld, TheBubbleTakesACarriedPieceIntoItsFirstFreeHolderAndOutlinesWantTheRightPiece) {
  VignetteHost host(kBoardFile);
  TLChalkboardVignette* board = Open(host);
  ASSERT_NE(board, nullptr);
  TChalkboardScene* scene = board->Scenes(0);
  TCHThoughtNode* first = scene->ThoughtNodes()[0];
  TCHThoughtNode* second = scene->ThoughtNodes()[1];
  // The holder numbers are a precondition for the rest: the second piece starts in holder 1, so
  // finding it in holder 0 later proves that it took the first free place and did not simply
  // return to its old one.
  ASSERT_EQ(first->RootID(), 0);
  ASSERT_EQ(second->RootID(), 1);
  TChalkboardThoughtBubble* bubble = scene->Bubble();
  int x = 0, y = 0;
  // Nothing carried: a click on the bubble changes nothing.
  ClickAt(160, 30);
  EXPECT_EQ(first->GetParent(), bubble->GetThoughtRoot(0));
  // The first piece to the board, the second carried back into the bubble: holder 0.
  Centre(first, x, y);
  ClickAt(x, y);
  ClickAt(kBoardX, kBoardY);
  Centre(second, x, y);
  ClickAt(x, y);
  ASSERT_TRUE(scene->IsHolding(second->Name()));
  ClickAt(160, 30);
  EXPECT_TRUE(scene->IsHolding(""));
  EXPECT_EQ(second->GetParent(), bubble->GetThoughtRoot(0));
  EXPECT_EQ(second->RootID(), 0);
  EXPECT_FALSE(second->m_IsDragging);
  EXPECT_FLOAT_EQ(second->Thought()->Transform()->m_Scale.m_X, second->InitSize());
  EXPECT_EQ(first->InitRot(), 0.0f) << "a free piece (the balloon) turns back to 0 in the bubble";
  EXPECT_NEAR(Angle(first), 0.0f, 0.01f);

  // An outline pressed with nothing held shows its tip; with another piece the piece is
  // put down where it is.
  TCHHotSpot* cloudSpot = scene->GetHotSpot("CLOUD");
  Centre(cloudSpot, x, y);
  ClickAt(x, y);
  EXPECT_EQ(TipShown(), "PUZZLE_Chalkworld_CLOUD");
  ASSERT_TRUE(scene->OnThoughtPress("MOUNTAIN"));
  // An angle of 0 also suits the cloud's outline, so the refusal can come only from the piece
  // being the wrong one. Slot 2, the cloud's, must then still read as not placed.
  Piece(scene, "MOUNTAIN")->Thought()->Transform()->SetRotation(0.0f);
  scene->OnHotSpotPress("CLOUD");
  EXPECT_TRUE(scene->IsHolding(""));
  EXPECT_EQ(Piece(scene, "MOUNTAIN")->GetParent(), scene);
  EXPECT_EQ(Record().GetThoughtNodeState(2), EThoughtNodeNotPlaced);
}

TEST_F(ChalkWorld, AnOutlineAcceptsAPieceWithinFifteenDegreesOfItsTotalAngle) {
  // The limit itself is outside: 14.9 is accepted on both sides and 15.0 is not. Balloon and fire
  // are free pieces whose angle does not count, so they pass at 144 and -72. With the windmill at
  // 40, an offset of -40 leaves the piece at the outline's own angle without the windmill's share,
  // and its refusal proves that the total counts.
  struct Row {
    int scene;
    const char* name;
    float parentAngle;  // the turning parent's angle (windmill, disc)
    float offset;       // the piece's angle minus the outline's total angle
    bool accepted;
  } rows[] = {
      {0, "CLOUD", 0, 14.9f, true},     {0, "CLOUD", 0, -14.9f, true},      {0, "CLOUD", 0, 15.0f, false},
      {0, "CLOUD", 0, 72.0f, false},    {0, "BALLOON", 0, 144.0f, true},    {0, "FIRE", 0, -72.0f, true},
      {3, "MGBLADE", 0, 0.0f, true},    {3, "MGBLADE", 40.0f, 10.0f, true}, {3, "MGBLADE", 40.0f, -40.0f, false},
      {3, "FGBLADE", -100.0f, 5.0f, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.offset));
    Record().SetToLevel(row.scene);
    Record().ResetThoughtNodeStates();
    VignetteHost host(kBoardFile);
    TLChalkboardVignette* board = Open(host);
    ASSERT_NE(board, nullptr);
    TChalkboardScene* scene = board->Scenes(row.scene);
    TCHHotSpot* spot = scene->GetHotSpot(row.name);
    // Set after Open, because the board's own animation may already have turned the parent during
    // the 100 ms spent there. No time passes before the drop, so the angle still holds when the
    // outline compares.
    if (row.parentAngle != 0.0f) spot->GetParent()->Transform()->SetRotation(row.parentAngle);
    PlaceByHand(scene, row.name, row.offset);
    const int slot = scene->GetHotSpotIndex(row.name);
    EXPECT_EQ(Record().GetThoughtNodePlaced(slot), row.accepted);
    EXPECT_EQ(Piece(scene, row.name)->GetParent() == spot, row.accepted);
    if (row.accepted) {
      // On acceptance the piece becomes a child of the outline and takes its desired angle
      // exactly. An offset such as 14.9, or the balloon's 144, is dropped, and from then on the
      // parent's turning carries the piece along.
      EXPECT_FLOAT_EQ(Angle(Piece(scene, row.name)), spot->DesiredRotation()) << "it turns with its outline";
      EXPECT_NE(DebugText.find(":has:"), std::string::npos) << "the angles go to the debug text";
    }
  }
}

TEST_F(ChalkWorld, TheBubbleIsToppedUpWithFlotsamOnceAndAPlacedPieceIsRestored) {
  struct Row {
    // Flotsam fills the bubble up to five pieces: five outlines need none, scene 1 with four needs
    // one and scene 8 with none needs five. The second pass, after StopLevel and StartLevel, must
    // still find five, so a restart may not add another set.
    int scene;
    std::vector<std::string> flotsam;
  } rows[] = {{0, {}}, {1, {"garbage0"}}, {8, {"garbage0", "garbage1", "garbage2", "garbage3", "garbage4"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    Record().SetToLevel(row.scene);
    Record().ResetThoughtNodeStates();
    VignetteHost host(kBoardFile);
    TLChalkboardVignette* board = Open(host);
    ASSERT_NE(board, nullptr);
    TChalkboardScene* scene = board->Scenes(row.scene);
    for (int restart = 0; restart < 2; ++restart) {
      ASSERT_EQ(scene->ThoughtNodes().size(), 5u) << restart;
      std::vector<std::string> garbage;
      for (TCHThoughtNode* piece : scene->ThoughtNodes()) {
        if (piece->Name().rfind("garbage", 0) == 0) garbage.push_back(piece->Name());
        EXPECT_GE(piece->RootID(), 0) << piece->Name() << " waits in the bubble";
      }
      EXPECT_EQ(garbage, row.flotsam);
      scene->StopLevel();
      scene->StartLevel();
    }
  }

  // A board rebuilt in the middle of scene 0: the placed balloon's envelope fades in again
  // over 500 ms, its outline keeps its glint and only the other pieces wait in the bubble.
  Record().SetToLevel(0);
  Record().ResetThoughtNodeStates();
  // This has to follow the reset, which would wipe the mark. Slots 2 to 4 stay at 255 here on
  // purpose; starting the scene turns them into 0 because their outlines exist, while the 1 in
  // slot 0 must survive that.
  Record().SetThoughtNodePlaced(0);
  Record().SetThoughtNodeState(1, EThoughtNodeNotPlaced);
  VignetteHost host(kBoardFile);
  TLChalkboardVignette* board = Open(host);
  ASSERT_NE(board, nullptr);
  auto* scene = static_cast<TChalkboardScene0*>(board->Scenes(0));
  TCHThoughtNode* balloon = Piece(scene, "BALLOON");
  EXPECT_EQ(balloon->GetParent(), scene->GetHotSpot("BALLOON"));
  EXPECT_FLOAT_EQ(balloon->Transform()->m_Alpha, 0.0f);
  EXPECT_FALSE(scene->GetHotSpot("BALLOON")->m_IsExecutingMouseEvents);
  EXPECT_GE(board->m_glintManager->FindGlintGroup("BALLOON"), 0);
  // Open has let 100 ms pass, so the 500 ms fade is still under way. The 550 ms that follow bring
  // it to 650 and past its end.
  EXPECT_LT(scene->m_hotBalloon->m_balloon->Transform()->m_Alpha, 1.0f);
  ContentClock::Step(550);
  EXPECT_FLOAT_EQ(scene->m_hotBalloon->m_balloon->Transform()->m_Alpha, 1.0f);
  EXPECT_EQ(Slots(), std::vector<int>({1, 0, 0, 0, 0}));
  for (TCHThoughtNode* piece : scene->ThoughtNodes()) EXPECT_EQ(piece->RootID() >= 0, piece != balloon) << piece->Name();
}

// ---------------------------------------------------------------------------------------
// Scene 0 with the mouse, and what a save in its closing sequence reopens

TEST_F(ChalkWorld, SceneZeroIsAssembledWithTheMouseAndTheBalloonLeadsToSceneOne) {
  VignetteHost host(kBoardFile);
  TLChalkboardVignette* board = Open(host);
  ASSERT_NE(board, nullptr);
  auto* scene = static_cast<TChalkboardScene0*>(board->Scenes(0));
  // The free pieces first, then the others, each turned to 0 on the board; a pause before
  // the last one lets the place delay of the earlier ones run out.
  for (const char* name : {"BALLOON", "FIRE", "CLOUD", "BASKET", "MOUNTAIN"}) {
    SCOPED_TRACE(name);
    TCHThoughtNode* piece = Piece(scene, name);
    int x = 0, y = 0;
    Centre(piece, x, y);
    ClickAt(x, y);
    ASSERT_TRUE(scene->IsHolding(name));
    // A free piece can go straight from the bubble to its outline. The others have to be put down
    // first, since a carried piece cannot be turned: while it is held, a press on its handle or
    // its picture grabs instead.
    if (!piece->RotationIndependent()) {
      ClickAt(kBoardX, kBoardY);
      ASSERT_TRUE(scene->IsHolding(""));
      // Four presses at most are needed, as a start at 72 goes through 144, -144 and -72 to 0. The
      // bound of five keeps a piece that fails to turn from looping forever, and the assertion
      // below then reports its angle.
      for (int turns = 0; turns < 5 && std::fabs(Angle(piece)) > 1.0f; ++turns) TurnOnce(piece);
      ASSERT_NEAR(Angle(piece), 0.0f, 1.0f);
      Centre(piece, x, y);
      ContentMouse::MoveTo(x, y);
      ContentMouse::Press();
      ContentMouse::Release();
      ASSERT_TRUE(scene->IsHolding(name));
    }
    if (std::string(name) == "MOUNTAIN") ContentClock::Step(1000);
    Centre(scene->GetHotSpot(name), x, y);
    ClickAt(x, y);
    EXPECT_EQ(piece->GetParent(), scene->GetHotSpot(name));
  }
  EXPECT_TRUE(Record().GetSceneComplete(0)) << "complete at once";
  EXPECT_EQ(Slots(), std::vector<int>(5, 255)) << "the slots are cleared with the complete flag";
  // The delay is bracketed: at 700 ms the path must not have started, at 850 ms it must be
  // running.
  ContentClock::Step(700);
  EXPECT_FALSE(scene->m_irisPath->IsRunning());
  ContentClock::Step(150);
  EXPECT_TRUE(scene->m_irisPath->IsRunning()) << "800 ms after the last placement";

  // A save now reopens the board at scene 1 with none of its pieces placed.
  TLChalkboardSaveState saved;
  // The copy is made through the saved bytes, so the second board works on a record of its own and
  // leaves the first board's untouched. It is declared outside the inner block because the rebuilt
  // board holds a pointer to it and must be gone first.
  FromBytes(saved, RecordBytes(Record()));
  {
    TLChalkboardVignette rebuilt(&saved);
    EXPECT_EQ(rebuilt.PendingSceneID(), 1);
    // Building the board merely notes scene 1 as pending; loading starts it. That start also
    // writes the slots of the copy, which is why slot 0 reads 0 below instead of the cleared 255.
    // The matching unload comes before the board goes out of scope.
    rebuilt.LoadToVRAM();
    EXPECT_EQ(rebuilt.CurrentSceneID(), 1);
    for (TCHThoughtNode* piece : rebuilt.Scenes(1)->ThoughtNodes()) EXPECT_GE(piece->RootID(), 0) << piece->Name();
    EXPECT_EQ(saved.m_thoughtNodeStates[0], 0);
    EXPECT_FALSE(saved.GetSceneComplete(1));
    rebuilt.UnloadFromVRAM();
  }

  ContentClock::Step(3000);
  EXPECT_FLOAT_EQ(scene->m_iris->Transform()->m_Alpha, 0.0f) << "the girl is in the basket";
  EXPECT_FLOAT_EQ(scene->m_hotBalloon->m_iris->Transform()->m_Alpha, 1.0f);
  EXPECT_EQ(board->CurrentSceneID(), 0);
  ContentClock::Step(300 + 4000 + 100);
  EXPECT_EQ(board->CurrentSceneID(), 1);
  // Scene 1 has four outlines, so starting it claims four of the cleared slots and leaves the
  // fifth at 255.
  EXPECT_EQ(Slots(), std::vector<int>({0, 0, 0, 0, 255}));
  EXPECT_EQ(scene->GetParent(), nullptr);
}

// ---------------------------------------------------------------------------------------
// Scenes 1 to 10

TEST_F(ChalkWorld, EachSceneRegistersItsOutlinesInTableOrderAndOnlyTheEmptyOnesNeverEnd) {
  // The order is part of the save format: an outline's index is its slot in the record, and the
  // piece at the same index shares it. If BASKET and CLOUD changed places here, a stored record
  // would restore the wrong piece.
  const std::vector<std::vector<std::string>> outlines = {
      {"BALLOON", "BASKET", "CLOUD", "FIRE", "MOUNTAIN"},
      {"CLOUD2", "RAINBOW", "FISH", "GIRAFFE"},
      {"GARGOYLE", "LEFTMTN", "PARAPET", "RIGHTMTN"},
      {"CLOUD3", "FGBLADE", "MGBLADE", "MGISLAND"},
      {"HAT", "ROOF", "PUMPKIN", "MTN3"},
      {"Heart", "DiscPiece", "Child1Beacon", "Child2Beacon", "DADDY"},
      {"LeftShadowHead", "LowLeftShadowHead", "RightShadowHead", "TopRightShadowHead"},
      {"LIGHTNING", "MOON", "TOWER", "BUILDING"},
      {},
      {},
      {}};
  VignetteHost host(kBoardFile);
  auto* board = host.As<TLChalkboardVignette>("Chalkboard");
  ASSERT_NE(board, nullptr);
  for (int i = 0; i < kChalkboardSceneCount; ++i) {
    SCOPED_TRACE(i);
    TChalkboardScene* scene = board->Scenes(i);
    std::vector<std::string> names;
    for (TCHHotSpot* spot : scene->HotSpots()) names.push_back(spot->Name());
    EXPECT_EQ(names, outlines[static_cast<size_t>(i)]);
    for (size_t k = 0; k < names.size(); ++k) {
      EXPECT_EQ(scene->ThoughtNodes()[k]->Name(), names[k]) << "piece " << k << " shares the slot";
      EXPECT_EQ(scene->GetHotSpotIndex(names[k]), static_cast<int>(k));
      EXPECT_NE(board->m_glintManager->FindGlintGroup(names[k]), -1) << "a glint per outline, built with the board";
    }
  }
  // Scene 8 has nothing to place: no closing sequence starts, the board stays.
  board->GoToScene(8);
  ContentClock::Step(3000);
  auto* empty = static_cast<TChalkboardBalloonScene*>(board->Scenes(8));
  // In the record, having no slot in use counts as all placed, so an empty scene could be taken
  // for a finished one. After three seconds neither the closing delay nor the balloon's path may
  // be running.
  EXPECT_FALSE(empty->m_finalDelay->IsRunning());
  EXPECT_FALSE(empty->m_balloonPath->IsRunning());
  EXPECT_EQ(board->CurrentSceneID(), 8);
}

TEST_F(ChalkWorld, EachLaterSceneShowsItsOutlinesWhenTheirTimeComes) {
  // Scene 1: the rainbow outline waits for the cloud, 750 ms plus 1.1 s.
  {
    Record().SetToLevel(1);
    Record().ResetThoughtNodeStates();
    VignetteHost host(kBoardFile);
    TLChalkboardVignette* board = Open(host);
    ASSERT_NE(board, nullptr);
    auto* scene = static_cast<TChalkboardScene1*>(board->Scenes(1));
    EXPECT_FALSE(scene->GetHotSpot("RAINBOW")->Transform()->Visible());
    PlaceByHand(scene, "CLOUD2");
    // The two waits add up to 1850 ms. The outline must still be hidden at 1700 and be there at
    // 2000.
    ContentClock::Step(1700);
    EXPECT_FALSE(scene->GetHotSpot("RAINBOW")->Transform()->Visible());
    ContentClock::Step(300);
    EXPECT_TRUE(scene->GetHotSpot("RAINBOW")->Transform()->Visible());
    EXPECT_TRUE(scene->GetFinalThought("RAINBOW")->Transform()->Visible());
    EXPECT_FLOAT_EQ(scene->m_rainbowArc->Transform()->m_Alpha, 1.0f);
  }
  // ... and at once when the cloud's placement is restored.
  {
    Record().SetToLevel(1);
    Record().ResetThoughtNodeStates();
    Record().SetThoughtNodePlaced(0);
    VignetteHost host(kBoardFile);
    // No clock step and no Open here: the restored placement has to show the outline as part of
    // starting the scene, without the 1850 ms wait of a fresh placement.
    auto* scene = static_cast<TChalkboardScene1*>(host.As<TLChalkboardVignette>("Chalkboard")->Scenes(1));
    EXPECT_TRUE(scene->GetHotSpot("RAINBOW")->Transform()->Visible());
    EXPECT_FLOAT_EQ(scene->m_rainbowArc->Transform()->m_Alpha, 1.0f);
  }
  // Scene 3: the middle windmill stands still until its island is placed.
  {
    Record().SetToLevel(3);
    Record().ResetThoughtNodeStates();
    VignetteHost host(kBoardFile);
    TLChalkboardVignette* board = Open(host);
    auto* scene = static_cast<TChalkboardScene3*>(board->Scenes(3));
    // The front windmill serves as the control. It has turned in the same 500 ms, so the 0 of the
    // middle one means that it is standing still and not that no time has passed.
    ContentClock::Step(500);
    EXPECT_FLOAT_EQ(scene->m_mgWindmill->Transform()->Rotation(), 0.0f);
    EXPECT_GT(scene->m_fgWindmill->Transform()->Rotation(), 0.0f);
    PlaceByHand(scene, "MGISLAND");
    ContentClock::Step(500);
    EXPECT_GT(scene->m_mgWindmill->Transform()->Rotation(), 0.0f);
  }
  // Scene 4: the pumpkin outline after the hat's scarecrow sequence; a crow shows its tip.
  {
    Record().SetToLevel(4);
    Record().ResetThoughtNodeStates();
    VignetteHost host(kBoardFile);
    TLChalkboardVignette* board = Open(host);
    auto* scene = static_cast<TChalkboardScene4*>(board->Scenes(4));
    EXPECT_FALSE(scene->GetHotSpot("PUMPKIN")->Transform()->Visible());
    int x = 0, y = 0;
    ContentMouse::NodeCentre(scene->m_crows[1], x, y);
    ContentMouse::Click(x, y);
    EXPECT_EQ(TipShown(), "PUZZLE_Chalkboard_CrowsInWay");
    PlaceByHand(scene, "HAT");
    // The sequence is bracketed between 400 and 1100 ms after the hat is placed. The pumpkin can
    // be put down only after that, because its outline is hidden before.
    ContentClock::Step(400);
    EXPECT_FALSE(scene->GetHotSpot("PUMPKIN")->Transform()->Visible());
    ContentClock::Step(700);
    EXPECT_TRUE(scene->GetHotSpot("PUMPKIN")->Transform()->Visible());
    EXPECT_TRUE(scene->m_blink->Transform()->Visible());
    EXPECT_EQ(scene->m_crows[0]->CurrentVisualName(), "GitOuttaHereCrow");
    PlaceByHand(scene, "PUMPKIN");
    ContentClock::Step(600);
    EXPECT_FLOAT_EQ(scene->m_pumpkinFace->Transform()->m_Alpha, -1.0f) << "the face glows in";
  }
  // Scene 5: the child outlines after the disc; the heart with the last of the three.
  for (const std::vector<std::string>& order :
       {std::vector<std::string>{"Child1Beacon", "Child2Beacon", "DADDY"},
        std::vector<std::string>{"DADDY", "Child2Beacon", "Child1Beacon"}}) {
    SCOPED_TRACE(order.front());
    Record().SetToLevel(5);
    Record().ResetThoughtNodeStates();
    VignetteHost host(kBoardFile);
    TLChalkboardVignette* board = Open(host);
    auto* scene = static_cast<TChalkboardScene5*>(board->Scenes(5));
    EXPECT_FALSE(scene->GetHotSpot("Child1Beacon")->Transform()->Visible());
    ContentClock::Step(1000);
    EXPECT_LT(scene->m_disk->Transform()->Rotation(), 0.0f) << "the disc turns towards smaller angles";
    PlaceByHand(scene, "DiscPiece");
    EXPECT_TRUE(Record().GetThoughtNodePlaced(1)) << "placed on the turning disc";
    EXPECT_TRUE(scene->GetHotSpot("Child1Beacon")->Transform()->Visible());
    EXPECT_TRUE(scene->GetFinalThought("Child2Beacon")->Transform()->Visible());
    // Both orders must give the same result, so the heart depends on all three being placed and
    // not on a particular one coming last. It is checked as hidden before each placement,
    // including the third, and must appear with that third one without any time passing.
    for (size_t k = 0; k < order.size(); ++k) {
      EXPECT_FALSE(scene->GetHotSpot("Heart")->Transform()->Visible()) << k;
      PlaceByHand(scene, order[k]);
    }
    EXPECT_TRUE(scene->GetHotSpot("Heart")->Transform()->Visible());
    EXPECT_TRUE(scene->GetFinalThought("Heart")->Transform()->Visible());
  }
  // Scene 6: the shadow heads' outlines once the shadows have faded in after the intro.
  {
    Record().SetToLevel(6);
    Record().ResetThoughtNodeStates();
    VignetteHost host(kBoardFile);
    TLChalkboardVignette* board = Open(host);
    auto* scene = static_cast<TChalkboardScene6*>(board->Scenes(6));
    // Together with the 100 ms from Open this is 2400 ms into the scene, with the bubble and the
    // outlines still hidden. The next step reaches 4000 ms, when both must be visible.
    ContentClock::Step(2300);
    EXPECT_FALSE(scene->GetHotSpot("LeftShadowHead")->Transform()->Visible());
    EXPECT_FALSE(scene->Bubble()->Transform()->Visible());
    ContentClock::Step(1600);
    for (TCHHotSpot* spot : scene->HotSpots()) EXPECT_TRUE(spot->Transform()->Visible()) << spot->Name();
    EXPECT_FLOAT_EQ(scene->m_mg->Transform()->m_Alpha, 1.0f);
    EXPECT_TRUE(scene->Bubble()->Transform()->Visible());
  }
  // Scene 7: the tower shows the girl.
  {
    Record().SetToLevel(7);
    Record().ResetThoughtNodeStates();
    VignetteHost host(kBoardFile);
    TLChalkboardVignette* board = Open(host);
    auto* scene = static_cast<TChalkboardScene7*>(board->Scenes(7));
    EXPECT_FLOAT_EQ(scene->m_iris->Transform()->m_Alpha, 0.0f);
    PlaceByHand(scene, "TOWER");
    EXPECT_FLOAT_EQ(scene->m_iris->Transform()->m_Alpha, 1.0f);
  }
}

TEST_F(ChalkWorld, TwoBalloonsNameTheirEmittersWithConsecutiveNumbers) {
  TCHBalloon first, second;
  const std::string a = first.SmokeEmitterName(), b = second.SmokeEmitterName();
  ASSERT_EQ(a.rfind("smoke", 0), 0u);
  ASSERT_EQ(b.rfind("smoke", 0), 0u);
  // Just the difference is checked, because balloons built earlier in the same process may have
  // used up numbers already. Cutting off the five letters of "smoke" leaves the number, and the
  // fire emitter of the same balloon must carry that number too.
  EXPECT_EQ(std::stoi(b.substr(5)), std::stoi(a.substr(5)) + 1);
  EXPECT_EQ(second.FireEmitterName(), "fire" + b.substr(5));
  // A final thought without a finished drawing only fades its outline out.
  TCHFinalThought outlineOnly("data\\Art\\Chapter2\\Chalkboard_World\\Scene1\\basketOutline.png", "");
  outlineOnly.RevealFinale();
  ContentClock::Step(700);
  EXPECT_FLOAT_EQ(outlineOnly.Outline()->Transform()->m_Alpha, 0.0f);
  EXPECT_EQ(outlineOnly.Finale()->GetCurrentVisualWidth(), 0);
}

}  // namespace
}  // namespace content_test
