// The dye reservoirs and gates on small hand-built boards: the mixing table, a flow
// through open gates, a base's one-pulse gate, a drain emptying what is joined to it, the
// drain search over a visited list it does not clear, and the sound a gate press chooses.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/content_world.h"
#include "levels/dye_reservoirs.h"
#include "scene/animation/appearance_anims.h"
#include "scene/nodes/scene_node.h"
#include "scene/transform.h"

namespace content_test {
namespace {

using C = TColorType;

// A board of a few reservoirs and gates, its nodes under one root that the board frees.
class TestBoard : public TB2Board {
 public:
  TestBoard() : root_(std::make_unique<TBaseSceneNode>()) {}
  ~TestBoard() override = default;

  // Null for an id that was never added. The map only finds the nodes; the root owns them.
  TB2Reservoir* GetReservoirByID(int32_t id) const override {
    auto found = reservoirs_.find(id);
    return found != reservoirs_.end() ? found->second : nullptr;
  }
  // The board's own record, so the tests can read what the reservoirs write without a profile.
  TSecondBeaconSaveState* SaveState() const override { return record_.get(); }
  TBaseSceneNode* DrainParent() const override { return root_.get(); }
  // Only counts, so a test can tell whether an act led to a check.
  void CheckWinState() override { ++winChecks; }
  // Sets the flag as the gates' switch, which the animation test reads back.
  void DisableGates() override {
    m_GatesDisabled = true;
    ++disables;
  }
  void EnableGates() override {
    m_GatesDisabled = false;
    ++enables;
  }

  // The reservoir is built empty, hung under the root and entered in the map before it gets its
  // colour through SetColor. A starting colour thus takes the same path as a later change, on a
  // board that already knows the reservoir.
  TB2Reservoir* Add(int32_t id, C color = C::EEmpty) {
    auto* reservoir = new TB2Reservoir(id, C::EEmpty, this, 0.03f, 6);
    root_->AddChild(reservoir, true);
    reservoirs_[id] = reservoir;
    reservoir->SetColor(color);
    return reservoir;
  }
  // Both reservoirs must have been added before, since they are looked up and used at once. The
  // gate goes into the lists of both ends, so a flow or a search can cross it from either side. It
  // starts shut.
  TB2Gate* Join(int32_t id, int32_t first, int32_t second) {
    auto* gate = new TB2Gate(id, first, second, this);
    root_->AddChild(gate, true);
    GetReservoirByID(first)->Gates().push_back(gate);
    GetReservoirByID(second)->Gates().push_back(gate);
    return gate;
  }
  C Color(int32_t id) const { return GetReservoirByID(id)->CurrentColor(); }

  int winChecks = 0;
  int disables = 0;
  int enables = 0;

 private:
  std::unique_ptr<TSecondBeaconSaveState> record_ = std::make_unique<TSecondBeaconSaveState>();
  std::map<int32_t, TB2Reservoir*> reservoirs_;
  // Declared last and so destroyed first: the nodes go while the map and the record still exist.
  std::unique_ptr<TBaseSceneNode> root_;
};

class DyeBoardWorld : public ContentWorld {
 protected:
  DyeBoardWorld() {
    art.Manifest("second_beacon");
    // PlayedSince reports in this order and not in the order of playing, so expected lists must
    // name the sounds in this order too.
    sounds = {"SFX_OpenGate", "SFX_CloseGate", "SFX_Fill", "SFX_Drain"};
  }
  // The sounds of the test that played since the numbers were taken.
  std::vector<std::string> PlayedSince(const std::map<std::string, int32_t>& before) {
    std::vector<std::string> played;
    // A changed number means the sound was played; one played twice is still listed once.
    for (const std::string& name : sounds)
      if (SoundPlayNumber(name) != before.at(name)) played.push_back(name);
    return played;
  }
  // The snapshot for PlayedSince, taken after a board is set up so that only the act under test
  // counts.
  std::map<std::string, int32_t> SoundNumbers() {
    std::map<std::string, int32_t> numbers;
    for (const std::string& name : sounds) numbers[name] = SoundPlayNumber(name);
    return numbers;
  }
};

TEST(DyeMixing, TheTableGivesTheColourOfEveryCurrentAndIncomingPair) {
  // The column order of the table: result[i] in each row belongs to in[i], so the two must be
  // changed together.
  const C in[6] = {C::ERed, C::EYellow, C::EBlue, C::EGreen, C::EPurple, C::EOrange};
  struct Row {
    C current;
    C result[6];
  };
  // The table follows from the primaries a colour contains: orange is red and yellow, green is
  // yellow and blue, purple is red and blue, and all three together are grey. Green with yellow
  // adds nothing new and stays green, while green with red completes the three and turns grey.
  // ENone and EEmpty contain nothing, so the incoming colour is taken as it is.
  const Row rows[] = {
      {C::ERed, {C::ERed, C::EOrange, C::EPurple, C::EGrey, C::EPurple, C::EOrange}},
      {C::EYellow, {C::EOrange, C::EYellow, C::EGreen, C::EGreen, C::EGrey, C::EOrange}},
      {C::EBlue, {C::EPurple, C::EGreen, C::EBlue, C::EGreen, C::EPurple, C::EGrey}},
      {C::EGreen, {C::EGrey, C::EGreen, C::EGreen, C::EGreen, C::EGrey, C::EGrey}},
      {C::EPurple, {C::EPurple, C::EGrey, C::EPurple, C::EGrey, C::EPurple, C::EGrey}},
      {C::EOrange, {C::EOrange, C::EOrange, C::EGrey, C::EGrey, C::EGrey, C::EOrange}},
      {C::EGrey, {C::EGrey, C::EGrey, C::EGrey, C::EGrey, C::EGrey, C::EGrey}},
      {C::ENone, {C::ERed, C::EYellow, C::EBlue, C::EGreen, C::EPurple, C::EOrange}},
      {C::EEmpty, {C::ERed, C::EYellow, C::EBlue, C::EGreen, C::EPurple, C::EOrange}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ColorTypeName(row.current) + " / " + std::to_string(static_cast<int>(row.current)));
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(MixColors(row.current, in[i]), row.result[i]) << "incoming " << i;
    EXPECT_EQ(MixColors(row.current, C::EGrey), C::EGrey) << "grey absorbs";
    // An incoming ENone replaces whatever is there, even grey.
    EXPECT_EQ(MixColors(row.current, C::ENone), C::ENone);
  }
}

TEST(DyeMixing, TintsFollowTheColourAndEmptyHasNone) {
  // Values outside the tints' range, so a match shows that ColorTint wrote them.
  float r = -1, g = -1, b = -1;
  ASSERT_TRUE(ColorTint(C::EOrange, r, g, b));
  EXPECT_FLOAT_EQ(r, 1.0f);
  EXPECT_FLOAT_EQ(g, 0.45f);
  EXPECT_FLOAT_EQ(b, 0.0f);
  ASSERT_TRUE(ColorTint(C::ENone, r, g, b));
  EXPECT_FLOAT_EQ(g, 0.5f);
  // A false return means there is no tint to use; an empty reservoir is hidden by its alpha
  // instead, as the animation test at the end shows.
  EXPECT_FALSE(ColorTint(C::EEmpty, r, g, b));
}

TEST_F(DyeBoardWorld, OpeningGatesMixesBothEndsAndFlowsOnThroughOpenGates) {
  TestBoard board;
  board.Add(1, C::ERed);
  board.Add(2, C::EYellow);
  board.Add(3, C::EBlue);
  board.Add(4, C::EGreen);
  board.Add(5, C::EYellow);
  // Gates 0 and 1 share reservoir 2, making the chain 1-2-3; gate 2 joins the separate pair 4-5.
  TB2Gate* redYellow = board.Join(0, 1, 2);
  TB2Gate* yellowBlue = board.Join(1, 2, 3);
  TB2Gate* greenYellow = board.Join(2, 4, 5);

  // The press on a shut gate opens it and lets the colours of both ends meet.
  redYellow->OnGateClosedPress();
  EXPECT_TRUE(redYellow->IsOpen());
  EXPECT_EQ(board.Color(1), C::EOrange);
  EXPECT_EQ(board.Color(2), C::EOrange);
  // Orange meets blue: grey, and the grey flows back through the open gate to 1.
  yellowBlue->OnGateClosedPress();
  EXPECT_EQ(board.Color(2), C::EGrey);
  EXPECT_EQ(board.Color(3), C::EGrey);
  EXPECT_EQ(board.Color(1), C::EGrey);
  // Green keeps its colour against yellow; the yellow one turns green.
  greenYellow->OnGateClosedPress();
  EXPECT_EQ(board.Color(4), C::EGreen);
  EXPECT_EQ(board.Color(5), C::EGreen);
  // Every change is in the record, under the reservoir's id, and checked for the win.
  EXPECT_EQ(board.SaveState()->m_ReservoirColor[0], "Grey");
  // The slot is the id less one: reservoir 5 is in slot 4. Slot 5 would belong to reservoir 6,
  // which this board does not have, so it keeps "Empty".
  EXPECT_EQ(board.SaveState()->m_ReservoirColor[4], "Green");
  EXPECT_EQ(board.SaveState()->m_ReservoirColor[5], "Empty");
  EXPECT_GE(board.winChecks, 8);
}

TEST_F(DyeBoardWorld, AnIncomingEmptyColourNeverChangesAReservoir) {
  TestBoard board;
  TB2Reservoir* full = board.Add(1, C::EPurple);
  board.Add(2);
  TB2Gate* gate = board.Join(0, 1, 2);
  // Taken after the setup. Combining with an empty colour must return true and yet set nothing, so
  // the count stays the same.
  const int checks = board.winChecks;
  EXPECT_TRUE(full->Combine(C::EEmpty, gate));
  EXPECT_EQ(full->CurrentColor(), C::EPurple);
  EXPECT_EQ(board.winChecks, checks);
  gate->OnGateClosedPress();
  EXPECT_EQ(board.Color(1), C::EPurple);
  EXPECT_EQ(board.Color(2), C::EPurple) << "the empty end takes the colour";
}

TEST_F(DyeBoardWorld, ABaseLetsOnePulseThroughAndItsGateShutsAtOnce) {
  TestBoard board;
  TB2Reservoir* base = board.Add(1);
  base->SetBase("TOOL_TPFPowderRed", C::ERed);
  EXPECT_EQ(base->CurrentColor(), C::ENone) << "a base waits grey for its powder";
  // A base keeps its colour, so the flag is lifted while red is set and then put back; the result
  // is a base that is ready to give its dye.
  base->SetIsBase(false);
  base->SetColor(C::ERed);
  base->SetIsBase(true);
  board.Add(2);
  board.Add(3, C::EYellow);
  TB2Gate* source = board.Join(0, 1, 2);
  TB2Gate* onward = board.Join(1, 2, 3);
  ASSERT_TRUE(source->IsSourceGate());
  // OpenGate only opens the gate and moves no colour, so 3 is still yellow and 2 still empty when
  // the pulse comes.
  onward->OpenGate();

  const auto before = SoundNumbers();
  source->OnGateClosedPress();
  EXPECT_FALSE(source->IsOpen());
  EXPECT_EQ(board.Color(2), C::EOrange) << "red arrived and mixed with the yellow beyond the open gate";
  EXPECT_EQ(board.Color(3), C::EOrange);
  EXPECT_EQ(base->CurrentColor(), C::ERed) << "a base never changes";
  // The press leaves the gate shut, so the closing sound is the one heard, together with the fill
  // for the dye that got through.
  EXPECT_EQ(PlayedSince(before), (std::vector<std::string>{"SFX_CloseGate", "SFX_Fill"}));
}

TEST_F(DyeBoardWorld, AFlowIntoADrainEmptiesWhatOpenGatesJoinAndShutsTheDrainGate) {
  TestBoard board;
  board.Add(1, C::ERed);
  board.Add(2, C::EYellow);
  board.Add(3, C::EBlue);
  TB2Reservoir* drain = board.Add(4);
  drain->SetDrain(true);
  board.Add(5, C::EGreen);  // behind a closed gate: untouched
  TB2Gate* redYellow = board.Join(0, 1, 2);
  TB2Gate* toDrain = board.Join(1, 2, 4);
  TB2Gate* toBlue = board.Join(2, 2, 3);
  board.Join(3, 3, 5);
  ASSERT_TRUE(toDrain->IsDrainGate());
  // Opened without a flow, so that the press below is the first thing to send any colour towards
  // the drain.
  toDrain->OpenGate();
  toBlue->OpenGate();

  // Red meets yellow and 2 turns orange; the orange reaches the drain through gate 1, and the
  // drain empties 2 with all that open gates join to it, which is 1 and 3. Gate 3 is shut and
  // protects 5.
  redYellow->OnGateClosedPress();
  for (int id : {1, 2, 3}) EXPECT_EQ(board.Color(id), C::EEmpty) << id;
  EXPECT_EQ(board.Color(5), C::EGreen);
  EXPECT_FALSE(toDrain->IsOpen()) << "a drain's own gate shuts";
  EXPECT_TRUE(toBlue->IsOpen());
  EXPECT_TRUE(redYellow->IsOpen());
  EXPECT_EQ(drain->CurrentColor(), C::EEmpty) << "a drain never takes a colour";
  ASSERT_NE(drain->DrainAnim(), nullptr);
  EXPECT_TRUE(drain->DrainAnim()->Transform()->Visible());
  // The animation shows the colour that reached the drain: the orange of 2.
  EXPECT_FLOAT_EQ(drain->DrainAnim()->Transform()->Red(), 1.0f);
  EXPECT_FLOAT_EQ(drain->DrainAnim()->Transform()->Green(), 0.45f);
  // Id 4 has slot 3. For a drain the record and CurrentColor differ: the reservoir stays empty
  // while its slot names the colour.
  EXPECT_EQ(board.SaveState()->m_ReservoirColor[3], "Orange") << "the drain's slot records what it drained";
  // Draining clears its own visited list, unlike the search for a drain, which leaves its marks in
  // m_Visited.
  EXPECT_TRUE(board.m_DrainVisited.empty());
}

TEST_F(DyeBoardWorld, TheDrainSearchWalksOpenGatesThroughEmptyReservoirsAndKeepsItsMarks) {
  TestBoard board;
  // The layout is 1-2-4 with the drain at the end, and a side branch from 1 to the red 3 that
  // leads nowhere.
  TB2Reservoir* start = board.Add(1);
  board.Add(2);
  board.Add(3, C::ERed);
  TB2Reservoir* drain = board.Add(4);
  drain->SetDrain(false);
  TB2Gate* first = board.Join(0, 1, 2);
  TB2Gate* second = board.Join(1, 2, 4);
  TB2Gate* blocked = board.Join(2, 1, 3);
  first->OpenGate();
  blocked->OpenGate();

  // Even this failed search marks the gates it walked through.
  EXPECT_FALSE(start->IsConnectedDrain()) << "the gate to the drain is shut";
  second->OpenGate();
  EXPECT_FALSE(start->IsConnectedDrain()) << "the marks of the first search block the second";
  EXPECT_TRUE(board.HasVisited(first));
  // Clearing is left to the caller. Without it the search would stop at the marked gate 0 and
  // never get to gate 1, although that one is now open.
  board.m_Visited.clear();
  EXPECT_TRUE(start->IsConnectedDrain());
  EXPECT_TRUE(board.HasVisited(first));
  EXPECT_TRUE(board.HasVisited(second));
  // Asked with the marks of the last search still in place: they do not matter to the drain
  // itself.
  EXPECT_TRUE(drain->IsConnectedDrain()) << "a drain is connected to itself";
  // A coloured reservoir stops the search.
  board.m_Visited.clear();
  // Both gates on the way are open and the marks are cleared, so only the colour in 2 can block
  // the search.
  board.GetReservoirByID(2)->SetColor(C::EBlue);
  EXPECT_FALSE(start->IsConnectedDrain());
}

TEST_F(DyeBoardWorld, APressPlaysTheSoundOfWhatItDid) {
  // A row gives the colours of both ends, the special part each end may play, and the sounds
  // expected, in the fixture's order.
  struct Row {
    const char* name;
    C first, second;
    bool firstIsBase, secondIsDrain;
    std::vector<std::string> sounds;
  };
  const std::vector<Row> rows = {
      {"two colours meet", C::ERed, C::EBlue, false, false, {"SFX_OpenGate", "SFX_Fill"}},
      {"a colour into an empty one", C::EYellow, C::EEmpty, false, false, {"SFX_OpenGate", "SFX_Fill"}},
      {"the same colour", C::EGreen, C::EGreen, false, false, {"SFX_OpenGate"}},
      {"two empty ones", C::EEmpty, C::EEmpty, false, false, {"SFX_OpenGate"}},
      {"a base's pulse", C::EBlue, C::EEmpty, true, false, {"SFX_CloseGate", "SFX_Fill"}},
      {"a gate onto a drain", C::EEmpty, C::EEmpty, false, true, {"SFX_OpenGate", "SFX_Drain"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new board for each row, so no colour, mark or open gate is carried over.
    TestBoard board;
    TB2Reservoir* first = board.Add(1, row.first);
    if (row.firstIsBase) {
      // As in the base test: the flag is off while the colour is set, because a base would not
      // take it.
      first->SetBase("TOOL_TPFPowderBlue", row.first);
      first->SetIsBase(false);
      first->SetColor(row.first);
      first->SetIsBase(true);
    }
    TB2Reservoir* second = board.Add(2, row.second);
    if (row.secondIsDrain) second->SetDrain(false);
    TB2Gate* gate = board.Join(0, 1, 2);
    const auto before = SoundNumbers();
    // The last row has no colour at either end and still expects the drain sound: a gate onto a
    // drain is enough to choose it.
    gate->OnGateClosedPress();
    EXPECT_EQ(PlayedSince(before), row.sounds);
  }
}

TEST_F(DyeBoardWorld, ClosingAGateEmptiesTheSideThatStillReachesADrain) {
  TestBoard board;
  board.Add(1);
  board.Add(2, C::ERed);
  TB2Reservoir* drain = board.Add(3);
  drain->SetDrain(true);
  TB2Gate* middle = board.Join(0, 1, 2);
  // The drain is the gate's first end here and its second end in the other tests, so the search
  // must look at both.
  TB2Gate* toDrain = board.Join(1, 3, 1);
  // Neither opening moves colour: 1 is still empty and 2 still red when the middle gate is pressed
  // shut.
  middle->OpenGate();
  toDrain->OpenGate();
  middle->OnGateOpenPress();
  EXPECT_FALSE(middle->IsOpen());
  // The first end still reaches the drain: the second is flowed as empty, which leaves its
  // colour (an empty colour changes nothing).
  EXPECT_EQ(board.Color(2), C::ERed);
  EXPECT_EQ(board.Color(1), C::EEmpty);
}

TEST_F(DyeBoardWorld, AnyReservoirAnimationSwitchesTheGatesOffUntilItEnds) {
  TestBoard board;
  // Cleared by hand, so that a true further down is the work of the colour change.
  board.m_GatesDisabled = false;
  TB2Reservoir* reservoir = board.Add(1);
  reservoir->SetColor(C::EGreen);
  // An empty reservoir is invisible, so its first colour comes with a fade in; one already showing
  // changes its tint instead, as the grey below does.
  EXPECT_TRUE(reservoir->FadeIn()->IsRunning());
  EXPECT_TRUE(board.m_GatesDisabled);
  // Long enough for the whole fade, at whose end the gates must be given back.
  ContentClock::Step(700);
  EXPECT_FALSE(reservoir->FadeIn()->IsRunning());
  EXPECT_FALSE(board.m_GatesDisabled);
  EXPECT_FLOAT_EQ(reservoir->Transform()->Alpha(), 1.0f);
  EXPECT_FLOAT_EQ(reservoir->Transform()->Green(), 0.55f) << "the tint is set before the fade in";
  // A visible reservoir changes its tint over 500 ms.
  reservoir->SetColor(C::EGrey);
  EXPECT_TRUE(reservoir->ColorAnim()->IsRunning());
  EXPECT_TRUE(board.m_GatesDisabled);
  // 100 ms past the end of the tint change, in which green has gone from 0.55 down to 0.15.
  ContentClock::Step(600);
  EXPECT_FALSE(board.m_GatesDisabled);
  EXPECT_NEAR(reservoir->Transform()->Green(), 0.15f, 0.02f);
  // Emptied: it fades out.
  reservoir->SetColor(C::EEmpty);
  // Empty has no tint to change to, so only the alpha tells it: it must have reached zero by now.
  ContentClock::Step(700);
  EXPECT_FLOAT_EQ(reservoir->Transform()->Alpha(), 0.0f);
}

}  // namespace
}  // namespace content_test
