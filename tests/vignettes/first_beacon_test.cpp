// The first beacon's lamp in a small real world: the first build's shuffle, swaps and
// turns clicked on the pegs and written to the record as they start, the glyph letters,
// the win by play and by skip, and a solved record built on a helper thread.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "content/record_table.h"
#include "core/records/beacon_staff_records.h"
#include "core/screen_state.h"
#include "platform/random.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"
#include "vignettes/first_beacon.h"

namespace content_test {
namespace {

// Drives the lamp puzzle through its save record: a test writes or resets the record, builds the
// vignette from its level, and mostly opens it, clicks pegs and steps the clock. It then compares
// the scene nodes with the record, the globals and the cutscene request. A build reads the record,
// so the record and the random seed must be set before the host is made. Angles here are listed by
// slot, while the record's two arrays are indexed by piece; the two orders agree only when piece s
// sits in slot s.
constexpr std::array<float, 6> kPlaceAngles = {-60, 0, 60, 120, 180, -120};

// Sends the angle through a real transform, so expected values are wrapped by the same code as the
// nodes' and can be compared exactly. 300 comes back as -60 and -181 as 179.
float Wrap(float degrees) {
  TTransform t;
  t.SetRotation(degrees);
  return t.Rotation();
}

// Fixture for the lamp tests. The constructor only fills in the art, sounds, task file and screen
// set; googletest runs it before SetUp, so they are in place when the base world starts.
class BeaconWorld : public ContentWorld {
 protected:
  BeaconWorld() {
    art.Manifest("vignettes");
    art.Manifest("beacon_staff");
    art.Declare("data/Art/levels/beacontest.jpg", 1024, 768);
    sounds = {"SFX_PieceRotate", "SFX_GlyphGlow"};
    // The win is checked through this task step, so both labels must match the ones passed to
    // TaskStepDone in the tests below.
    files["data/Tasks.xml"] =
        "<Tasks><Task label=\"TASK_LIGHT_BEACON_1\"><Step label=\"SOLVE_BEACON_PUZZLE\"/></Task></Tasks>";
    screenSets = {{"BEACONTEST", "data\\BeaconTest.level", "data\\Art\\levels\\beacontest.jpg", {}, "Main", {}}};
    UseTestTune();
  }
  void SetUp() override {
    ContentWorld::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the screen set would be entered in a half-made world.
    if (HasFatalFailure()) return;
    Enter("BEACONTEST");
  }
  // This name hides the base template, hence the qualified call. It returns a reference, so tests
  // edit the live record in place.
  TFirstBeaconSaveState& Record() { return ContentWorld::Record<TFirstBeaconSaveState>(EFirstBeacon); }
  // A record already shuffled: piece p in slots[p] at angles[p].
  void SetRecord(const std::array<int32_t, 6>& slots, const std::array<float, 6>& angles) {
    TFirstBeaconSaveState& record = Record();
    // Marks the lamp as already shuffled, so the next build lays out these places instead of
    // drawing new ones.
    record.m_Opened = true;
    record.m_slotID = slots;
    record.m_Orientation = angles;
    // Clears completion, so even a solved layout still has its win to come.
    record.SetCompleted(false);
  }
  static void Open(VignetteHost& host) {
    host.Open("FirstBeacon");
    // The clock must move after opening: a win owed by a solved record is paid in an update, not
    // in the build.
    ContentClock::Step(100, 20);
  }
  // A click on the middle of the node's picture as it shows.
  static void ClickPicture(TSceneNode* node) {
    // Takes the picture's centre through the world matrix, so the click lands on the node wherever
    // it has been moved or turned, and then rounds to the nearest pixel.
    const TVec3 at = node->WorldMatrix().GetTransform(
        TVec3(node->GetCurrentVisualWidth() / 2.0f, node->GetCurrentVisualHeight() / 2.0f, 0));
    ContentMouse::Click(static_cast<int>(std::lround(at.m_X)), static_cast<int>(std::lround(at.m_Y)));
  }
  // Lists the piece found in each slot, which is the inverse of the record's m_slotID, the slot of
  // each piece. Slots {3, 0, 5, 1, 2, 4} therefore read back here as {1, 3, 4, 0, 5, 2}.
  static std::vector<int32_t> PiecesBySlot(const TFirstBeaconVignette& beacon) {
    std::vector<int32_t> ids;
    for (const TBeaconPiece* piece : beacon.m_InnerPieces) ids.push_back(piece->m_PieceID);
    return ids;
  }
  static std::vector<float> LetterAlphas(const TFirstBeaconVignette& beacon) {
    std::vector<float> alphas;
    for (const TSceneNode* letter : beacon.m_Letters) alphas.push_back(letter->Transform()->Alpha());
    return alphas;
  }
};

// The permutation the shuffle draws from the seed on a fresh lamp (piece s in slot s),
// drawn again while it is the solved one.
std::vector<int32_t> ExpectedShuffle(uint32_t seed) {
  RandSeed(seed);
  // A rejected draw goes on with the same random sequence; seeding again here would repeat the
  // solved draw for ever.
  for (;;) {
    std::vector<int32_t> pool = {0, 1, 2, 3, 4, 5}, bySlot;
    while (!pool.empty()) {
      // One draw per slot with a shrinking range, 6 down to 1. The final Random(1) has only one
      // outcome but still counts as a draw, so it must stay for the sequence to match after a
      // redraw.
      const int32_t k = Random(static_cast<int32_t>(pool.size()));
      bySlot.push_back(pool[static_cast<size_t>(k)]);
      // Erasing keeps the rest in order, and the next index depends on that: drawing index 2 twice
      // takes piece 2 and then piece 3.
      pool.erase(pool.begin() + k);
    }
    if (bySlot != std::vector<int32_t>{0, 1, 2, 3, 4, 5}) return bySlot;
  }
}

// A seed whose first draw is the solved lamp.
uint32_t SolvedFirstSeed() {
  for (uint32_t seed = 1;; ++seed) {
    RandSeed(seed);
    bool identity = true;
    // Index 0 takes the front of a pool that is still in order, so six zeros in a row give pieces
    // 0 to 5 in their own slots. With even draws that is one seed in 720 on average, so the search
    // is short.
    for (int32_t n = 6; n >= 1; --n) identity = Random(n) == 0 && identity;
    if (identity) return seed;
  }
}

TEST_F(BeaconWorld, TheFirstBuildShufflesThePiecesButEachPlaceKeepsItsAngle) {
  std::set<std::vector<int32_t>> seen;
  for (uint32_t seed : {3u, 17u, 99u, 1234u}) {
    SCOPED_TRACE(seed);
    // Puts back a blank record. The previous pass left it opened, and a second build would then
    // restore that lamp rather than shuffle.
    FromBytes(Record(), RecordBytes(TFirstBeaconSaveState()));
    RandSeed(seed);
    VignetteHost host("data\\Ch2BeaconVignette.level");
    auto* beacon = host.As<TFirstBeaconVignette>("FirstBeacon");
    ASSERT_NE(beacon, nullptr);
    seen.insert(PiecesBySlot(*beacon));
    const TFirstBeaconSaveState& record = Record();
    EXPECT_TRUE(record.m_Opened);
    EXPECT_TRUE(record.SlotsArePermutation());
    for (int32_t slot = 0; slot < 6; ++slot) {
      const TBeaconPiece* piece = beacon->m_InnerPieces[static_cast<size_t>(slot)];
      // The angle goes with the slot, not with the piece that landed there. After a shuffle the
      // angles are thus all correct and the lamp is unsolved only because pieces are misplaced.
      const float angle = Wrap(kPlaceAngles[static_cast<size_t>(slot)]);
      EXPECT_EQ(piece->m_SlotID, slot);
      EXPECT_EQ(record.GetID(piece->m_PieceID), slot);
      EXPECT_EQ(record.GetOrientation(piece->m_PieceID), angle) << "the place's angle";
      EXPECT_EQ(piece->Transform()->Rotation(), angle);
      EXPECT_EQ(piece->Transform()->Position().m_X, TFirstBeaconVignette::GetPosition(slot).m_X);
      EXPECT_EQ(piece->Transform()->Position().m_Y, TFirstBeaconVignette::GetPosition(slot).m_Y);
    }
    EXPECT_FALSE(beacon->AllSlotsRight());
  }
  // Asks for three different lamps out of four seeds, which leaves room for one chance repeat.
  EXPECT_GE(seen.size(), 3u) << "the seeds draw different lamps";
}

TEST_F(BeaconWorld, AShuffleThatDrawsTheSolvedLampDrawsAgain) {
  // Built solved (not opened, so nothing runs), then shuffled from seeds whose first draw
  // keeps every piece in place, and from others.
  for (uint32_t seed : {SolvedFirstSeed(), 5u, 42u}) {
    SCOPED_TRACE(seed);
    // ShuffleUnsolved has to start from piece s in slot s, since ExpectedShuffle starts its pool
    // in that order.
    SetRecord({0, 1, 2, 3, 4, 5}, kPlaceAngles);
    VignetteHost host("data\\Ch2BeaconVignette.level");
    auto* beacon = host.As<TFirstBeaconVignette>("FirstBeacon");
    ASSERT_NE(beacon, nullptr);
    ASSERT_TRUE(beacon->AllSlotsRight());
    const std::vector<int32_t> expected = ExpectedShuffle(seed);
    // ExpectedShuffle has used up draws from this seed, so it is set again for the shuffle under
    // test to see the same sequence.
    RandSeed(seed);
    beacon->ShuffleUnsolved();
    EXPECT_EQ(PiecesBySlot(*beacon), expected);
    EXPECT_FALSE(beacon->AllSlotsRight());
  }
}

TEST_F(BeaconWorld, ASavedLampIsRebuiltExactlyAndAnUnreadableOneIsShuffledAfresh) {
  SetRecord({3, 0, 5, 1, 2, 4}, {37.5f, -181.0f, 0.25f, 120.0f, 300.0f, -90.0f});
  {
    VignetteHost host("data\\Ch2BeaconVignette.level");
    auto* beacon = host.As<TFirstBeaconVignette>("FirstBeacon");
    ASSERT_NE(beacon, nullptr);
    // Piece 1 is in slot 0, piece 3 in slot 1, piece 4 in slot 2, and so on. The next three checks
    // look nodes up by slot: slot 3 holds piece 0 at 37.5, slot 0 holds piece 1, and slot 2 holds
    // piece 4.
    EXPECT_EQ(PiecesBySlot(*beacon), (std::vector<int32_t>{1, 3, 4, 0, 5, 2}));
    EXPECT_EQ(beacon->m_InnerPieces[3]->Transform()->Rotation(), 37.5f);
    EXPECT_EQ(beacon->m_InnerPieces[0]->Transform()->Rotation(), 179.0f) << "wrapped";
    EXPECT_EQ(beacon->m_InnerPieces[2]->Transform()->Rotation(), -60.0f) << "wrapped";
    EXPECT_EQ(Record().GetOrientation(0), 37.5f) << "the record is left as saved";
  }
  // A place held twice cannot be laid out.
  SetRecord({0, 0, 2, 3, 4, 9}, kPlaceAngles);
  // Besides the doubled slot 0, piece 5 claims slot 9, outside 0 to 5, and slots 1 and 5 are
  // empty. The build must log this and replace the record with a fresh shuffle.
  VignetteHost host("data\\Ch2BeaconVignette.level");
  auto* beacon = host.As<TFirstBeaconVignette>("FirstBeacon");
  ASSERT_NE(beacon, nullptr);
  EXPECT_TRUE(Record().SlotsArePermutation());
  EXPECT_TRUE(Record().m_Opened);
  EXPECT_FALSE(beacon->AllSlotsRight());
  EXPECT_TRUE(Logged("does not hold each place once"));
}

TEST_F(BeaconWorld, PegsSwapNeighboursByHalfTurnsAndTheTopPegTurnsByAThirdRecordedAtTheStart) {
  // Piece p in slot (p + 1) % 6, each at its new place's angle: nothing is right.
  const std::array<int32_t, 6> slots = {1, 2, 3, 4, 5, 0};
  std::array<float, 6> angles{};
  // Looks the angle up by the slot the piece is in, since the record wants it by piece: piece 5
  // sits in slot 0 and gets -60.
  for (size_t p = 0; p < 6; ++p) angles[p] = kPlaceAngles[static_cast<size_t>(slots[p])];
  const struct {
    int32_t peg;  // 0..5, 6 the top peg
    int32_t left, right;  // the slots it moves (right -1: a turn)
    // Outer peg p exchanges slot p with the one before it, wrapping round, so peg 0 pairs slots 0
    // and 5. The top peg moves nothing and turns the piece in slot 4 by 120.
    float degrees;
  } rows[] = {{1, 1, 0, 180}, {0, 0, 5, 180}, {3, 3, 2, 180}, {6, 4, -1, 120}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.peg);
    SetRecord(slots, angles);
    VignetteHost host("data\\Ch2BeaconVignette.level");
    auto* beacon = host.As<TFirstBeaconVignette>("FirstBeacon");
    ASSERT_NE(beacon, nullptr);
    Open(host);
    // The pieces are picked up before the click because m_InnerPieces is ordered by slot and
    // changes with the swap; afterwards the same index may give the other piece.
    TBeaconPiece* left = beacon->m_InnerPieces[static_cast<size_t>(row.left)];
    TBeaconPiece* right = row.right >= 0 ? beacon->m_InnerPieces[static_cast<size_t>(row.right)] : nullptr;
    const float leftStart = left->Transform()->Rotation();
    const float rightStart = right != nullptr ? right->Transform()->Rotation() : 0.0f;
    const int32_t plays = SoundPlayNumber("SFX_PieceRotate");
    TSceneNode* peg = row.peg < 6 ? static_cast<TSceneNode*>(beacon->m_PivotPoints[static_cast<size_t>(row.peg)])
                                  : beacon->m_PivotPointOne;
    ClickPicture(peg);

    // Written as the move starts; the pegs rest and the neighbours hide while it runs.
    EXPECT_GT(SoundPlayNumber("SFX_PieceRotate"), plays);
    // In a swap the left piece ends in the right one's slot; in a turn it stays where it is.
    const int32_t leftEnd = right != nullptr ? row.right : row.left;
    EXPECT_EQ(Record().GetID(left->m_PieceID), leftEnd);
    // The record takes the plain sum while the node shows it wrapped: the piece in slot 3 goes
    // from 120 to a recorded 300 and lands at -60.
    EXPECT_EQ(Record().GetOrientation(left->m_PieceID), leftStart + row.degrees);
    if (right != nullptr) {
      EXPECT_EQ(Record().GetID(right->m_PieceID), row.left);
      EXPECT_EQ(Record().GetOrientation(right->m_PieceID), rightStart + row.degrees);
    }
    EXPECT_FALSE(peg->m_IsExecutingMouseEvents);
    // The hidden neighbour is the next peg round, so peg 3 hides peg 4. The top peg hides peg 4,
    // the one at the slot it turns.
    const size_t neighbour = row.peg < 6 ? static_cast<size_t>((row.peg + 1) % 6) : 4;
    EXPECT_FALSE(beacon->m_PivotPoints[neighbour]->Transform()->Visible());
    ContentClock::Step(500, 20);
    EXPECT_NE(left->Transform()->Rotation(), Wrap(leftStart + row.degrees)) << "still on its way";

    // Together with the 500 above this makes 1100, enough for the move to have ended; the later
    // tests step 1100 per move for the same reason.
    ContentClock::Step(600, 20);
    EXPECT_EQ(left->Transform()->Rotation(), Wrap(leftStart + row.degrees)) << "landed exactly";
    EXPECT_EQ(left->Transform()->Position().m_X, TFirstBeaconVignette::GetPosition(leftEnd).m_X);
    EXPECT_EQ(left->Transform()->Position().m_Y, TFirstBeaconVignette::GetPosition(leftEnd).m_Y);
    EXPECT_EQ(beacon->m_InnerPieces[static_cast<size_t>(leftEnd)], left);
    if (right != nullptr) {
      EXPECT_EQ(right->Transform()->Rotation(), Wrap(rightStart + row.degrees));
      EXPECT_EQ(right->Transform()->Position().m_X, TFirstBeaconVignette::GetPosition(row.left).m_X);
      EXPECT_EQ(right->Transform()->Position().m_Y, TFirstBeaconVignette::GetPosition(row.left).m_Y);
      EXPECT_EQ(beacon->m_InnerPieces[static_cast<size_t>(row.left)], right);
      EXPECT_EQ(right->m_SlotID, row.left);
    }
    EXPECT_TRUE(peg->m_IsExecutingMouseEvents);
    EXPECT_TRUE(beacon->m_PivotPoints[neighbour]->Transform()->Visible());
    // The swap of slots 0 and 1 does bring piece 0 home, but at 0 + 180 rather than -60, and the
    // others are still misplaced, so no row can win.
    EXPECT_FALSE(Record().Completed());
  }
}

TEST_F(BeaconWorld, TheLettersOfRightPlacesShowLitAtOnceWhenBuiltWithoutTheirSound) {
  // Identity places; a wrong slot is turned a sixth away from its angle.
  auto anglesWith = [](std::set<int> right, float topAngle) {
    std::array<float, 6> a{};
    // Slots in the set get their exact angle and the others 60 more, far outside the tolerance, so
    // only the chosen places can light letters.
    for (int s = 0; s < 6; ++s) a[static_cast<size_t>(s)] = kPlaceAngles[static_cast<size_t>(s)] + (right.count(s) ? 0.0f : 60.0f);
    if (right.count(4)) a[4] = topAngle;
    return a;
  };
  const struct {
    const char* name;
    std::set<int> right;
    float topAngle;
    // Expected alpha by letter. Place 2 lights the first letter, place 3 the second, place 4 the
    // third and fourth, and place 5 the fourth and fifth.
    std::vector<float> letters;
  } rows[] = {
      {"the two lower places light nothing", {0, 1}, 180, {0, 0, 0, 0, 0}},
      {"place 2", {2}, 180, {1, 0, 0, 0, 0}},
      {"place 3", {3}, 180, {0, 1, 0, 0, 0}},
      {"the top place at 180", {4}, 180, {0, 0, 1, 1, 0}},
      {"the top place at -180", {4}, -180, {0, 0, 1, 1, 0}},
      {"the top place 4 degrees off, wrapped", {4}, 184, {0, 0, 1, 1, 0}},
      {"the top place 4 degrees off the other way", {4}, -176, {0, 0, 1, 1, 0}},
      {"place 5 shares the fourth letter", {5}, 180, {0, 0, 0, 1, 1}},
      {"all but the first", {1, 2, 3, 4, 5}, 180, {1, 1, 1, 1, 1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetRecord({0, 1, 2, 3, 4, 5}, anglesWith(row.right, row.topAngle));
    VignetteHost host("data\\Ch2BeaconVignette.level");
    auto* beacon = host.As<TFirstBeaconVignette>("FirstBeacon");
    ASSERT_NE(beacon, nullptr);
    EXPECT_EQ(LetterAlphas(*beacon), row.letters);
  }
  // Just outside the tolerance.
  SetRecord({0, 1, 2, 3, 4, 5}, {-60, 0, 64.5f, 120, 175.5f, -120});
  // Slots 2 and 4 are each 4.5 degrees off and count as wrong, where 4 degrees was accepted above.
  // The third letter goes dark with place 4, but place 5 still holds the fourth.
  VignetteHost host("data\\Ch2BeaconVignette.level");
  auto* beacon = host.As<TFirstBeaconVignette>("FirstBeacon");
  ASSERT_NE(beacon, nullptr);
  EXPECT_EQ(LetterAlphas(*beacon), (std::vector<float>{0, 1, 0, 1, 1}));
  EXPECT_EQ(SoundPlayNumber("SFX_GlyphGlow"), -1) << "a build plays nothing";
}

TEST_F(BeaconWorld, TheSharedLetterStaysLitWhileEitherUpperRightPlaceIsRightAndFadesOnlyFromItsEnds) {
  // Places 4 and 5 right (letters 3, 4, 5 lit); the top peg turns place 4 wrong.
  SetRecord({0, 1, 2, 3, 4, 5}, {0, 60, 120, 180, 180, -120});
  VignetteHost host("data\\Ch2BeaconVignette.level");
  auto* beacon = host.As<TFirstBeaconVignette>("FirstBeacon");
  ASSERT_NE(beacon, nullptr);
  Open(host);
  EXPECT_EQ(LetterAlphas(*beacon), (std::vector<float>{0, 0, 1, 1, 1}));
  ClickPicture(beacon->m_PivotPointOne);
  // 1100 lets the turn land, and the further 600 lets the fade that starts on landing finish.
  ContentClock::Step(1100 + 600, 20);
  EXPECT_EQ(LetterAlphas(*beacon), (std::vector<float>{0, 0, 0, 1, 1})) << "letter 3 faded, letter 4 kept";

  // Turned twice more the top place is right again: letter 3 fades in with its sound.
  ClickPicture(beacon->m_PivotPointOne);
  ContentClock::Step(1100, 20);
  EXPECT_EQ(SoundPlayNumber("SFX_GlyphGlow"), -1);
  ClickPicture(beacon->m_PivotPointOne);
  // The third turn brings place 4 from 60 to 180. This step ends soon after the landing, so the
  // fade-in has begun but is not complete, which the midway checks rely on.
  ContentClock::Step(1100, 20);
  EXPECT_GE(SoundPlayNumber("SFX_GlyphGlow"), 0);
  const float midway = beacon->m_Letters[2]->Transform()->Alpha();
  EXPECT_GT(midway, 0.0f);
  EXPECT_LT(midway, 1.0f);
  // A check while the fade runs leaves it alone (no new fade, no new sound).
  const int32_t glows = SoundPlayNumber("SFX_GlyphGlow");
  beacon->m_Letters[2]->Transform()->m_Alpha = 0.5f;
  // The running fade is stopped by hand with the alpha at 0.5, neither dark nor fully lit. Had
  // CheckWinState started a fade from there, the alpha would have moved in the next 600.
  beacon->m_LetterFadeIns[2]->StopAnimation();
  beacon->CheckWinState();
  ContentClock::Step(600, 20);
  EXPECT_EQ(beacon->m_Letters[2]->Transform()->Alpha(), 0.5f);
  EXPECT_EQ(SoundPlayNumber("SFX_GlyphGlow"), glows);
}

// Peg 1 swaps the two wrong pieces. Piece 0 goes from slot 1 to slot 0 and from 120 to 300, which
// is -60; piece 1 goes from slot 0 to slot 1 and from 180 to 360, which is 0. Both then match
// their places.
TEST_F(BeaconWorld, ASwapThatSolvesTheLampLightsTheBeaconOnce) {
  // Slots 0 and 1 hold each other's pieces half a turn off; all else is right.
  SetRecord({1, 0, 2, 3, 4, 5}, {120, 180, 60, 120, 180, -120});
  VignetteHost host("data\\Ch2BeaconVignette.level");
  auto* beacon = host.As<TFirstBeaconVignette>("FirstBeacon");
  ASSERT_NE(beacon, nullptr);
  ASSERT_NO_FATAL_FAILURE(StartTestTune());
  Open(host);
  ClickPicture(beacon->m_PivotPoints[1]);
  // The record already holds the winning places and angles at this point, but completion waits
  // until the pieces have landed.
  EXPECT_FALSE(Record().Completed());
  EXPECT_TRUE(TestTunePlaying());
  ContentClock::Step(1100, 20);
  EXPECT_TRUE(beacon->AllSlotsRight());
  EXPECT_TRUE(Record().Completed());
  EXPECT_TRUE(TaskStepDone("TASK_LIGHT_BEACON_1", "SOLVE_BEACON_PUZZLE"));
  EXPECT_EQ(GlobalValue("FirstBeaconLit"), 1.0f);
  EXPECT_EQ(GlobalValue("G_TriggerBeaconOfHopeAchievement"), 1.0f);
  EXPECT_EQ(CutsceneFile, "DATA\\Cutscenes\\Beacon1\\BeaconFlameUp_x264.mp4");
  EXPECT_EQ(CutsceneStartX, 160.0f);
  EXPECT_EQ(CutsceneStartY, 0.0f);
  EXPECT_EQ(CutsceneTargetScreenSet, "DATA\\Ch2BeaconTop.level");
  EXPECT_EQ(CutsceneTargetLocation, "BEACON");
  EXPECT_FALSE(Record().SkipTimerSaveState()->SkipActive());
  // The music gains a layer, then stops (a stop first would leave no tune to raise).
  EXPECT_EQ(TestTuneLayer(), 1);
  EXPECT_FALSE(TestTunePlaying());
  // Once only: a further check or a skip does not start it again.
  CutsceneFile.clear();
  beacon->CheckWinState();
  beacon->OnSkip();
  EXPECT_EQ(CutsceneFile, "");
}

// The pieces are left misplaced, so completion can come only from the skip. It sets the task step,
// the lit flag and the same cutscene as a win by play; the achievement global alone stays at 0.
TEST_F(BeaconWorld, ASkipLightsTheBeaconWithoutTheAchievementFlag) {
  SetRecord({1, 2, 3, 4, 5, 0}, kPlaceAngles);
  VignetteHost host("data\\Ch2BeaconVignette.level");
  auto* beacon = host.As<TFirstBeaconVignette>("FirstBeacon");
  ASSERT_NE(beacon, nullptr);
  EXPECT_TRUE(Record().SkipTimerSaveState()->SkipActive()) << "the gauge charges from the start";
  Open(host);
  beacon->OnSkip();
  EXPECT_TRUE(Record().Completed());
  EXPECT_TRUE(TaskStepDone("TASK_LIGHT_BEACON_1", "SOLVE_BEACON_PUZZLE"));
  EXPECT_EQ(GlobalValue("FirstBeaconLit"), 1.0f);
  EXPECT_EQ(GlobalValue("G_TriggerBeaconOfHopeAchievement"), 0.0f);
  EXPECT_EQ(CutsceneFile, "DATA\\Cutscenes\\Beacon1\\BeaconFlameUp_x264.mp4");
  EXPECT_EQ(CutsceneTargetScreenSet, "DATA\\Ch2BeaconTop.level");
}

TEST_F(BeaconWorld, ASolvedRecordBuiltOnAHelperThreadOwesItsWinToTheFirstUpdate) {
  // A winning move recorded as it started, before the player left.
  SetRecord({0, 1, 2, 3, 4, 5}, kPlaceAngles);
  // Starts from an empty name, so the check made while the vignette is closed can only see a
  // cutscene started by this build.
  CutsceneFile.clear();
  VignetteHost host("data\\Ch2BeaconVignette.level");
  auto* beacon = host.As<TFirstBeaconVignette>("FirstBeacon");
  ASSERT_NE(beacon, nullptr);
  EXPECT_EQ(LetterAlphas(*beacon), (std::vector<float>{1, 1, 1, 1, 1}));
  // Time passes without the host being opened. The letters are already lit by the build, but
  // completion, globals, task step and cutscene must all hold back.
  ContentClock::Step(100, 20);
  EXPECT_FALSE(Record().Completed()) << "not while closed";
  EXPECT_EQ(GlobalValue("FirstBeaconLit"), 0.0f);
  EXPECT_FALSE(TaskStepDone("TASK_LIGHT_BEACON_1", "SOLVE_BEACON_PUZZLE"));
  EXPECT_EQ(CutsceneFile, "");
  EXPECT_EQ(SoundPlayNumber("SFX_GlyphGlow"), -1);
  // The first updates after opening find the lamp solved and run the whole win, including the
  // achievement flag, because the player's own move solved it.
  Open(host);
  EXPECT_TRUE(Record().Completed());
  EXPECT_EQ(GlobalValue("FirstBeaconLit"), 1.0f);
  EXPECT_EQ(GlobalValue("G_TriggerBeaconOfHopeAchievement"), 1.0f);
  EXPECT_EQ(CutsceneFile, "DATA\\Cutscenes\\Beacon1\\BeaconFlameUp_x264.mp4");
}

TEST_F(BeaconWorld, TheExitStripAndTheBeaconTip) {
  SetRecord({1, 2, 3, 4, 5, 0}, kPlaceAngles);
  VignetteHost host("data\\Ch2BeaconVignette.level");
  ASSERT_NE(host.As<TFirstBeaconVignette>("FirstBeacon"), nullptr);
  Open(host);
  // Fixed screen positions: this one must hit the beacon's tip area, and the later one, near the
  // bottom middle, the exit strip. They have to follow the level's layout if it changes.
  ContentMouse::Click(863, 277);
  EXPECT_EQ(TipShown(), "TIP_Beacon1_solution");
  ContentMouse::Click(512, 700);
  EXPECT_EQ(PendingScreenSet(), "data\\Ch2BeaconTop.level");
  EXPECT_EQ(PendingLocation(), "BEACON");
}

// Rounding can push a cosine slightly past 1 or -1, where an arc cosine gives NaN, so those inputs
// must come out as 0 and 180. The sign of the cross product picks the half circle: with cosine 0,
// a positive one gives 270 and a negative one 90. No world is needed, as the function is static.
TEST(FirstBeaconSwing, TheStartDegreeIsFiniteWhenTheCosineRoundsPastOne) {
  const struct {
    float cosine, crossZ, degrees;
  } rows[] = {{-1.0000001f, 0.0f, 180.0f}, {1.0000001f, 0.0f, 0.0f}, {0.0f, 1.0f, 270.0f}, {0.0f, -1.0f, 90.0f}};
  for (const auto& row : rows) {
    const float degrees = TPivotPoint::CircleStartDegree(row.cosine, row.crossZ);
    EXPECT_TRUE(std::isfinite(degrees)) << row.cosine;
    EXPECT_NEAR(degrees, row.degrees, 1e-3f) << row.cosine;
  }
}

TEST_F(BeaconWorld, TheRecordWritesItsFieldsAfterTheBaseAndReadsThemBack) {
  TFirstBeaconSaveState record;
  record.m_Opened = true;
  record.m_slotID = {5, 4, 3, 2, 1, 0};
  record.m_Orientation = {37.5f, -181.0f, 0.0f, 300.0f, 1.0f, -2.0f};
  const std::string bytes = RecordBytes(record);
  // 11 bytes of base record, 1 for the opened flag, six 4-byte slots and six 4-byte angles: 11 + 1
  // + 24 + 24 = 60. The slots thus start at byte 12 and the angles at 36.
  ASSERT_EQ(bytes.size(), 60u);
  // The opened flag, then slot 5 of piece 0 as a little-endian 32-bit integer.
  EXPECT_EQ(bytes.substr(11, 5), HexBytes("01 05 00 00 00"));
  EXPECT_EQ(bytes.substr(36, 4), HexBytes("00 00 16 42")) << "37.5";
  TFirstBeaconSaveState back;
  // The return value is the number of bytes read, so 60 shows that nothing was left over. The
  // angles come back as stored, with -181 and 300 not wrapped.
  EXPECT_EQ(FromBytes(back, bytes), 60);
  EXPECT_TRUE(back.m_Opened);
  EXPECT_EQ(back.m_slotID, record.m_slotID);
  EXPECT_EQ(back.m_Orientation, record.m_Orientation);
}

}  // namespace
}  // namespace content_test
