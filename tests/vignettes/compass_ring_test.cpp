// The compass ring in a small real world (no screen set hosts it, so it is built on its
// own): a press swaps a piece with the piece in the next place of its ring and nothing
// else; six presses carry it round its ring back home. A new record starts solved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/chapter1_more_records.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/compass_ring.h"

namespace content_test::compass_ring_test {
namespace {

// A click on the middle of the picture as it shows (a centred anchor is not in the node's
// matrix: its picture's middle is).
void ClickPicture(TSceneNode* node) {
  const TVec3 at = node->WorldMatrix().GetTransform(
      TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
  ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
}

class CompassWorld : public ContentWorld {
 protected:
  CompassWorld() {
    art.Manifest("vignettes");
    art.Manifest("chapter1_more");
    art.Declare("data/Art/levels/shipwreck.jpg", 1024, 768);
    sounds = {"SFX_OpenVig"};
    screenSets = {{"SHIPWRECK", "data\\Shipwreck.level", "data\\Art\\levels\\shipwreck.jpg", {}, "SHIPWRECK", {}}};
  }
  void SetUp() override {
    ContentWorld::SetUp();
    if (HasFatalFailure()) return;
    Enter("SHIPWRECK");
  }
  TCompassVignetteSaveState& State() { return Record<TCompassVignetteSaveState>(ECompassVignette); }
  static std::vector<int32_t> Places(const TCompassVignetteSaveState& record) {
    std::vector<int32_t> places;
    for (int32_t piece = 0; piece < 18; ++piece) places.push_back(record.GetPosID(piece));
    return places;
  }
  static std::vector<int32_t> Solved() {
    std::vector<int32_t> places;
    for (int32_t piece = 0; piece < 18; ++piece) places.push_back(piece);
    return places;
  }
  // Every piece hangs under the node of its recorded place, turned as that place.
  static void ExpectShownAsRecorded(TCompassVignette* compass) {
    for (int32_t piece = 0; piece < 18; ++piece) {
      const int32_t place = compass->m_saveState->GetPosID(piece);
      ASSERT_GE(place, 0);
      TCompassPiece* node = compass->m_pieces[static_cast<size_t>(piece)];
      EXPECT_EQ(node->GetParent(), compass->m_posNode[static_cast<size_t>(place)]) << piece;
      // Turns are kept within -180 .. 180.
      EXPECT_NEAR(std::remainder(node->Transform()->Rotation() - compass->m_posRot[static_cast<size_t>(place)], 360.0f),
                  0.0f, 0.001f)
          << piece;
    }
  }
};

TEST_F(CompassWorld, APressSwapsExactlyTwoPiecesAndSixCarryOneRoundItsRing) {
  EXPECT_EQ(RecordBytes(State()), HexBytes(kFreshVignetteBase)) << "the base only";
  EXPECT_EQ(Places(State()), Solved()) << "a new record starts solved";
  struct Row {
    const char* name;
    int32_t piece;
    int presses;
    std::vector<std::pair<int32_t, int32_t>> moved;  // piece, place; every other piece at home
  };
  const Row rows[] = {
      {"one press on a red piece", 15, 1, {{15, 7}, {7, 15}}},
      {"one press on the last place of a ring wraps to its first", 4, 1, {{4, 17}, {17, 4}}},
      {"one press on the turned place", 1, 1, {{1, 10}, {10, 1}}},
      {"six presses: home again, the rest one place back", 15, 6, {{7, 0}, {2, 7}, {12, 2}, {9, 12}, {0, 9}}},
      {"six presses on a green piece", 8, 6, {{14, 3}, {5, 14}, {11, 5}, {16, 11}, {3, 16}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    State().CompletePosID();
    VignetteHost host(ECompassVignette);
    auto* compass = host.As<TCompassVignette>("CompassVignette");
    ASSERT_NE(compass, nullptr);
    EXPECT_EQ(compass->m_saveState, &State());
    ExpectShownAsRecorded(compass);
    host.Open("CompassVignette");
    ContentClock::Step(400);
    for (int i = 0; i < row.presses; ++i) ClickPicture(compass->m_pieces[static_cast<size_t>(row.piece)]);
    std::vector<int32_t> expected = Solved();
    for (const auto& [piece, place] : row.moved) expected[static_cast<size_t>(piece)] = place;
    EXPECT_EQ(Places(State()), expected);
    ExpectShownAsRecorded(compass);
    EXPECT_FALSE(State().m_Completed) << "no completion test";
    host.Close("CompassVignette");
    ContentClock::Step(500);
  }
}

TEST_F(CompassWorld, TheRecordAnswersItsRingQuestions) {
  const TCompassVignetteSaveState& record = State();
  struct Row {
    int32_t place, next;
  };
  for (const Row& row : {Row{15, 7}, Row{0, 15}, Row{3, 8}, Row{4, 17}, Row{1, 10}, Row{18, -1}, Row{-1, -1}}) {
    SCOPED_TRACE(row.place);
    EXPECT_EQ(record.NextPos(row.place), row.next);
  }
  EXPECT_EQ(record.GetNextPieceID(0), 15);
  EXPECT_EQ(record.GetPieceID(18), -1);
}

TEST_F(CompassWorld, HoverLightsThePieceAndTheOneItWouldSwapWith) {
  VignetteHost host(ECompassVignette);
  auto* compass = host.As<TCompassVignette>("CompassVignette");
  ASSERT_NE(compass, nullptr);
  host.Open("CompassVignette");
  ContentClock::Step(400);
  TCompassPiece* piece9 = compass->m_pieces[9];
  const TVec3 at = piece9->WorldMatrix().GetTransform(
      TVec3(piece9->GetCurrentVisualWidth() / 2.0f, piece9->GetCurrentVisualHeight() / 2.0f, 0));
  ContentMouse::MoveTo(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
  for (int32_t piece = 0; piece < 18; ++piece)
    EXPECT_EQ(compass->m_pieces[static_cast<size_t>(piece)]->Transform()->Alpha(), piece == 9 || piece == 0 ? -1.0f : 1.0f)
        << piece;
  ContentMouse::MoveTo(100, 700);
  EXPECT_EQ(compass->m_pieces[9]->Transform()->Alpha(), 1.0f);
  EXPECT_EQ(compass->m_pieces[0]->Transform()->Alpha(), 1.0f);
}

}  // namespace
}  // namespace content_test::compass_ring_test
