// The hex aim in a small real world (no screen set hosts it, so it is built on its own):
// two selected tiles swap in the next frame and the needles turn to their targets; the
// board is solved when every linked pair lies on neighbouring places, which tips,
// completes and closes it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/chapter1_more_records.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/hex_aim.h"

namespace content_test::hex_aim_test {
namespace {

using TPlaces = std::array<EHexLocation, 7>;  // by tile

// A click on the middle of the picture as it shows (a centred anchor is not in the node's
// matrix: its picture's middle is).
void ClickPicture(TSceneNode* node) {
  const TVec3 at = node->WorldMatrix().GetTransform(
      TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
  ContentMouse::Click(static_cast<int>(at.m_X + 0.5f), static_cast<int>(at.m_Y + 0.5f));
}

class HexAimWorld : public ContentWorld {
 protected:
  HexAimWorld() {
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
  THexAimSaveState& State() { return Record<THexAimSaveState>(EHexAim); }
  static TPlaces Places(const THexAimSaveState& record) {
    TPlaces places{};
    for (int32_t tile = 0; tile < 7; ++tile) places[static_cast<size_t>(tile)] = record.GetHexLocation(tile);
    return places;
  }
};

TEST_F(HexAimWorld, SolvedExactlyWhenTheCentreTileSitsMidRingWithTheChainInOrder) {
  struct Row {
    const char* name;
    TPlaces places;
    bool solved;
  };
  const Row rows[] = {
      {"the start", {HEX_TopLeft, HEX_TopRight, HEX_BottomCenter, HEX_TopCenter, HEX_Center, HEX_BottomRight, HEX_BottomLeft},
       false},
      {"the chain clockwise from the top left",
       {HEX_TopLeft, HEX_TopCenter, HEX_TopRight, HEX_BottomLeft, HEX_BottomCenter, HEX_BottomRight, HEX_Center}, true},
      {"the chain the other way round",
       {HEX_TopLeft, HEX_BottomLeft, HEX_BottomCenter, HEX_TopCenter, HEX_TopRight, HEX_BottomRight, HEX_Center}, true},
      {"the chain from another place",
       {HEX_TopCenter, HEX_TopRight, HEX_BottomRight, HEX_TopLeft, HEX_BottomLeft, HEX_BottomCenter, HEX_Center}, true},
      {"the linked tile 6 on the ring",
       {HEX_Center, HEX_TopCenter, HEX_TopRight, HEX_BottomLeft, HEX_BottomCenter, HEX_BottomRight, HEX_TopLeft}, false},
      {"two neighbours of the chain swapped",
       {HEX_TopLeft, HEX_TopRight, HEX_TopCenter, HEX_BottomLeft, HEX_BottomCenter, HEX_BottomRight, HEX_Center}, false},
      {"a tile off the board",
       {HEX_NULL, HEX_TopCenter, HEX_TopRight, HEX_BottomLeft, HEX_BottomCenter, HEX_BottomRight, HEX_Center}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    THexAimSaveState record;
    for (int32_t tile = 0; tile < 7; ++tile) record.SetHexLocation(tile, row.places[static_cast<size_t>(tile)]);
    EXPECT_EQ(record.IsComplete(), row.solved);
  }
  // The neighbours: the centre all six, the ring its two beside, nothing for no place.
  EXPECT_TRUE(AreAdjacentLocations(HEX_Center, HEX_BottomLeft));
  EXPECT_TRUE(AreAdjacentLocations(HEX_BottomLeft, HEX_TopLeft));
  EXPECT_TRUE(AreAdjacentLocations(HEX_TopRight, HEX_BottomRight));
  EXPECT_FALSE(AreAdjacentLocations(HEX_TopLeft, HEX_TopRight));
  EXPECT_FALSE(AreAdjacentLocations(HEX_BottomCenter, HEX_TopCenter));
  EXPECT_FALSE(AreAdjacentLocations(HEX_NULL, HEX_Center));
  EXPECT_FALSE(AreAdjacentLocations(HEX_Center, HEX_Center));
}

TEST_F(HexAimWorld, TwoSelectedTilesSwapInTheNextFrameAndTheSolvingSwapCompletesAndCloses) {
  VignetteHost host(EHexAim);
  auto* board = host.As<THexAimVignette>("HexAim");
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->m_saveState, &State());
  host.Open("HexAim");
  ContentClock::Step(400);
  // The same tile twice: it swaps with itself, nothing moves and its grey goes.
  ClickPicture(board->GetHex(3));
  EXPECT_FLOAT_EQ(board->GetHex(3)->Transform()->Red(), 0.2f) << "selected";
  ClickPicture(board->GetHex(3));
  ContentClock::Frame();
  EXPECT_EQ(Places(State()), Places(THexAimSaveState()));
  EXPECT_FLOAT_EQ(board->GetHex(3)->Transform()->Red(), 1.0f);

  // Four swaps solve it: 4 and 6 (the linked-to-all tile to the centre), then 3 with 1, 2
  // and 4 in turn.
  const std::pair<int32_t, int32_t> swaps[] = {{4, 6}, {3, 1}, {3, 2}, {3, 4}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto [a, b] = swaps[i];
    const EHexLocation placeA = State().GetHexLocation(a), placeB = State().GetHexLocation(b);
    ClickPicture(board->GetHex(a));
    ClickPicture(board->GetHex(b));
    ContentClock::Frame();
    EXPECT_EQ(State().GetHexLocation(a), placeB);
    EXPECT_EQ(State().GetHexLocation(b), placeA);
    EXPECT_EQ(board->GetHex(a)->GetParent(), board->GetHexSnap(placeB));
    EXPECT_EQ(State().m_Completed, i == 3);
    if (i < 3) {
      EXPECT_TRUE(host.IsOpen("HexAim"));
      ContentClock::Step(1500);  // the needles' delay and turns
    }
  }
  EXPECT_EQ(TipShown(), "SUCCESS");
  ContentClock::Step(500);
  EXPECT_FALSE(host.IsOpen("HexAim"));
  EXPECT_EQ(RecordBytes(State()).substr(0, 18), HexBytes("01 00 00 00 00 00 00 60 6A 47 00 00 01 02 03 04 05 06"));
}

TEST_F(HexAimWorld, TheNeedlesPointAtTheirLinkedTilesAndTurnAfterASwap) {
  VignetteHost host(EHexAim);
  auto* board = host.As<THexAimVignette>("HexAim");
  ASSERT_NE(board, nullptr);
  // The angle from the tile's place to its target's, 0 straight up, 90 to the right.
  auto expected = [&](int32_t tile, int32_t target) {
    const TVec3& from = board->GetHexSnap(State().GetHexLocation(tile))->Transform()->m_Position;
    const TVec3& to = board->GetHexSnap(State().GetHexLocation(target))->Transform()->m_Position;
    return std::atan2(to.m_X - from.m_X, -(to.m_Y - from.m_Y)) * 180.0 / 3.14159265358979;
  };
  auto expectPointing = [&] {
    for (THexAimHex* hex : board->m_hexes) {
      EXPECT_EQ(hex->m_needles.size(), hex->m_hexID == 6 ? 6u : 3u) << hex->m_hexID;
      for (THexAimNeedle* needle : hex->m_needles)
        EXPECT_NEAR(std::remainder(needle->Transform()->Rotation() - expected(hex->m_hexID, needle->m_target), 360.0),
                    0.0, 0.5)
            << hex->m_hexID << " -> " << needle->m_target;
    }
  };
  expectPointing();
  host.Open("HexAim");
  ContentClock::Step(400);
  ClickPicture(board->GetHex(4));
  ClickPicture(board->GetHex(6));
  ContentClock::Step(1600);
  expectPointing();
}

}  // namespace
}  // namespace content_test::hex_aim_test
